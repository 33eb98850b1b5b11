// Keyboard layout files: which keys give the editor's codes.
//
// A layout file is text, one binding a line: the key sequence (one key or
// two, as key_token_from_name names them; "^K^D" is the same as "^K ^D")
// and then the code, in hex ("0x155") or decimal. Blank lines and lines
// whose first character other than a blank is "#" are ignored, and so is
// what follows a "#" that stands after a blank. Example:
//     # accept
//     ^K^D    0x155
//     F10     0x155
#pragma once

#include <optional>
#include <string_view>

#include "runtime/keys.h"

namespace rt {

constexpr int kLayoutNotFound = 2002;
constexpr int kNotALayout = 2001;

// The bindings a layout text gives; nothing when a line is not a binding or
// no line is.
std::optional<KeyBindings> parse_keyboard_layout(std::string_view text);

// Replaces the bindings read_key translates with by those of the layout
// file. The file is looked for in the current directory and then in the
// program's directory. Errors: 2002 not found, 2001 not a layout file, the
// DOS number of a file that cannot be read; the bindings stay as they were.
void load_keyboard_layout(std::string_view file_name);

}  // namespace rt
