// The calls of the catalog program into item selection and the invoice.
// The ordering library fills them in at start (ord::install_ordering_link),
// so this library does not depend on it. An unset call fails.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace cp {

struct OrderingLink {
    // Defines the item selection windows at (col, row) with the list's height.
    std::function<bool(int col, int row, int height)> open_item_windows;
    // The item selection screen of a category (pushes `s_product`).
    std::function<bool(const std::string& category)> run_item_list;
    // The key handler of `s_product`.
    std::function<bool(int code)> item_list_key;
    std::function<void(const std::string& category, double amount)> set_category_subtotal;
    // The sum of every category subtotal.
    std::function<double()> order_subtotal;
    // The whole invoice; nothing when it cannot be composed (reported).
    std::function<std::optional<std::string>()> invoice_text;
};

void install_ordering_link(OrderingLink link);
const OrderingLink& ordering_link();

// The calls through the link; an unset call fails (0.0 for the subtotal).
bool link_open_item_windows(int col, int row, int height);
bool link_run_item_list(const std::string& category);
bool link_item_list_key(int code);
void link_set_category_subtotal(const std::string& category, double amount);
double link_order_subtotal();
std::optional<std::string> link_invoice_text();

}  // namespace cp
