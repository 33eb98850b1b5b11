// The message window: a framed pop-up named window with a row of
// push-buttons, one of them highlighted. A dialog kind is defined once under
// its name; the arrows move the highlight with wrap-around, and which button
// is highlighted belongs to the kind, so it survives closing and showing.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/symbol.h"

namespace tk {

// A push-button: its label and where the label starts inside the window.
struct DialogButton {
    Symbol label;
    int col = 0;
    int row = 0;
    bool operator==(const DialogButton&) const = default;
};

// Records the kind (a second definition replaces the first) and defines its
// untitled window. The highlighted button takes the menu-bar attribute the
// menu colours have now. Fails when the menu colours are not set or there
// is no button.
bool define_message_window(const Symbol& name, int col, int row, int width, int height,
                           std::string_view border_chars, const std::vector<DialogButton>& buttons,
                           const Symbol& colour_set);
// Opens the window (it becomes current) with its labels and the highlight.
bool show_message_window(const Symbol& name);
bool write_message_window(const Symbol& name, int col, int row, std::string_view text);
// Up and Left step back, Down and Right forward; other codes fail. Paints in
// the current window.
bool message_window_key(const Symbol& name, int code);
std::optional<Symbol> message_window_choice(const Symbol& name);
bool close_message_window(const Symbol& name);

void reset_message_windows();

}  // namespace tk
