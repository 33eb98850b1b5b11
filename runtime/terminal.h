// The terminal back end (ncurses output, raw key input).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/screen.h"

namespace rt {

// Opens the terminal in raw mode. Gives nothing, with the reason, when
// standard input and output are not a terminal or it is smaller than 80x25.
std::unique_ptr<Backend> open_terminal(std::string& problem);

// SIGTERM, SIGHUP, SIGINT and SIGQUIT end the program with the terminal
// restored. The line written to stderr then is made here, once for each
// signal, from its name ("SIGTERM"); an empty function leaves none (as at
// the start).
void set_signal_line(const std::function<std::string(std::string_view signal)>& line);

}  // namespace rt
