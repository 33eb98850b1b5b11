/*
 * Turns the order into the pages of a text listing, in steps that share an InvoiceStore.
 * store_item_lines appends one "line" section per ordered item and store_footer_text the "Footer";
 * both must come before build_listing_pages, which groups the lines into "page" sections and joins
 * those, headed and numbered, into a single "listing". The other functions only format text or
 * work out the page count.
 */
#include "ordering/listing.h"

#include "catalog_program/order_store.h"
#include "ordering/item_rows.h"
#include "runtime/format.h"
#include "runtime/strings.h"
#include "toolkit/text/menu_text.h"

namespace ord {
namespace {

const std::string kStars(65, '*');

}  // namespace

// "\t%4s %-40s     %15s \n\t\t\t\t\t%10s\n\n" of the quantity ("%4d"), the item
// line and the two money texts, made by appending: an invoice has one per
// ordered item.
// An amount longer than its column keeps the column's right edge: the
// extended amount takes the blanks before it, the price a tab.
std::string item_entry_text(int quantity, std::string_view line, double extended, double price) {
    std::string out = "\t";
    std::string left = right_aligned(std::to_string(quantity), 4) + " ";
    left.append(line);
    out += aligned_columns(left, 45, 5, money_text(extended), 15);
    out += " \n";
    const std::string p = money_text(price);
    std::size_t tabs = 5, width = 10;
    // Each tab given up adds 8 columns to the width, so the right edge stays at 50 with tab stops
    // of 8: a price of 12 characters gets 4 tabs and a width of 18. One tab always stays.
    for (; p.size() > width && tabs > 1; --tabs) width += 8;
    out.append(tabs, '\t');
    out += right_aligned(p, width);
    out += "\n\n";
    return out;
}

std::string section_lines(std::string_view text, std::string_view prefix) {
    auto lines = tk::split_end_trimmed_lines(text);
    return lines ? tk::wrap_concat(prefix, "\n", *lines) : std::string();
}

std::string footer_text(const std::optional<std::string>& footer) {
    return footer ? section_lines(*footer, "\t") : std::string();
}

std::string page_body(const std::vector<std::string>& entries) {
    std::string out = "\t" + kStars + "\n";
    for (const auto& e : entries) out += e;
    out += "\n\t" + kStars + "\n";
    return out;
}

std::string listing_page(std::string_view body, std::string_view footer, int page, int pages) {
    std::string out = "\t Qty Description                     Price               Extended\n";
    out.append(body);
    out.append(footer);
    out += "\n";
    out += rt::format_text("\t\t\t\t\t\t            Page %2d of %2d", page, pages);
    out += "\n\f\n";
    return out;
}

int invoice_page_count(std::size_t listed_items) {
    // Rounds up, plus one page ahead of the listing: no items give 1, a single item 2.
    return 1 + static_cast<int>((listed_items + kEntriesPerPage - 1) / kEntriesPerPage);
}

// The product's first two fields must be line and price, in that order; any other shape gives
// nothing.
std::optional<std::string> listed_item(const InvoiceSources& sources, const std::string& category,
                                       const rt::TaggedRecord& order) {
    auto entry = cp::order_entry(order);
    if (!entry) return std::nullopt;
    auto product = sources.read_item(category, entry->item);
    if (!product || product->fields.size() < 2) return std::nullopt;
    auto* line = std::get_if<rt::FieldText>(&product->fields[0]);
    auto* price = std::get_if<rt::FieldReal>(&product->fields[1]);
    if (!line || line->name != "line" || !price || price->name != "price") return std::nullopt;
    return item_entry_text(entry->qty, line->value, entry->ext, price->value);
}

bool store_item_lines(InvoiceStore& store, const InvoiceSources& sources) {
    auto categories = sources.ordered_categories();
    if (!categories) return false;
    for (const auto& category : *categories) {
        auto records = sources.ordered_items(category);
        if (!records) return false;
        // A record that yields no text is left out without failing the whole; only an unreadable
        // list returns false, and lines appended before it stay in the store.
        for (const auto& r : *records)
            if (auto text = listed_item(sources, category, r)) store.append_section("line", std::move(*text));
    }
    return true;
}

void store_footer_text(InvoiceStore& store, const InvoiceSources& sources) {
    store.append_section("Footer", footer_text(sources.system_text("Footer")));
}

bool build_listing_pages(InvoiceStore& store) {
    // Counting starts at 1, so the first listing page is number 2.
    store.start_page_count(1);
    while (store.section_entry("line")) {
        auto entries = store.take_sections("line", kEntriesPerPage);
        if (!store.count_page()) return false;
        store.append_section("page", page_body(entries));
    }
    auto pages = store.current_page_count();
    auto footer = store.section_entry("Footer");
    if (!pages || !footer) return false;
    std::string listing;
    // A second pass, because every page prints the total, known only once all lines are grouped.
    // With no lines the loop is skipped and the listing is empty.
    for (int n = 2; n <= *pages; ++n) {
        auto body = store.take_sections("page", 1);
        if (body.empty()) return false;
        listing += listing_page(body.front(), *footer, n, *pages);
    }
    store.append_section("listing", std::move(listing));
    return true;
}

}  // namespace ord
