// Symbols of the toolkit: window names, box names, item texts, colour sets.
// A symbol is its text; two symbols of one text are the same symbol.
#pragma once

#include <string>

namespace tk {

using Symbol = std::string;

}  // namespace tk
