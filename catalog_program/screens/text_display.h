// The text display: one long text, read only, in the framed window
// "display" over the upper part of the screen until Esc. News, the invoice
// and an item's details are shown in it. While it is open it is the
// on-screen object s_display and takes every key.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/symbol.h"

namespace cp {

inline const tk::Symbol kDisplayWindow = "display";

// Records where the window opens and defines it with the title "Details";
// nothing is opened.
bool define_display(int col, int row, int width, int height, std::string_view border_chars,
                    const tk::Symbol& colour_set);
// The start-up's definition: 80 by 20 at column 0, row 0, single frame,
// colour set Window.
bool define_display();

// Shows the text until Esc; the help line shows the display's instruction.
bool show_display_text(const std::string& text);

// The key handler of s_display: Esc closes, function keys do nothing, every
// other code goes to the read-only editor object.
bool display_key(int code);

bool display_open();

void reset_text_display();

}  // namespace cp
