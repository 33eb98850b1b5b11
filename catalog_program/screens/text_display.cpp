/*
 * Shows one read-only text in a framed window and passes keys to an editor object until Esc. The
 * stored editor id doubles as the open flag: show_display_text sets it last, once the window is
 * open, and display_key and display_open go by it. The window's position is recorded by
 * define_display, which has to run before a text is shown.
 */
#include "catalog_program/screens/text_display.h"

#include <optional>

#include "catalog_program/objects.h"
#include "catalog_program/screens/title_panel.h"
#include "runtime/editor.h"
#include "runtime/key_help.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace cp {
namespace {

constexpr std::string_view kMessage = "Use cursor keys to move about text.";
// Codes above this one (the function keys) do nothing in the display.
constexpr int kLastEditorCode = 0x11D;

struct Store {
    // disp_window_data
    int col = 0, row = 0;
    // disp_id
    std::optional<rt::EditId> id;
};

Store& store() {
    static Store s;
    return s;
}

// Needs an open editor, and needs the display already taken off the object list: both the
// instruction and the cursor test below go by the element that is then on top.
void close_display() {
    rt::EditId id = *store().id;
    store().id.reset();
    rt::close_edit(id);
    show_instruction_beneath();
    if (top_object() == ObjectKind::pulldn) rt::show_cursor(false);
    tk::close_window(kDisplayWindow);
}

}  // namespace

bool define_display(int col, int row, int width, int height, std::string_view border_chars,
                    const tk::Symbol& colour_set) {
    store().col = col;
    store().row = row;
    tk::define_window(kDisplayWindow, width, height, border_chars, "Details", rt::kCentredTitle, colour_set);
    return true;
}

bool define_display() { return define_display(0, 0, 80, 20, rt::kSingleFrame, tk::kWindowColours); }

bool show_display_text(const std::string& text) {
    if (store().id) return false;  // one text at a time
    show_instruction(ScreenContext::detail);
    push_object(ObjectKind::display);
    // The object was pushed before the window opened, so a failed opening has to take it back.
    if (!tk::open_window(kDisplayWindow, store().col, store().row)) {
        remove_object(ObjectKind::display);
        return false;
    }
    rt::set_key_help(false);
    rt::show_cursor(true);
    rt::EditOptions o;
    // Shown on the window's bottom row until the first key; the key-help
    // line stays off.
    o.message = std::string(kMessage);
    o.editable = false;
    o.insert = false;
    store().id = rt::open_edit(text, o);
    return true;
}

bool display_key(int code) {
    if (!store().id) return false;
    if (code == rt::key::Esc) {
        remove_object(ObjectKind::display);
        close_display();
        return true;
    }
    // The key counts as handled though nothing happens.
    if (code > kLastEditorCode) return true;
    rt::send_edit_key(*store().id, code);
    return true;
}

bool display_open() { return store().id.has_value(); }

// Also puts the recorded position back to column 0, row 0.
void reset_text_display() {
    if (store().id) rt::close_edit(*store().id);
    store() = Store{};
}

}  // namespace cp
