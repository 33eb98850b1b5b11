/*
 * Sends a key code to the handler for the given kind of object and returns that handler's answer.
 * The menu and the error dialog belong to the toolkit; the other kinds go through the functions in
 * WorkingScreens, where an empty one counts as a key not used. Shift-F1 is tested before the
 * switch because two kinds share it.
 */
#include "kit/routing.h"

#include "kit/screens.h"
#include "runtime/keys.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"

namespace kit {
namespace {

// F1 on the menu: the help topic of the highlighted item.
bool menu_help() {
    auto item = tk::highlighted_menu_item();
    return item && call_screen(screens().show_help_topic, *item);
}

template <class Name, class Key>
bool to_named(const Name& current, const Key& key, int code) {
    // Calling an empty std::function throws, so both are tested first. With no section or line
    // open, current() gives nothing and the key is refused.
    if (!current || !key) return false;
    auto name = current();
    return name && key(*name, code);
}

}  // namespace

bool route_event(ObjectKind object, int code) {
    const WorkingScreens& s = screens();
    // For the other kinds Shift-F1 is an ordinary key and reaches their own handler.
    if (code == rt::key::ShiftF1 && (object == ObjectKind::pulldn || object == ObjectKind::editor))
        return call_screen(s.open_index);
    switch (object) {
        case ObjectKind::pulldn:
            // If no item is highlighted or its topic cannot be shown, F1 goes on to the menu as a
            // normal key.
            if (code == rt::key::F1 && menu_help()) return true;
            return tk::pulldown_key(code);
        case ObjectKind::editor:
            return to_named(s.current_editor_section, s.section_editor_key, code);
        case ObjectKind::edline:
            return to_named(s.current_edline_name, s.edline_key, code);
        case ObjectKind::help:
            return call_screen(s.help_viewer_key, code);
        case ObjectKind::error:
            return tk::error_dialog_key(code);
        case ObjectKind::product:
            return call_screen(s.revise_key, code);
        case ObjectKind::index:
            return call_screen(s.index_key, code);
    }
    return false;
}

}  // namespace kit
