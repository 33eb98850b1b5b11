// The catalog program's entry and start-up.
#pragma once

#include <optional>
#include <string>

namespace cp {

// Everything before the first key. Gives what failed, with the error's
// text and the file's name, when a step without an alternative failed.
std::optional<std::string> catalog_main();

// Gives the toolkit the catalog program's hooks.
void install_catalog_hooks();
// The number of the error the dialog was asked to show last.
std::optional<int> last_reported_error();

// The entry: key-help line and cursor off, start-up, credits banner, then
// the event loop, which never ends by itself. A failed start-up restores the
// terminal, prints what failed on stderr and exits non-zero.
[[noreturn]] void run_catalog_program();

}  // namespace cp
