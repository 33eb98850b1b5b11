// Case-blind sort of texts.
#pragma once

#include <string>
#include <vector>

namespace tk {

// The texts in the byte order of their upper-case forms (the run time's
// upper case), a text before every longer one that begins with it. A text
// that repeats an earlier one byte for byte is dropped; of texts that differ
// only in case, the one that stands later in the list comes first.
std::vector<std::string> sort_strings(const std::vector<std::string>& list);

}  // namespace tk
