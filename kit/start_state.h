// Where the kit was started from: the directory that was current and the
// screen size, recorded at start-up and given back at Quit.
#pragma once

#include <optional>
#include <string>

#include "toolkit/program_state.h"

namespace kit {

using tk::ScreenDimensions;

void record_original_path(std::string path);
void record_original_screen_dimensions(int rows, int cols);
// The first recorded entry; nothing before start-up recorded one.
std::optional<std::string> get_original_path();
std::optional<ScreenDimensions> get_original_screen_dimensions();

void reset_start_state();

}  // namespace kit
