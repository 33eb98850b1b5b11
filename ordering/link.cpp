#include "ordering/link.h"

#include "catalog_program/catalog_data.h"
#include "catalog_program/order_store.h"
#include "catalog_program/ordering_link.h"
#include "catalog_program/screens/card_window.h"
#include "catalog_program/screens/customer_form.h"
#include "catalog_program/screens/title_panel.h"
#include "ordering/invoice.h"
#include "ordering/item_screen.h"
#include "runtime/database.h"
#include "runtime/date.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"

namespace ord {
namespace {

// The reads of one composition under one transaction of the data file and
// of the order file. A file that another program keeps locked past the
// lock wait is reported and nothing is read, so that a key waits once; a
// file that cannot start one for another reason (read only) is read as it
// comes. The reads change nothing, so how the scope ends does not matter.
void read_catalog_and_order(const std::function<void()>& reads) {
    using rt::db::Selector;
    auto locked = [](std::optional<int> code) {
        return code == rt::kErrSharingViolation || code == rt::kErrLockViolation;
    };
    std::optional<rt::db::Transaction> data, order;
    if (auto code = rt::trap([&] { data.emplace(Selector::master); }); locked(code)) {
        tk::report_error(*code);
        return;
    }
    // Another program's content in the order file's place is let be: the
    // order this program holds is read.
    auto own = rt::trap([] { cp::order_content_kept(); });
    if (locked(own)) {
        tk::report_error(cp::order_error_code(*own));
        return;
    }
    if (auto code = rt::trap([&] { order.emplace(Selector::quantity); }); locked(code)) {
        tk::report_error(cp::order_error_code(*code));
        return;
    }
    reads();
    if (order) rt::trap([&] { order->commit(); });
    if (data) rt::trap([&] { data->commit(); });
}

}  // namespace

void install_ordering_link() {
    InvoiceSources& s = program_invoice_sources();
    s.system_text = [](const std::string& key) { return cp::system_text(key); };
    s.compiled_script = [](const std::string& kind) { return cp::compiled_script(kind); };
    s.customer_field = [](const std::string& field) { return cp::customer_field(field); };
    s.ordered_categories = [] { return cp::ordered_categories(); };
    s.ordered_items = [](const std::string& category) { return cp::ordered_item(category); };
    s.read_item = [](const std::string& category, int item) { return cp::read_item(category, item); };
    s.order_subtotal = [] { return order_subtotal(); };
    s.shipping_method = [] { return tk::pulldown_list_item("Shipping"); };
    s.payment_method = [] { return tk::pulldown_list_item("Payment"); };
    s.payment_number = [] { return cp::number_text(); };
    s.date_text = [] { return cp::date_text(rt::today()).value_or(""); };
    s.report_error = [](int code) { tk::report_error(code); };
    s.in_one_read = read_catalog_and_order;

    cp::OrderingLink link;
    link.open_item_windows = open_item_windows;
    link.run_item_list = run_item_list;
    link.item_list_key = item_list_key;
    link.set_category_subtotal = set_category_subtotal;
    link.order_subtotal = order_subtotal;
    link.invoice_text = invoice_text;
    cp::install_ordering_link(std::move(link));
}

}  // namespace ord
