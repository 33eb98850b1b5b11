// The colour chooser: a sample window in which the user tries attributes for
// one part of the look and keeps one (Enter) or goes back (Esc).
#pragma once

#include <optional>
#include <vector>

#include "toolkit/symbol.h"

namespace tk {

// Part: "Screen", "Frame", "Menu bar" or "Highlight". Colours: screen and
// frame attribute ("Screen", "Frame"), plus the attribute being changed
// ("Menu bar", "Highlight"). Gives the chosen attribute; fails, drawing
// nothing, for another part or a list of the wrong length.
std::optional<int> choose_color(const Symbol& part, const std::vector<int>& colours);

}  // namespace tk
