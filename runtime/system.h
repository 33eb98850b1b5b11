// The running program: its back end, key reading, cursor and exit paths.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "runtime/keys.h"
#include "runtime/screen.h"

namespace rt {

// Takes over the back end; resets the screen, the key bindings and the
// cursor. The previous back end, if any, is shut down.
void install_backend(std::unique_ptr<Backend> backend);
Backend* current_backend();

// Draws the screen on the back end now.
void flush_screen();

// Reads one key through the key translation, blocking until one arrives.
int read_key();
// Reads one key as typed, without the key translation: a key that sends
// several bytes (an arrow, a function key) is taken whole.
KeyToken read_plain_key();
// Whether a key is waiting to be read.
bool key_waiting();
// Drops keys that were typed ahead.
void discard_pending_keys();

// The bindings read_key translates with (a layout file replaces them).
KeyBindings& key_bindings();

void show_cursor(bool visible);
bool cursor_shown();
// While the cursor is held hidden no cursor shows, whatever show_cursor
// says; the last show_cursor applies again once the hold ends.
void hold_cursor_hidden(bool held);
bool cursor_held_hidden();

// Functions that draw over the composed screen, last one on top.
using ScreenOverlay = std::function<void(ScreenImage&)>;
std::vector<ScreenOverlay>& screen_overlays();
// Functions that draw on the screen beneath every window.
std::vector<ScreenOverlay>& screen_underlays();

// A token value that reaches read_key as this code, without translation.
constexpr KeyToken kRawCodeBase = 0x100000;
constexpr KeyToken raw_code(int code) { return kRawCodeBase + code; }

// Runs a program on the terminal: the entry runs once; the program ends
// through exit_program, an untrapped error or a failed start-up, and the
// terminal is restored on every way out. Gives the exit code.
int run_program(const std::function<void()>& entry);

}  // namespace rt
