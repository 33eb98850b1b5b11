// Quit: the colours and the box states saved in "ZUVO.CFG", the catalog
// closed, the directory and the screen given back, exit code 0.
#pragma once

namespace kit {

// Saves what it can and always ends the program: a step that meets an
// error is reported on stderr once the terminal is restored.
[[noreturn]] void quit_kit();

// The settings Quit adds to the store before it writes it.
void record_quit_settings();

}  // namespace kit
