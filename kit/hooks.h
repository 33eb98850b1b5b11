// What the kit gives the toolkit: its command handlers, Quit, the object
// stack and its error message table.
#pragma once

#include <optional>

namespace kit {

void install_kit_hooks();

// The number of the error most recently shown, and how many were shown.
std::optional<int> last_reported_error();
int reported_error_count();

}  // namespace kit
