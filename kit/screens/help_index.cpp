/*
 * Runs a two-window help screen: a list filled once from the help database and a small window of
 * key hints, opened and closed together. The object stack ties them to the key handler, which
 * closes the pair, passes the chosen topic to the help viewer or leaves the key to the list.
 * define_index must run before open_index, as it creates both windows.
 */
#include "kit/screens/help_index.h"

#include <string>
#include <string_view>

#include "catalog_store/catalog_db/catalog_db.h"
#include "kit/objects.h"
#include "kit/screens/help_viewer.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/menus/long_menu.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

constexpr std::string_view kInstructions =
    "\x18, \x19 for selection.\n"
    "<cr> to view information.\n"
    "ESC for main menu.";

bool close_index() {
    if (!remove_object(ObjectKind::index)) return false;
    // The cursor comes back only when an editor is now the top object.
    rt::show_cursor(top_object() == ObjectKind::editor);
    bool closed = tk::close_window(kIndexInstruction);
    // close_list stands first so that the list is closed even when the hint window failed to
    // close.
    return tk::close_list(kIndexList) && closed;
}

}  // namespace

bool define_index() {
    tk::define_window(kIndexInstruction, 40, 5, rt::kSingleFrame, "", rt::kCentredTitle, tk::kWindowColours);
    tk::define_list(kIndexList, rt::kSingleFrame, 20, tk::kMenuColours);
    auto topics = cs::help_topic_list();
    return topics && tk::load_list_strings(kIndexList, *topics);
}

bool open_index() {
    if (!tk::open_window(kIndexInstruction, 30, 10)) return false;
    tk::write_in_window(kIndexInstruction, 0, 0, kInstructions);
    if (!tk::show_list(kIndexList, 0, 3)) {
        tk::close_window(kIndexInstruction);
        return false;
    }
    // Pushed last, so that a failed opening leaves no object on the stack.
    push_object(ObjectKind::index);
    return true;
}

bool index_key(int code) {
    if (code == rt::key::Esc && close_index()) return true;
    if (code == rt::key::Enter) {
        auto topic = tk::list_current_item(kIndexList);
        if (topic && show_help_topic(*topic)) return true;
    }
    return tk::list_key(kIndexList, code);
}

}  // namespace kit
