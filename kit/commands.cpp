/*
 * Turns the text of a chosen action item into work: it fills or clears lists, opens a screen, sets
 * a colour or starts a build. menu_command tries its tests from top to bottom and the first match
 * decides the result. Both build paths ask require_open_catalog first, which reports the error
 * itself, so its callers only pass the failure on. Screens are reached through call_screen, so a
 * command whose screen part is empty simply fails.
 */
#include "kit/commands.h"

#include <string_view>

#include "kit/catalog_link.h"
#include "kit/colours_keyboard.h"
#include "kit/list_boxes.h"
#include "kit/screens.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/windows/wait_window.h"

namespace kit {
namespace {

constexpr int kNoOpenCatalog = 3030;
inline const tk::Symbol kWaitKey = "product_entry";
inline const tk::Symbol kCreateEdline = "Create";
inline const tk::Symbol kDirectoryEdline = "Directory";
inline const tk::Symbol kColorsBox = "Colors";

// These texts must equal the item texts in the Invoicing and Catalog boxes letter for letter; an
// item without an entry here falls through to the final failure.
constexpr std::string_view kSections[] = {"Letter Head", "Title",    "News",    "Categories",
                                          "Footer",      "Tax",      "Shipping", "Payment"};

bool is_section(const tk::Symbol& item) {
    for (std::string_view s : kSections)
        if (item == s) return true;
    return false;
}

bool build_on_drive(const tk::Symbol& drive) {
    if (!require_open_catalog()) return false;
    tk::open_wait_window(kWaitKey);
    if (!make_catalog(drive)) return false;
    tk::close_wait_window();
    return true;
}

bool open_directory_line() {
    if (!require_open_catalog()) return false;
    // RETRY after a failed build comes here while the line is still open:
    // the edit line then takes up the open one again.
    tk::open_wait_window(kWaitKey);
    // The line only opens here. The build itself runs later, when Enter reaches the edit line's
    // key handler.
    if (!call_screen(screens().run_edline_action, kDirectoryEdline)) return false;
    tk::close_wait_window();
    return true;
}

}  // namespace

bool require_open_catalog() {
    if (active_catalog_name()) return true;
    tk::report_error(kNoOpenCatalog);
    return false;
}

bool menu_command(const tk::Symbol& item) {
    if (item == "Create") {
        reload_file_lists();
        return call_screen(screens().run_edline_action, kCreateEdline);
    }
    if (item == "cLose") {
        // The category lists show the open catalog's categories, so they are emptied along with
        // the close.
        clear_category_lists();
        close_catalog_db();
        return true;
    }
    if (is_keyboard_item(item)) return choose_keyboard_layout(item);
    if (item == "Screen" || item == "Frame") {
        // "Screen" and "Frame" stand in both the Window and the Menu box, so the text alone does
        // not tell which colours are meant. The current item of Colors does: with "Menu" current,
        // "Frame" becomes change_color("Menu", "Frame").
        auto set = tk::menu_current_item(tk::NodeKind::short_menu, kColorsBox);
        return set && change_color(*set, item);
    }
    // These two items stand only in the Menu box, so the set is fixed.
    if (item == "Menu bar" || item == "Highlight") return change_color("Menu", item);
    if (is_section(item)) return call_screen(screens().open_section_editor, item, std::string());
    if (item == "drive A:" || item == "drive B:") return build_on_drive(item);
    if (item == "Directory") return open_directory_line();
    return false;
}

}  // namespace kit
