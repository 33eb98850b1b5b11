// The catalog's name, the start state that Quit gives back, and the sum of
// a list of reals.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/program_state.h"

namespace cp {

// The program's own file name without its directory and extension,
// upper-cased ("shop.exe" gives "SHOP"); "" when the platform cannot tell.
std::string catalog_base_name();

// The catalog's files, found case-blind in the current directory: the name
// of the existing file, else <NAME>.<EXT> as the program would create it.
std::string catalog_file(const std::string& extension);

using tk::ScreenDimensions;

void record_start_path(std::string directory);
void remember_screen_dimensions(int rows, int cols);
// The first recorded entries; nothing before the start-up recorded one.
std::optional<std::string> start_path();
std::optional<ScreenDimensions> original_screen_dimensions();

// 0.0 + first + second + ..., added in list order.
double sum_reals(const std::vector<double>& values);

void reset_start_state();

}  // namespace cp
