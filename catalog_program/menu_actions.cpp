/*
 * Carries out what a menu item or list box entry stands for, and ends the program. The dispatchers
 * compare the item's text and pass on the result of the helper or screen they call, so a cancelled
 * dialog and an unknown item both come back as false. Colour changes read the current set, ask for
 * one colour and write the whole set back. Invoices are composed as one text before anything is
 * shown or written. Quitting runs step by step, each error kept from stopping the next.
 */
#include "catalog_program/menu_actions.h"

#include <vector>

#include "catalog_program/catalog_data.h"
#include "catalog_program/objects.h"
#include "catalog_program/order_store.h"
#include "catalog_program/ordering_link.h"
#include "catalog_program/screens/card_window.h"
#include "catalog_program/screens/customer_form.h"
#include "catalog_program/screens/error_messages.h"
#include "catalog_program/screens/text_display.h"
#include "catalog_program/screens/title_panel.h"
#include "catalog_program/settings_store.h"
#include "catalog_program/start_state.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/output.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/dialogs/colour_chooser.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/windows/wait_window.h"
#include "toolkit/menus/window_layer.h"

namespace cp {
namespace {

const tk::Symbol kWaitKey = "product";
// Also the mark by which output_invoice tells a printer failure from a file failure.
const std::string kPrinter = "LPT1:";

// Expects "Screen" or "Frame", which change_color has checked: any other part would be taken for
// the frame.
bool change_window_color(const std::string& part) {
    auto c = tk::get_screen_colors();
    if (!c) return false;
    auto chosen = tk::choose_color(part, {c->screen, c->frame});
    if (!chosen) return false;
    if (part == "Screen")
        tk::set_screen_colors(*chosen, c->frame, c->highlight);
    else
        tk::set_screen_colors(c->screen, *chosen, c->highlight);
    refresh_title_panel();
    return true;
}

bool change_menu_color(const std::string& part) {
    auto c = tk::get_menus_colors();
    if (!c) return false;
    // The chooser gets the screen and frame colours for every part; the highlight or bar colour
    // joins them as a third only when it is the one being changed.
    std::vector<int> shown{c->screen, c->frame};
    if (part == "Highlight") shown.push_back(c->highlight);
    if (part == "Menu bar") shown.push_back(c->bar);
    auto chosen = tk::choose_color(part, shown);
    if (!chosen) return false;
    tk::MenuColors n = *c;
    if (part == "Screen") n.screen = *chosen;
    if (part == "Frame") n.frame = *chosen;
    if (part == "Highlight") n.highlight = *chosen;
    if (part == "Menu bar") n.bar = *chosen;
    // The menu is drawn again only once the new set is accepted.
    if (!tk::set_menus_colors(n.screen, n.frame, n.highlight, n.bar)) return false;
    tk::redisplay_main_menu();
    return true;
}

// The invoice, composed while the please-wait window is shown; the window is
// closed on every way out.
std::optional<std::string> composed_invoice() {
    if (!tk::open_wait_window(kWaitKey)) return std::nullopt;
    auto text = link_invoice_text();
    if (tk::wait_window_open()) tk::close_wait_window();
    return text;
}

// The wait window is already closed when the text comes up, because composed_invoice closes it
// before returning.
bool view_invoice() {
    auto text = composed_invoice();
    return text && show_display_text(*text);
}

// Writes the invoice to the printer or the file. A failure is reported
// (10 for the printer, the file's own number for the file) with the screen
// the output device again and the please-wait window closed.
bool output_invoice(const std::string& target) {
    // Does not go through composed_invoice, since here the wait window has to stay up during the
    // writing too.
    if (!tk::open_wait_window(kWaitKey)) return false;
    auto text = link_invoice_text();
    std::optional<int> error;
    if (text) {
        error = rt::trap([&] {
            rt::open_output(target);
            rt::write_output(*text);
            rt::close_output();
        });
        // A failure may leave the target as the output device. The close has a trap of its own, so
        // a second error is dropped and the first one is reported.
        if (error) rt::trap([] { rt::close_output(); });
    }
    if (tk::wait_window_open()) tk::close_wait_window();
    if (error) tk::report_error(target == kPrinter ? kErrCheckPrinter : *error);
    // An empty `error` alone is no success: it is also empty when there was no text to write.
    return text && !error;
}

bool show_news() {
    auto text = system_text("News");
    return text && show_display_text(*text);
}

// Runs a step of the quit; its error goes to stderr after the end.
template <class F>
void quit_step(const std::string& what, F&& step) {
    // `what` is the start of a sentence without its stop: "Screen not cleared" becomes "Screen not
    // cleared: reason."
    if (auto error = rt::trap(std::forward<F>(step)))
        rt::report_after_exit(what + ": " + error_text_with_reason(*error) + ".");
}

}  // namespace

bool change_color(const tk::Symbol& colour_set, const std::string& part) {
    if (colour_set == tk::kWindowColours && (part == "Screen" || part == "Frame")) return change_window_color(part);
    if (colour_set == tk::kMenuColours &&
        (part == "Screen" || part == "Frame" || part == "Highlight" || part == "Menu bar"))
        return change_menu_color(part);
    return false;
}

bool menu_action(const tk::Symbol& item) {
    if (item == "Screen" || item == "Frame") {
        // Both colour sets have a "Screen" and a "Frame", so the current item of the "Colors" menu
        // decides which is meant. "Menu bar" and "Highlight" belong to the menu set alone and need
        // no such lookup.
        auto set = tk::menu_current_item(tk::NodeKind::short_menu, "Colors");
        return set && change_color(*set, item);
    }
    if (item == "Menu bar" || item == "Highlight") return change_color(tk::kMenuColours, item);
    if (item == "View") return view_invoice();
    if (item == "Customer data") return run_customer_form();
    if (item == "News") return show_news();
    if (item == "Printer") return output_invoice(kPrinter);
    if (item == "File") return output_invoice(kInvoiceFile);
    return false;
}

bool list_box_action(const tk::Symbol& item, const std::string& entry) {
    if (item == "Select") return link_run_item_list(entry);
    if (item == "Shipping") {
        // Only queues Esc and P, and returns before either is handled. A later event_pass gives
        // both to the object newest then; if that one does not use Esc, P is dropped.
        queue_keys({0x1B, 'P'});
        return true;
    }
    if (item == "Payment") return edit_number();
    return false;
}

void quit_program() {
    // The store is filled afresh, so a second Quit writes no line twice.
    clear_settings_store();
    quit_step("Settings not recorded", [] {
        auto w = tk::get_screen_colors();
        // Colours that cannot be read are recorded as defaults, so the customer data below is
        // still recorded.
        record_colors(w ? WindowColors{w->screen, w->frame} : WindowColors{},
                      tk::get_menus_colors().value_or(tk::MenuColors{7, 7, 15, 112}));
        // The count of fields is not known here: the first number without a pair ends the loop.
        for (std::size_t n = 0;; ++n) {
            auto pair = customer_field_pair(n);
            if (!pair) break;
            record_customer_data(pair->first, pair->second);
        }
    });
    quit_step(settings_file_name() + " not saved", save_settings);
    quit_step(catalog_file("DAT") + " not closed", close_catalog_file);
    // An order file removed since the last store is made again: the order
    // outlives the run.
    if (auto code = put_order_file_in_place()) {
        // This code covers both a name taken by another file and a lock violation, so it gets a
        // sentence of its own instead of an error text.
        const std::string order = catalog_base_name() + ".ORD";
        rt::report_after_exit(code == kErrOrderReplaced
                                  ? order + " was replaced by another program's file; the order was not stored."
                                  : order + " not made again: " + error_text_with_reason(*code) + ".");
    }
    // Has to follow the check above, which does nothing once the order file is closed.
    close_order_file();
    // Comes after the order file's steps, because putting that file back can change the current
    // directory.
    if (auto path = start_path())
        quit_step("Directory " + *path + " not made current again", [&] { rt::set_current_directory(*path); });
    quit_step("Screen not cleared", [] {
        rt::remove_all_windows();
        rt::clear_window();
        // Rows count from 0, so this is the bottom one.
        rt::set_cursor(rt::kScreenRows - 1, 0);
        rt::show_cursor(true);
    });
    rt::exit_program(0);
}

}  // namespace cp
