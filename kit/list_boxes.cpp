/*
 * Carries out the choice of a list box entry and keeps the lists in step with the catalogs.
 * list_box_action picks the handler by the item the box hangs under. The file lists are read
 * afresh after a deletion, and the category lists are filled on opening a catalog and emptied when
 * it is closed.
 */
#include "kit/list_boxes.h"

#include "kit/catalog_link.h"
#include "kit/screens.h"
#include "runtime/keys.h"
#include "runtime/strings.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

constexpr int kNoCategories = 3031;
inline const tk::Symbol kCopyEdline = "copy_file";
inline const tk::Symbol kProductEntryEditor = "product_entry";

bool open_chosen(const std::string& choice) {
    if (!open_catalog_db(choice)) return false;
    // The categories come from the catalog just opened, so the open has to succeed first.
    auto categories = read_section("Categories");
    if (!categories) {
        // The lists would not be the catalog's.
        clear_category_lists();
        close_catalog_db();
        return false;
    }
    load_category_lists(*categories);
    // The Esc goes to the menu only when everything has loaded; a failed open sends none.
    tk::pulldown_key(rt::key::Esc);
    return true;
}

bool copy_chosen(const std::string& choice) {
    const WorkingScreens& s = screens();
    // The source is stored before the line opens, because the line itself asks only for the
    // target. set_copy_source returns nothing, so it cannot go through call_screen, which turns a
    // result into bool; hence the separate test.
    if (s.set_copy_source) s.set_copy_source(choice);
    return call_screen(s.run_edline_action, kCopyEdline);
}

bool delete_chosen(const std::string& choice) {
    // The open catalog is closed before its file goes.
    auto active = active_catalog_name();
    // Both names are compared in upper case, so choosing "shop" also closes an open "SHOP".
    if (active && rt::to_upper(*active) == rt::to_upper(choice)) {
        clear_category_lists();
        close_catalog_db();
    }
    if (!delete_catalog_db(choice)) return false;
    reload_file_lists();
    // The count is taken after the reload: deleting the last catalog leaves 0 entries, and the
    // menu gets an Esc instead of a redraw of an empty box.
    if (tk::list_box_item_count(kDeleteList) == 0)
        tk::pulldown_key(rt::key::Esc);
    else
        tk::redraw_list_box(kDeleteList);
    return true;
}

}  // namespace

bool list_box_action(const tk::Symbol& box_item, const std::string& choice) {
    if (box_item == kOpenList) return open_chosen(choice);
    if (box_item == kCopyList) return copy_chosen(choice);
    if (box_item == kDeleteList) return delete_chosen(choice);
    if (box_item == kProductEntryList)
        return call_screen(screens().open_section_editor, kProductEntryEditor, choice);
    if (box_item == kReviseList) return call_screen(screens().run_revise_organize, choice);
    return false;
}

bool report_missing_categories(const tk::Symbol& list) {
    if (list != kReviseList && list != kProductEntryList) return false;
    tk::report_error(kNoCategories);
    return true;
}

void reload_file_lists() {
    // The names are read once, so the three boxes show the same state of the files.
    const std::string files = list_catalog_files();
    for (const tk::Symbol& list : {kCopyList, kOpenList, kDeleteList}) tk::load_list_box(list, files);
}

void load_category_lists(std::string_view categories) {
    std::string kept;
    while (!categories.empty()) {
        const auto nl = categories.find('\n');
        const std::string_view line = categories.substr(0, nl);
        // Without a further newline this was the last line, and the emptied rest ends the loop.
        categories = nl == std::string_view::npos ? std::string_view() : categories.substr(nl + 1);
        if (!rt::holds_token(line)) continue;
        // The newline goes before each kept line but the first, so "Hats\n\nShoes\n" becomes
        // "Hats\nShoes" with none at the end.
        if (!kept.empty()) kept += '\n';
        kept += line;
    }
    tk::load_list_box(kProductEntryList, kept);
    tk::load_list_box(kReviseList, kept);
}

void clear_category_lists() { load_category_lists(""); }

void catalog_created() {
    reload_file_lists();
    clear_category_lists();
}

}  // namespace kit
