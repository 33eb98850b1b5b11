// Where the kit was started from: the directory that was current and the
// screen size, recorded at start-up and given back at Quit.
#pragma once

#include <optional>
#include <string>

namespace kit {

struct ScreenDimensions {
    int rows = 0;
    int cols = 0;
};

void record_original_path(std::string path);
void record_original_screen_dimensions(int rows, int cols);
// The first recorded entry; nothing before start-up recorded one.
std::optional<std::string> get_original_path();
std::optional<ScreenDimensions> get_original_screen_dimensions();

void reset_start_state();

}  // namespace kit
