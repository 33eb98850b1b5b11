/*
 * Ties the program to one back end: keys come in through it, the composed screen goes out through
 * it, and run_program opens and closes it around the entry. All of this hangs on a single State
 * object, which install_backend sets afresh. A blocking read draws the screen before it waits, and
 * run_program turns what the entry throws into an exit code and a line on stderr.
 */
#include "runtime/system.h"

#include <csignal>
#include <cstdio>
#include <deque>
#include <exception>
#include <string>

#include "runtime/cp437.h"
#include "runtime/editor.h"
#include "runtime/error.h"
#include "runtime/headless.h"
#include "runtime/key_help.h"
#include "runtime/terminal.h"
#include "runtime/windows.h"

namespace rt {
namespace {

struct State {
    std::unique_ptr<Backend> backend;
    KeyBindings bindings = KeyBindings::wordstar();
    KeyTranslator translator;
    // Holds at most one token: key_waiting puts it there to find out whether a key has come, and
    // the next read takes it before asking the back end again.
    std::deque<KeyToken> ahead;
    bool cursor = true;
    bool cursor_held = false;
    std::vector<ScreenOverlay> overlays;
    std::vector<ScreenOverlay> underlays;
};

State& state() {
    static State s;
    return s;
}

// Falls back to a headless back end, so drawing and key calls also work before one is installed
// and after run_program has dropped its own.
Backend& backend() {
    State& s = state();
    if (!s.backend) s.backend = std::make_unique<HeadlessBackend>();
    return *s.backend;
}

std::optional<KeyToken> next_token(bool block) {
    State& s = state();
    if (!s.ahead.empty()) {
        KeyToken t = s.ahead.front();
        s.ahead.pop_front();
        return t;
    }
    return backend().next_key(block);
}

// One message, one line of stderr, in the terminal's characters.
void put_error_line(std::string_view text) { std::fprintf(stderr, "%s\n", terminal_line(text).c_str()); }

}  // namespace

void install_backend(std::unique_ptr<Backend> b) {
    State& s = state();
    if (s.backend) s.backend->shutdown();
    s.backend = std::move(b);
    s.bindings = KeyBindings::wordstar();
    s.translator.reset();
    s.ahead.clear();
    s.cursor = true;
    s.cursor_held = false;
    s.overlays.clear();
    s.underlays.clear();
    reset_windows();
    close_all_edits();
    reset_key_help();
}

// May be null, as this makes no fallback.
Backend* current_backend() { return state().backend.get(); }

void flush_screen() { backend().present(screen_image()); }

int read_key() {
    State& s = state();
    for (;;) {
        // Drawn just before the read may block, so the user sees the current screen while the
        // program waits.
        if (s.ahead.empty()) flush_screen();
        auto t = next_token(true);
        if (!t) continue;
        if (*t >= kRawCodeBase) {
            // A raw code drops whatever the translator has gathered: kRawCodeBase + 27 comes out
            // as 27.
            s.translator.reset();
            return *t - kRawCodeBase;
        }
        if (auto code = s.translator.feed(*t, s.bindings)) return *code;
    }
}

KeyToken read_plain_key() {
    State& s = state();
    s.translator.reset();
    for (;;) {
        if (s.ahead.empty()) flush_screen();
        if (auto t = next_token(true)) return *t;
    }
}

bool key_waiting() {
    State& s = state();
    if (!s.ahead.empty()) return true;
    if (auto t = backend().next_key(false)) {
        s.ahead.push_back(*t);
        return true;
    }
    return false;
}

void discard_pending_keys() {
    State& s = state();
    s.ahead.clear();
    s.translator.reset();
    while (backend().next_key(false)) {
    }
}

KeyBindings& key_bindings() { return state().bindings; }

void show_cursor(bool visible) { state().cursor = visible; }
bool cursor_shown() { return state().cursor; }
void hold_cursor_hidden(bool held) { state().cursor_held = held; }
bool cursor_held_hidden() { return state().cursor_held; }

std::vector<ScreenOverlay>& screen_overlays() { return state().overlays; }
std::vector<ScreenOverlay>& screen_underlays() { return state().underlays; }

int run_program(const std::function<void()>& entry) {
    // A file size limit makes a write fail (1112, as a full disk does)
    // instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string problem;
    auto term = open_terminal(problem);
    if (!term) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    install_backend(std::move(term));
    int code = 0;
    std::string message;
    try {
        entry();
    } catch (const ProgramExit& e) {
        code = e.code;
    } catch (const RtError& e) {
        // Dropping the keys reads from the back end and may itself throw; swallowing that keeps
        // the first error's message and code.
        try {
            discard_pending_keys();
        } catch (...) {
        }
        message = "Run-time error " + std::to_string(e.code());
        code = exit_code_for_error(e.code());
    } catch (const StartupFailure& f) {
        message = f.text;
        // A failed start-up must not end with 0, which would read as success.
        code = f.code == 0 ? 1 : f.code;
    } catch (const std::exception& e) {
        message = std::string("Internal error: ") + e.what();
        code = 1;
    }
    State& s = state();
    // The terminal is put back before anything is printed, since its shutdown clears the screen
    // and would wipe the message. The entry may have installed another back end, so the current
    // one is looked up.
    if (s.backend) s.backend->shutdown();
    s.backend.reset();
    if (!message.empty()) put_error_line(message);
    for (const auto& line : take_exit_messages()) put_error_line(line);
    return code;
}

}  // namespace rt
