// The sYstem box's commands: one colour of the window or menu colours,
// chosen in the colour chooser, and the editor's keyboard layout.
#pragma once

#include "toolkit/symbol.h"

namespace kit {

inline const tk::Symbol kSystemBox = "sYstem";
inline const tk::Symbol kKeyboardItem = "Keyboard";

// Set "Window" (part "Screen" or "Frame") or "Menu" (part "Screen",
// "Frame", "Highlight" or "Menu bar"); fails for any other pair.
bool change_color(const tk::Symbol& set, const tk::Symbol& part);

// "WordStar", "Sprint" or "Multimate": loads the layout, marks it behind
// Keyboard in the sYstem box and steps the menu back out of the Keyboard
// box. A layout file that cannot be loaded is reported; the bindings and
// the mark stay as they were. Fails for any other item.
bool is_keyboard_item(const tk::Symbol& item);
bool choose_keyboard_layout(const tk::Symbol& item);

}  // namespace kit
