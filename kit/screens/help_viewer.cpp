/*
 * Shows a help text in a read-only editor inside a framed window. Defining the window also stores
 * its position, which show_help_topic needs when it opens the window. The edit id kept in the
 * store links the later calls: keys go to that edit until Esc closes it and clears the id.
 */
#include "kit/screens/help_viewer.h"

#include <optional>

#include "catalog_store/catalog_db/catalog_db.h"
#include "kit/objects.h"
#include "runtime/editor.h"
#include "runtime/key_help.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

constexpr std::string_view kMessage = "Use cursor keys to move about text.";
constexpr std::string_view kViewerHelpFile = "ZUVO.HPH";

struct Store {
    // help_window_data
    int col = 0, row = 0;
    std::string topic;
    // help_id
    std::optional<rt::EditId> id;
};

Store& store() {
    static Store s;
    return s;
}

}  // namespace

bool define_help_window(int col, int row, int width, int height, std::string_view border_chars,
                        const tk::Symbol& colour_set, std::string_view topic) {
    // The position is kept here because define_window takes only the size; open_window is given it
    // later.
    store().col = col;
    store().row = row;
    store().topic = std::string(topic);
    tk::define_window(kHelpWindow, width, height, border_chars, "Help", rt::kCentredTitle, colour_set);
    return true;
}

bool define_help_window() { return define_help_window(0, 3, 80, 20, rt::kSingleFrame, tk::kWindowColours, "HELP.HLP"); }

bool show_help_topic(const std::string& topic) {
    // Looked up before the window opens, so that a missing text changes nothing on the screen.
    auto text = cs::help_text(topic);
    if (!text) return false;
    if (!tk::open_window(kHelpWindow, store().col, store().row)) return false;
    rt::set_key_help(false);
    rt::show_cursor(true);
    rt::EditOptions o;
    o.message = std::string(kMessage);
    o.help_file = std::string(kViewerHelpFile);
    o.editable = false;
    o.insert = false;
    o.text_mode = true;
    o.status_line = false;
    store().id = rt::open_edit(*text, o);
    // Pushed only now, so that a topic without text leaves nothing behind.
    push_object(ObjectKind::help);
    return true;
}

bool help_viewer_key(int code) {
    // The order of the tests matters: the object leaves the stack only for Esc with an edit open.
    // When it cannot be removed, Esc goes on to the edit like other keys.
    if (code == rt::key::Esc && store().id && remove_object(ObjectKind::help)) {
        rt::close_edit(*store().id);
        store().id.reset();
        rt::show_cursor(false);
        tk::close_window(kHelpWindow);
        // Asked after the object has been removed, so top_object names what lay beneath the
        // viewer.
        rt::show_cursor(top_object() == ObjectKind::editor);
        return true;
    }
    return store().id && rt::send_edit_key(*store().id, code);
}

void reset_help_viewer() {
    if (store().id) rt::close_edit(*store().id);
    // This clears the position too: until the window is defined again, a topic would open at
    // column 0, row 0.
    store() = Store{};
}

}  // namespace kit
