// The places a Tax or Shipping script may name: the US states, DC, Puerto
// Rico, the Virgin Islands and the Canadian provinces and territories, each
// with its name (upper-case words) and two-letter code. One table for both
// programs: the script compiler writes these codes and the catalog
// program's customer form accepts them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cs {

// The code of the place whose name is exactly these words.
std::optional<std::string> state_code(const std::vector<std::string_view>& words);

// The words of the name of the place with exactly this code.
std::optional<std::vector<std::string>> state_name(std::string_view code);

// True when the code is exactly one of the places' codes (upper case).
bool is_state_code(std::string_view code);

}  // namespace cs
