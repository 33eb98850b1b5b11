// The edit lines: one-line input windows for the File actions. "Create"
// asks for the name of a new catalog, copy_file for the name of a copy of
// the catalog chosen in the cOpy list, "Directory" for the directory a
// runnable catalog is built into. Enter runs the action, Esc closes. While
// one is open it is the on-screen object s_edline.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/symbol.h"

namespace kit {

inline const tk::Symbol kCreateLine = "Create";
inline const tk::Symbol kCopyLine = "copy_file";
inline const tk::Symbol kDirectoryLine = "Directory";

constexpr int kErrNameTooLong = 3020;
constexpr int kErrFileExists = 3021;

bool define_edline(const tk::Symbol& name, int col, int row, int width, std::string_view border_chars,
                   std::string_view title, const tk::Symbol& colour_set);
// The start-up's three: Create, copy_file and Directory.
bool define_edlines();

// Opens the edit line on an empty text; an edit line already open comes
// to the front as it is.
bool run_edline_action(const tk::Symbol& name);
// The catalog the copy_file line copies.
void set_copy_source(const std::string& catalog);

std::optional<tk::Symbol> current_edline_name();
// The key handler of s_edline.
bool edline_key(const tk::Symbol& name, int code);

void reset_edit_lines();

}  // namespace kit
