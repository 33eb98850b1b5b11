// The kit's start-up and its event loop.
#pragma once

#include <optional>
#include <string>

namespace kit {

// Everything before the first key: start state, the kit's directory,
// settings and colours, banner, menu object, help database, menu tree and
// screens, the boxes' saved items. Gives the reason when a step failed.
std::optional<std::string> kit_main();

// Gives every box the item saved for it; for the Keyboard box the layout
// is loaded again. Every saved state leaves the store.
void restore_menu_states();

// The program: start-up, then the event loop, which never ends by itself.
// A start-up that fails ends the program with its reason on stderr.
[[noreturn]] void kit_entry();

// One key read (blocking), then handed to the newest on-screen object.
void event_pass();

}  // namespace kit
