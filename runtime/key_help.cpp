/*
 * Paints one row of text through a callback in the screen's underlay list. The setters only change
 * shared state that draw reads on each call, so a new text or a switch to off takes effect the
 * next time draw runs.
 */
#include "runtime/key_help.h"

#include "runtime/screen.h"
#include "runtime/system.h"

namespace rt {
namespace {

constexpr std::uint8_t kKeyHelpAttr = 0x70;
const char* const kDefaultText = " F1:Help  Esc:Back  Enter:Choose  \x18\x19\x1B\x1A:Move  F10:Accept";

struct KeyHelp {
    bool on = false;
    bool hooked = false;  // the underlay is registered
    std::string text = kDefaultText;
};

KeyHelp& key_help() {
    static KeyHelp k;
    return k;
}

void draw(ScreenImage& image) {
    const KeyHelp& k = key_help();
    if (!k.on) return;
    auto& row = image.cells[kKeyHelpRow];
    for (int c = 0; c < kScreenCols; ++c) {
        auto i = static_cast<std::size_t>(c);
        // Blanks fill the row after a short text, and a long one is cut at kScreenCols.
        auto ch = i < k.text.size() ? static_cast<std::uint8_t>(k.text[i]) : std::uint8_t{' '};
        row[i] = Cell{ch, kKeyHelpAttr};
    }
}

}  // namespace

void set_key_help(bool on) {
    KeyHelp& k = key_help();
    k.on = on;
    if (on && !k.hooked) {
        screen_underlays().push_back(draw);
        k.hooked = true;
    }
}

bool key_help_shown() { return key_help().on; }

void set_key_help_text(std::string text) { key_help().text = std::move(text); }

const std::string& key_help_text() { return key_help().text; }

void reset_key_help() { key_help() = KeyHelp{}; }

}  // namespace rt
