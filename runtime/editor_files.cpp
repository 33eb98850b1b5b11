/*
 * Looks a plain file name up through the DOS name functions, first as it stands and then under the
 * program's directory.
 */
#include "runtime/editor_files.h"

#include "runtime/error.h"
#include "runtime/files.h"

namespace rt {

std::optional<std::string> find_editor_file(std::string_view name) {
    // A separator or drive colon would lead elsewhere, so such names are not looked up.
    if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos) return std::nullopt;
    std::optional<std::string> found;
    // An error raised during the look-up counts as not found.
    trap([&] {
        if (file_exists(name)) found = std::string(name);
        else if (std::string there = program_directory() + "/" + std::string(name); file_exists(there))
            found = there;
    });
    return found;
}

}  // namespace rt
