/*
 * Hands calls of the catalog program on to functions that another library installs at start. They
 * all go through one process-wide link, and each forwarder tests its function first, because
 * calling an empty std::function throws std::bad_function_call.
 */
#include "catalog_program/ordering_link.h"

#include <utility>

namespace cp {
namespace {

OrderingLink& stored() {
    static OrderingLink link;
    return link;
}

}  // namespace

// Replaces the whole link: a call left empty in the new one is unset afterwards, even if an
// earlier install had filled it.
void install_ordering_link(OrderingLink link) { stored() = std::move(link); }

const OrderingLink& ordering_link() { return stored(); }

bool link_open_item_windows(int col, int row, int height) {
    const auto& f = stored().open_item_windows;
    return f && f(col, row, height);
}

bool link_run_item_list(const std::string& category) {
    const auto& f = stored().run_item_list;
    return f && f(category);
}

bool link_item_list_key(int code) {
    const auto& f = stored().item_list_key;
    return f && f(code);
}

void link_set_category_subtotal(const std::string& category, double amount) {
    if (const auto& f = stored().set_category_subtotal) f(category, amount);
}

double link_order_subtotal() {
    const auto& f = stored().order_subtotal;
    return f ? f() : 0.0;
}

std::optional<std::string> link_invoice_text() {
    const auto& f = stored().invoice_text;
    if (!f) return std::nullopt;
    return f();
}

}  // namespace cp
