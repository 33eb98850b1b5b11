// The two programs' menu trees, built as their start-ups build them, and
// hooks that record what the menu hands to the program.
#pragma once

#include <string>
#include <vector>

#include "toolkit/menus/pulldown.h"
#include "toolkit/program_hooks.h"
#include "toolkit/menus/window_layer.h"

namespace tk::test {

// Keeps what the hooks were told, in call order, so that a test can compare the whole sequence at
// once.
struct Calls {
    std::vector<std::string> log;  // "command X", "list B: E", "missing L", "quit", "instruction X"
    // Read at the time of each command, so a test can change it between two keys.
    bool command_result = true;
};

// The hooks keep a reference to calls, so it has to outlive their use. They return true, apart
// from command, which returns what the test has set, and quit, which returns nothing.
inline ProgramHooks recording_hooks(Calls& calls, ProgramKind kind) {
    ProgramHooks h;
    h.kind = kind;
    h.command = [&calls](const Symbol& s) {
        calls.log.push_back("command " + s);
        return calls.command_result;
    };
    h.list_box_action = [&calls](const Symbol& b, const std::string& e) {
        calls.log.push_back("list " + b + ": " + e);
        return true;
    };
    h.report_missing_categories = [&calls](const Symbol& l) {
        calls.log.push_back("missing " + l);
        return true;
    };
    h.quit = [&calls] { calls.log.push_back("quit"); };
    // Only the catalog kind gets this hook; for the kit it stays unset.
    if (kind == ProgramKind::catalog_program)
        h.show_instruction = [&calls](const Symbol& s) {
            calls.log.push_back("instruction " + s);
            return true;
        };
    return h;
}

// A node is just a kind and a name, so making box("File") again further down means the same menu.
// The kind matters: "File" is a box in the kit's tree and an action in the catalog's.
inline PulldownNode box(const Symbol& n) { return {NodeKind::short_menu, n}; }
inline PulldownNode list(const Symbol& n) { return {NodeKind::long_menu, n}; }
inline PulldownNode action(const Symbol& n) { return {NodeKind::action, n}; }
inline const PulldownNode kBar{NodeKind::horizontal_menu, kMainMenu};

// The position is 0, 0 because an action opens no window of its own.
inline void hang_actions(const Symbol& parent, const std::vector<Symbol>& items) {
    for (const auto& i : items) add_pulldown(box(parent), action(i), 0, 0);
}

// The kit's tree; the catalog files are the oPen, cOpy and Delete entries.
inline void build_kit_menu(const std::string& catalog_files) {
    // In hex these are 0x07, 0x07, 0x0F and 0x70, the attributes that the bar tests use.
    set_menus_colors(7, 7, 15, 112);
    set_screen_colors(7, 7, 15);
    make_main_menu("  File,   sYstem,   Catalog,   Invoicing,    Master,   Quit  ");
    // The numbers are the column and row where the child opens. Row 2 is the bar's lower frame
    // line. "sYstem" starts at screen column 11, so a box at column 10 has its text right under
    // it.
    add_pulldown(kBar, box("File"), 2, 2);
    add_pulldown(kBar, box("sYstem"), 10, 2);
    add_pulldown(kBar, box("Catalog"), 20, 2);
    add_pulldown(kBar, box("Invoicing"), 31, 2);
    add_pulldown(kBar, box("Master"), 44, 2);
    define_menu_box("File", "Create\noPen\ncLose\nDelete\ncOpy", 8, 8);
    add_pulldown(box("File"), action("Create"), 0, 0);
    // A child opens one row below the line that leads to it. The File box has its frame on row 2
    // and "Create" on row 3, so "oPen" is on row 4 and its list opens on row 5.
    add_pulldown(box("File"), list("oPen"), 2, 5);
    add_pulldown(box("File"), action("cLose"), 0, 0);
    add_pulldown(box("File"), list("cOpy"), 2, 8);
    add_pulldown(box("File"), list("Delete"), 2, 7);
    // The three lists share one text but are separate, and each is defined before it is loaded.
    for (const char* l : {"oPen", "cOpy", "Delete"}) {
        define_list_box(l, 10);
        load_list_box(l, catalog_files);
    }
    define_menu_box("sYstem", "Colors\nKeyboard", 9, 24);
    add_pulldown(box("sYstem"), box("Colors"), 18, 4);
    add_pulldown(box("sYstem"), box("Keyboard"), 20, 5);
    define_menu_box("Invoicing", "Letter Head\nFooter\nTax\nShipping\nPayment", 13, 13);
    hang_actions("Invoicing", {"Letter Head", "Footer", "Tax", "Shipping", "Payment"});
    define_menu_box("Catalog", "Title\nCategories\nProduct Entry\nRevise\\Organize\nNews", 17, 17);
    // The order differs from the lines of the box, as entries and children belong together by name
    // and not by position.
    hang_actions("Catalog", {"Title", "News", "Categories"});
    add_pulldown(box("Catalog"), list("Product Entry"), 20, 6);
    add_pulldown(box("Catalog"), list("Revise\\Organize"), 20, 7);
    define_menu_box("Master", "Directory\ndrive A:\ndrive B:", 11, 11);
    hang_actions("Master", {"drive A:", "drive B:", "Directory"});
    define_menu_box("Colors", "Window\nMenu", 8, 8);
    add_pulldown(box("Colors"), box("Window"), 18, 6);
    add_pulldown(box("Colors"), box("Menu"), 18, 7);
    define_menu_box("Window", "Screen\nFrame", 8, 8);
    // "Screen" and "Frame" hang here and under "Menu" as well, so the name of such an action does
    // not tell which box it came from.
    hang_actions("Window", {"Frame", "Screen"});
    define_menu_box("Menu", "Screen\nFrame\nHighlight\nMenu bar", 11, 11);
    hang_actions("Menu", {"Screen", "Frame", "Menu bar", "Highlight"});
    define_menu_box("Keyboard", "WordStar\nMultimate\nSprint", 13, 13);
    hang_actions("Keyboard", {"WordStar", "Multimate", "Sprint"});
    // These two lists get no entries here, so a test that wants to open them has to load them
    // first. The name holds a single backslash.
    define_list_box("Product Entry", 14);
    define_list_box("Revise\\Organize", 14);
}

// The catalog program's tree with its categories, shipping methods and
// payment methods.
inline void build_catalog_menu(const std::string& categories, const std::string& shipping,
                               const std::string& payment) {
    set_menus_colors(7, 7, 15, 112);
    set_screen_colors(7, 7, 15);
    // Here the boxes and their children come first and the bar last, the reverse of the kit's
    // order.
    define_menu_box("Colors", "Window\nMenu", 8, 8);
    add_pulldown(box("Colors"), box("Window"), 1, 4);
    add_pulldown(box("Colors"), box("Menu"), 1, 5);
    define_menu_box("Window", "Screen\nFrame", 8, 8);
    hang_actions("Window", {"Frame", "Screen"});
    define_menu_box("Menu", "Screen\nFrame\nHighlight\nMenu bar", 1, 11);
    hang_actions("Menu", {"Screen", "Frame", "Menu bar", "Highlight"});
    define_list_box("Select", 20);
    load_list_box("Select", categories);
    define_menu_box("Invoice", "Prepare\nView\nOutput", 9, 9);
    // "Prepare" is on row 3 and "Output" on row 5 of the box that opens on row 2, hence rows 4 and
    // 6.
    add_pulldown(box("Invoice"), box("Prepare"), 53, 4);
    add_pulldown(box("Invoice"), action("View"), 0, 0);
    add_pulldown(box("Invoice"), box("Output"), 53, 6);
    define_menu_box("Prepare", "Customer data\nShipping\nPayment", 15, 15);
    add_pulldown(box("Prepare"), action("Customer data"), 0, 0);
    add_pulldown(box("Prepare"), list("Shipping"), 53, 7);
    add_pulldown(box("Prepare"), list("Payment"), 53, 8);
    define_menu_box("Output", "Printer\nFile\nModem", 9, 9);
    hang_actions("Output", {"Printer", "File", "Modem"});
    define_list_box("Shipping", 10);
    load_list_box("Shipping", shipping);
    define_list_box("Payment", 10);
    load_list_box("Payment", payment);
    // The action hangs from the list as a whole and not from one entry, since the entries come
    // from the caller.
    add_pulldown(list("Payment"), action("card_number"), 0, 0);
    make_main_menu(" Colors,           News,           Select,           Invoice,           Quit  ");
    add_pulldown(kBar, box("Colors"), 1, 2);
    // An action can hang right from the bar, with no box between. "Quit" gets no child in either
    // tree.
    add_pulldown(kBar, action("News"), 0, 0);
    add_pulldown(kBar, list("Select"), 35, 2);
    add_pulldown(kBar, box("Invoice"), 53, 2);
}

}  // namespace tk::test
