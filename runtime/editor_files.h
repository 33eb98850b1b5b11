// Where the editor finds its own files (keyboard layouts, help files).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The DOS name of the file a plain name stands for: in the current
// directory, else in the program's directory; nothing when neither has it.
std::optional<std::string> find_editor_file(std::string_view name);

}  // namespace rt
