// The credits banner: a full-screen window with the product's logo and its
// maker, shown once after the start-up until a key is pressed.
#pragma once

#include <string>
#include <vector>

#include "toolkit/symbol.h"

namespace cp {

inline const tk::Symbol kCreditsWindow = "banner";

// Defines the window (80 by 25, single frame, no title, colour set Window).
bool define_credits_window();

// Opens the window over the whole screen, writes the credits, reads one
// whole key as typed (an arrow or function key is taken with all its
// bytes, so nothing of it reaches the menu) and closes the window. The help
// line then shows the instruction of the bar's highlighted item.
bool show_credits_banner();

// The credits, line by line (22 lines, none over 78 characters).
const std::vector<std::string>& credits_lines();

}  // namespace cp
