// How the editor finds and reads its own files (keyboard layouts, help
// files): a plain name is looked for in the current directory and then in
// the program's directory, the exact name first and then a case-blind match.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

std::filesystem::path program_directory();

std::optional<std::filesystem::path> find_editor_file(std::string_view name);

// The file's bytes up to the first Ctrl-Z, at most max_bytes (nothing when
// it is longer, or cannot be read).
std::optional<std::string> read_editor_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace rt
