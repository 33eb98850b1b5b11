// The terminal back end (ncurses output, raw key input).
#pragma once

#include <memory>
#include <string>

#include "runtime/screen.h"

namespace rt {

// Opens the terminal in raw mode. Gives nothing, with the reason, when
// standard input and output are not a terminal or it is smaller than 80x25.
std::unique_ptr<Backend> open_terminal(std::string& problem);

}  // namespace rt
