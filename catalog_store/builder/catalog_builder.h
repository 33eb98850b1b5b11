// The catalog builder: turns the open catalog into a runnable catalog, the
// data file <name>.DAT and a byte-for-byte copy of the catalog program
// "ZUVO.PRG" as <name>.EXE beside it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace cs {

// "drive A:" and "drive B:" give "A:\" and "B:\"; any other target is a
// directory and gives the target followed by "\".
std::string target_prefix(std::string_view target);

// Builds into the target while the please-wait window is shown. A missing
// or blank Title, News, Letter Head or Payment stops the build (3024 to
// 3027), as does a Tax or Shipping script that does not compile (3028,
// 3029). The two files are written as <name>.DA$ and <name>.EX$ and take
// the places of <name>.DAT and <name>.EXE only when both are complete: a
// build that fails or is stopped leaves the files of the last build as they
// were. Every error is reported; the data file is always closed. Fails
// silently when no catalog is open.
bool make_catalog(std::string_view target);

// For tests: called as each step of a build is done ("data file made",
// "category copied", "data file written", "program copied", "data file in
// place"), so that a test can end the process at that point.
void set_build_step_hook(std::function<void(std::string_view step)> hook);

}  // namespace cs
