// The invoice composer: the pending order, the customer's data and the
// catalog's sections made into one text. A first page (letter head, date,
// ship-to block, charges, payment line, footer, page line), a form feed
// line, then the numbered item listing pages. Lines end in "\n" alone; the
// writer turns them into CR LF.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/terms.h"

namespace ord {

// Where a composition reads from. invoice_text() uses the program's own
// (the catalog data reader, the order store, the customer form, the boxes);
// tests give their own.
struct InvoiceSources {
    // A section of the catalog ("Letter Head", "Footer").
    std::function<std::optional<std::string>(const std::string& section)> system_text;
    // The compiled "Tax" or "Shipping" script; nothing when the catalog has none.
    std::function<std::optional<rt::StatementList>(const std::string& kind)> compiled_script;
    // A customer field by its symbol (s_cust_name, ..., s_cust_fax).
    std::function<std::optional<std::string>(const std::string& field)> customer_field;
    // The categories with order records, in the order file's order.
    std::function<std::optional<std::vector<std::string>>()> ordered_categories;
    // The order records of a category, in the order file's order; nothing
    // when they cannot be read (reported).
    std::function<std::optional<std::vector<rt::TaggedRecord>>(const std::string& category)> ordered_items;
    // The product record of an item.
    std::function<std::optional<rt::TaggedRecord>(const std::string& category, int item)> read_item;
    std::function<double()> order_subtotal;
    // The entries highlighted in the Shipping and Payment boxes.
    std::function<std::optional<std::string>()> shipping_method;
    std::function<std::optional<std::string>()> payment_method;
    // The card or check number; nothing when none was typed.
    std::function<std::optional<std::string>()> payment_number;
    // Today as the date text ("%2d %4s %4d").
    std::function<std::string()> date_text;
    std::function<void(int code)> report_error;
    // Runs the composition's reads as one read of each file (a snapshot,
    // without a lock taken and given back per record); unset, they run as
    // they come.
    std::function<void(const std::function<void()>& reads)> in_one_read;
};

// The whole invoice, or nothing when it cannot be composed (the reason has
// been reported then).
std::optional<std::string> compose_invoice(const InvoiceSources& sources);

// The same from the program's own sources.
std::optional<std::string> invoice_text();
// The program's sources (set by install_ordering_link).
InvoiceSources& program_invoice_sources();

}  // namespace ord
