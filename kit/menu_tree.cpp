/*
 * Lays out the whole set-up as a list of named steps, each with a function that returns false when
 * its definition fails. Building the list defines nothing; the bar, boxes, lists and screens come
 * into being as the caller runs the steps in order. Boxes are described here directly, while the
 * working screens supply their own definitions through WorkingScreens. The item texts double as
 * command names, since menu_command and list_box_action compare against them.
 */
#include "kit/menu_tree.h"

#include <string_view>

#include "kit/catalog_link.h"
#include "kit/list_boxes.h"
#include "kit/screens.h"
#include "toolkit/menus/menu_tree.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/windows/wait_window.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

using tk::NodeKind;
using tk::PulldownNode;

constexpr std::string_view kBarText = "  File,   sYstem,   Catalog,   Invoicing,    Master,   Quit  ";

using namespace tk::menu_tree;

bool define_bar() {
    if (!tk::make_main_menu(kBarText)) return false;
    // For the first four boxes the first number is the offset of the item's text in kBarText,
    // counting spaces and commas: 2, 10, 20 and 31. Changed spacing in the bar therefore calls for
    // new numbers here. Quit has no box under it.
    hang(kBar, {{box("File"), 2, 2},
                {box("sYstem"), 10, 2},
                {box("Catalog"), 20, 2},
                {box("Invoicing"), 31, 2},
                {box("Master"), 44, 2}});
    return true;
}

bool define_file_lists() {
    // All three list boxes are defined before any is loaded. The catalog names are read when this
    // step runs, not when the list of steps is built.
    for (const tk::Symbol& l : {kOpenList, kCopyList, kDeleteList}) tk::define_list_box(l, 10);
    const std::string files = list_catalog_files();
    for (const tk::Symbol& l : {kOpenList, kCopyList, kDeleteList}) tk::load_list_box(l, files);
    return true;
}

bool define_wait_positions() {
    // "product_entry" is the key the build commands open the wait window with. The first key that
    // fails ends the step.
    for (const char* key : {"product_entry", "product", "revise"})
        if (!tk::define_wait_position(key, 0, 3)) return false;
    return true;
}

}  // namespace

// The screens must be installed before this is called. The steps take copies of the definition
// functions, so a function installed later is not seen here: its copy stays empty, run_definition
// passes over it, and the step still counts as a success.
std::vector<SetupStep> menu_tree_steps() {
    const WorkingScreens& s = screens();
    return {
        {"the menu bar", define_bar},
        {"the File box",
         [] {
             // The second number of a list follows the place of its item in the text, as 3 plus
             // that place: oPen is second and gets 5, Delete fourth and gets 7, cOpy fifth and
             // gets 8. Moving an item in the text means changing its number as well. The entries
             // themselves stand in another order than the text.
             return define_box("File", "Create\noPen\ncLose\nDelete\ncOpy", 8, 8,
                               {{action("Create")},
                                {list(kOpenList), 2, 5},
                                {action("cLose")},
                                {list(kCopyList), 2, 8},
                                {list(kDeleteList), 2, 7}});
         }},
        {"the catalog file lists", define_file_lists},
        {"the sYstem box",
         [] { return define_box("sYstem", "Colors\nKeyboard", 9, 24, {{box("Colors"), 18, 4}, {box("Keyboard"), 20, 5}}); }},
        {"the Invoicing box",
         [] {
             // Each of these items is a section name, which menu_command passes to the section
             // editor unchanged.
             return define_box("Invoicing", "Letter Head\nFooter\nTax\nShipping\nPayment", 13, 13,
                               {{action("Letter Head")},
                                {action("Footer")},
                                {action("Tax")},
                                {action("Shipping")},
                                {action("Payment")}});
         }},
        {"the Catalog box",
         [] {
             // Here too the second number is 3 plus the place in the text: Product Entry is third
             // and gets 6, Revise\Organize fourth and gets 7. The other three items open section
             // editors.
             return define_box("Catalog", "Title\nCategories\nProduct Entry\nRevise\\Organize\nNews", 17, 17,
                               {{action("Title")},
                                {action("News")},
                                {action("Categories")},
                                {list(kProductEntryList), 20, 6},
                                {list(kReviseList), 20, 7}});
         }},
        {"the Master box",
         [] {
             // The drive items are compared whole, with the space and the colon, and the same text
             // is handed on to the build.
             return define_box("Master", "Directory\ndrive A:\ndrive B:", 11, 11,
                               {{action("drive A:")}, {action("drive B:")}, {action("Directory")}});
         }},
        {"the Colors box",
         [] { return define_box("Colors", "Window\nMenu", 8, 8, {{box("Window"), 18, 6}, {box("Menu"), 18, 7}}); }},
        {"the Window box",
         [] { return define_box("Window", "Screen\nFrame", 8, 8, {{action("Frame")}, {action("Screen")}}); }},
        {"the Menu box",
         [] {
             // Screen and Frame are also items of the Window box; menu_command tells them apart by
             // the current item of Colors.
             return define_box("Menu", "Screen\nFrame\nHighlight\nMenu bar", 11, 11,
                               {{action("Screen")}, {action("Frame")}, {action("Menu bar")}, {action("Highlight")}});
         }},
        {"the Keyboard box",
         [] {
             return define_box("Keyboard", "WordStar\nMultimate\nSprint", 13, 13,
                               {{action("WordStar")}, {action("Multimate")}, {action("Sprint")}});
         }},
        {"the section editors", [d = s.define_section_editors] { return run_definition(d); }},
        {"the help window", [d = s.define_help_window] { return run_definition(d); }},
        {"the Product Entry list",
         [] {
             // The list is only defined here; its entries come from load_category_lists when a
             // catalog is opened.
             tk::define_list_box(kProductEntryList, 14);
             return true;
         }},
        {"the Product Entry editor",
         [d = s.define_product_entry_editor] {
             if (!run_definition(d)) return false;
             // The limit of 40 is set only once the editor's definition has succeeded or been
             // passed over as empty.
             set_product_line_limit(40);
             return true;
         }},
        {"the Revise\\Organize list",
         [] {
             tk::define_list_box(kReviseList, 14);
             return true;
         }},
        {"the Revise\\Organize window", [d = s.define_revise_window] { return run_definition(d); }},
        {"the edit lines", [d = s.define_edlines] { return run_definition(d); }},
        // The dialog kinds are defined as soon as the colours are set, so
        // that the errors of the start-up itself can be shown.
        {"the help index", [d = s.define_index] { return run_definition(d); }},
        {"the please-wait window", define_wait_positions},
    };
}

}  // namespace kit
