#include "catalog_program/startup.h"

#include <functional>
#include <vector>

#include "catalog_program/catalog_data.h"
#include "catalog_program/menu_actions.h"
#include "catalog_program/objects.h"
#include "catalog_program/order_store.h"
#include "catalog_program/ordering_link.h"
#include "catalog_program/screens/card_window.h"
#include "catalog_program/screens/credits.h"
#include "catalog_program/screens/customer_form.h"
#include "catalog_program/screens/error_messages.h"
#include "catalog_program/screens/text_display.h"
#include "catalog_program/screens/title_panel.h"
#include "catalog_program/settings_store.h"
#include "catalog_program/start_state.h"
#include "runtime/database.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/held_files.h"
#include "runtime/key_help.h"
#include "runtime/system.h"
#include "runtime/terminal.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/menu_tree.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/program_hooks.h"
#include "toolkit/text/menu_text.h"
#include "toolkit/windows/wait_window.h"
#include "toolkit/menus/window_layer.h"

namespace cp {
namespace {

using tk::NodeKind;
using tk::PulldownNode;

constexpr std::string_view kBarText =
    " Colors,           News,           Select,           Invoice,           Quit  ";
const tk::Symbol kCardNumberAction = "card_number";

using namespace tk::menu_tree;

// Defines a list box and fills it; a list without entries is no failure.
void define_filled_list(const tk::Symbol& name, int rows, const std::optional<std::string>& text) {
    tk::define_list_box(name, rows);
    if (text) tk::load_list_box(name, *text);
}

std::optional<std::string> shipping_methods() {
    auto statements = compiled_script("Shipping");
    if (!statements) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& s : *statements) names.push_back(s.name);
    return tk::wrap_concat("", "\n", names);
}

// The reason a start-up step failed: the file, what failed, the error.
std::string failure(const std::string& what, std::optional<int> code) {
    std::string line = catalog_base_name() + " could not start: " + what;
    if (code) line += ": " + error_text_with_reason(*code);
    return line + ".";
}

// The order file could not be had: held by another program, locked by one
// beyond the wait (the file untouched), or in a folder that may not be
// written, the line says what to do; `order` tells that the folder holds an
// order, which is then copied too.
std::string order_failure(const std::string& file, const std::string& what, std::optional<int> code,
                          bool order = true) {
    if (code == rt::kErrLockViolation) return failure(file + " is open in another program", std::nullopt);
    if (code && order_error_code(*code) == kErrOrderInUse)
        return failure(file + " is in use by another program; try again", std::nullopt);
    std::string line = failure(file + " " + what, code);
    if (code == rt::kErrAccessDenied) {
        const std::string name = catalog_base_name();
        line += order ? " Copy " + name + ".DAT, " + name + ".EXE and " + file + " to a folder you can write."
                      : " Copy " + name + ".DAT and " + name + ".EXE to a folder you can write.";
    }
    return line;
}

// The order's check failed: on an error of the catalog that an ordered item
// met (its damage, a lock that another program keeps on it; the order is
// then as it was), or on an error of the order file.
std::string order_check_failure() {
    if (auto code = catalog_read_error()) return failure(catalog_file("DAT") + " could not be opened", *code);
    return order_failure(catalog_file("ORD"), "could not be read", last_reported_error());
}

// An order file that this program may not write: a write-protected file
// must be made writable (a copy keeps the protection), a folder that cannot
// be written is named, and the files are copied out of it.
std::string unwritable_order(const std::string& file, const OrderUnwritable& part) {
    const std::string name = catalog_base_name();
    const std::string copy = " Copy " + name + ".DAT, " + name + ".EXE and " + file + " to a folder you can write";
    const std::string writable = "make " + file + " writable (chmod u+w " + file + ")";
    std::string folder;
    rt::trap([&] { folder = rt::current_directory(); });
    if (!part.folder)
        return failure(file + " is write-protected", rt::kErrAccessDenied) + " Make it writable (chmod u+w " + file +
               ") and start again.";
    const std::string line = failure(file + " cannot be written in the folder " + folder, rt::kErrAccessDenied);
    if (!part.file) return line + copy + ".";
    return line + copy + ", then " + writable + ".";
}

// An order file that exists is opened and kept, never replaced; only when
// there is none is an empty one made. Either way this program holds it from
// before its first byte is read: a second program in the folder is refused
// and changes nothing.
std::optional<std::string> prepare_order_file() {
    const std::string name = catalog_base_name();
    const std::string file = name + ".ORD";
    bool exists = false;
    if (auto code = rt::trap([&] { exists = rt::file_exists(file); })) return failure(file + " could not be found", code);
    if (!exists) {
        if (!create_order_file(name)) return order_failure(file, "could not be created", order_open_error(), false);
        return std::nullopt;
    }
    if (!open_existing_order_file(name)) return order_failure(catalog_file("ORD"), "could not be opened", order_open_error());
    // Every quantity is stored at once: an order that cannot be stored is
    // refused before anything is read into the program.
    const OrderUnwritable unwritable = order_file_unwritable();
    if (unwritable.error) return order_failure(catalog_file("ORD"), "cannot be written", unwritable.error);
    if (unwritable.file || unwritable.folder) return unwritable_order(catalog_file("ORD"), unwritable);
    auto kept = reconcile_order();
    if (!kept) return order_check_failure();
    for (const auto& c : *kept) link_set_category_subtotal(c.category, c.subtotal);
    remove_stale_order_journal();
    return std::nullopt;
}

// Once the order file is this program's: what a killed run left of its
// files goes, and a signal that ends the program says the order is kept.
void after_order_file_held() {
    const std::string name = catalog_base_name();
    for (const std::string& file : {kInvoiceFile, settings_file_name(), name + ".ORD"})
        rt::remove_replacement_leftovers(file);
    rt::set_signal_line([name](std::string_view signal) {
        return name + " ended by " + std::string(signal) + "; the order is kept in " + name + ".ORD.";
    });
}

// The steps stop at the first failing one; the title panel's own steps do
// not stop the start-up.
void show_title_panel() {
    if (!open_title_windows()) return;
    auto title = system_text("Title");
    if (!title || !show_title(*title)) return;
    if (!show_today(rt::today())) return;
    auto date = catalog_date();
    if (!date || !show_catalog_date(*date)) return;
    show_subtotal(link_order_subtotal());
}

void restore_customer_data() {
    for (const auto& [field, text] : start_customer_data())
        if (is_customer_field(field)) set_customer_field(field, text);
}

bool define_menus_before_order() {
    return define_box("Colors", "Window\nMenu", 8, 8, {{box("Window"), 1, 4}, {box("Menu"), 1, 5}}) &&
           define_box("Window", "Screen\nFrame", 8, 8, {{action("Frame")}, {action("Screen")}}) &&
           define_box("Menu", "Screen\nFrame\nHighlight\nMenu bar", 1, 11,
                      {{action("Screen")}, {action("Frame")}, {action("Menu bar")}, {action("Highlight")}});
}

bool define_invoice_menus() {
    if (!define_box("Invoice", "Prepare\nView\nOutput", 9, 9,
                    {{box("Prepare"), 53, 4}, {action("View")}, {box("Output"), 53, 6}}) ||
        !define_box("Prepare", "Customer data\nShipping\nPayment", 15, 15,
                    {{action("Customer data")}, {list("Shipping"), 53, 7}, {list("Payment"), 53, 8}}) ||
        !define_box("Output", "Printer\nFile\nModem", 9, 9, {{action("Printer")}, {action("File")}, {action("Modem")}}))
        return false;
    define_filled_list("Shipping", 10, shipping_methods());
    define_filled_list("Payment", 10, system_text("Payment"));
    return true;
}

bool define_bar() {
    if (!tk::make_main_menu(kBarText)) return false;
    hang(kBar, {{box("Colors"), 1, 2}, {action("News")}, {list("Select"), 35, 2}, {box("Invoice"), 53, 2}});
    return true;
}

struct Reported {
    std::optional<int> last;
};
Reported& reported_errors() {
    static Reported r;
    return r;
}

// Nothing stays open when the program ends another way than Quit.
void close_files() {
    rt::trap([] { close_catalog_file(); });
    close_order_file();
}

}  // namespace

std::optional<int> last_reported_error() { return reported_errors().last; }

void install_catalog_hooks() {
    tk::ProgramHooks h;
    h.kind = tk::ProgramKind::catalog_program;
    h.command = menu_action;
    h.list_box_action = list_box_action;
    h.quit = [] { quit_program(); };
    h.show_instruction = [](const tk::Symbol& context) { return show_instruction(context); };
    tk::set_object_hooks(h, object_kind, push_object, remove_object);
    h.error_text = [](int code) {
        reported_errors().last = code;
        return error_text_catalog(code);
    };
    h.return_to_state_field = return_to_state_field;
    tk::install_program_hooks(std::move(h));
}

std::optional<std::string> catalog_main() {
    // One reading of the folder for the whole start-up, however many files
    // are beside the catalog.
    rt::ListingScope listing;
    const auto [rows, cols] =
        rt::current_backend() ? rt::current_backend()->size() : std::pair{rt::kScreenRows, rt::kScreenCols};
    record_start_path(rt::current_directory());
    const std::string name = catalog_base_name();
    const std::string directory = rt::program_directory();
    if (name.empty() || directory.empty()) return failure("the program's own file is not known", std::nullopt);
    if (auto code = rt::trap([&] { rt::set_current_directory(directory); }))
        return failure("the program's directory could not be made current", code);
    remember_screen_dimensions(rows, cols);

    read_configuration();
    const tk::MenuColors menu = initial_menu_colors();
    tk::set_menus_colors(menu.screen, menu.frame, menu.highlight, menu.bar);
    const WindowColors window = initial_window_colors();
    tk::set_screen_colors(window.screen, window.frame, menu.highlight);
    push_object(ObjectKind::pulldn);
    // The dialogs come before anything that can report an error.
    if (!tk::define_error_dialogs()) return failure("the error dialogs could not be defined", std::nullopt);

    set_catalog_location(kInFile);
    if (!open_catalog(name)) return failure(catalog_file("DAT") + " could not be opened", catalog_open_error());
    if (!define_credits_window()) return failure("the credits window could not be defined", std::nullopt);
    tk::define_wait_position("product", 0, 5);
    if (!define_menus_before_order()) return failure("the Colors menus could not be defined", std::nullopt);
    define_filled_list("Select", 20, category_list());
    if (!link_open_item_windows(0, 0, 18)) return failure("the item windows could not be defined", std::nullopt);
    if (auto failed = prepare_order_file()) return failed;
    after_order_file_held();
    if (!define_display()) return failure("the text display could not be defined", std::nullopt);
    if (!define_invoice_menus()) return failure("the Invoice menus could not be defined", std::nullopt);
    show_title_panel();
    if (!define_customer_form()) return failure("the customer form could not be defined", std::nullopt);
    restore_customer_data();
    if (!define_number_window()) return failure("the card number window could not be defined", std::nullopt);
    tk::add_pulldown(list("Payment"), action(kCardNumberAction), 0, 0);
    if (!define_bar()) return failure("the menu bar could not be made", std::nullopt);
    clear_settings_store();
    return std::nullopt;
}

void run_catalog_program() {
    install_catalog_hooks();
    rt::set_key_help(false);
    rt::show_cursor(false);
    std::optional<std::string> failed;
    if (auto code = rt::trap([&] { failed = catalog_main(); }))
        failed = failure("an error ended the start-up", code);
    if (!failed && !show_credits_banner()) failed = failure("the credits could not be shown", std::nullopt);
    if (failed) {
        close_files();
        if (auto path = start_path()) rt::trap([&] { rt::set_current_directory(*path); });
        rt::fail_startup(*failed);
    }
    try {
        for (;;) event_pass();
    } catch (const rt::RtError&) {
        close_files();  // an error that nothing trapped ends the program
        throw;
    }
}

}  // namespace cp
