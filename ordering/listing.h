// The invoice's item listing: one entry per ordered item, 17 entries to a
// page, each page with its column header, rules of "*", the catalog's
// footer and a page line "Page n of m" that counts the first page as 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ordering/invoice.h"
#include "ordering/invoice_store.h"

namespace ord {

constexpr std::size_t kEntriesPerPage = 17;

// prefix + line + "\n" for every line of a section the seller wrote: only
// the blanks, tabs and newlines at its end are dropped; "" when it holds no
// token.
std::string section_lines(std::string_view text, std::string_view prefix);

// The three lines of one listed item.
std::string item_entry_text(int quantity, std::string_view line, double extended, double price);
// "\t" + line + "\n" for every line of the Footer; "" without one.
std::string footer_text(const std::optional<std::string>& footer);
std::string page_body(const std::vector<std::string>& entries);
std::string listing_page(std::string_view body, std::string_view footer, int page, int pages);
// The invoice's page count for a number of listed items: 1 + ceil(n / 17).
int invoice_page_count(std::size_t listed_items);

// The entry text of one order record, or nothing when the record, the item
// or its product record is not of the listed shape.
std::optional<std::string> listed_item(const InvoiceSources& sources, const std::string& category,
                                       const rt::TaggedRecord& order);

// The composition's steps: "line" entries, the "Footer" entry, then the
// page count and the "listing" entry. store_item_lines fails when the
// ordered categories or their records cannot be read.
bool store_item_lines(InvoiceStore& store, const InvoiceSources& sources);
void store_footer_text(InvoiceStore& store, const InvoiceSources& sources);
bool build_listing_pages(InvoiceStore& store);

}  // namespace ord
