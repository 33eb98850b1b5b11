// Key codes, key names and key bindings; the physical keys and their
// decoder are in key_decoder.h.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/key_decoder.h"

namespace rt {

// The editor's 16-bit command codes. A plain character is its own code.
namespace key {
constexpr int Tab = 0x09;
constexpr int Enter = 0x0D;
constexpr int Esc = 0x1B;
constexpr int Up = 0x105;
constexpr int Down = 0x106;
constexpr int Left = 0x107;
constexpr int Right = 0x108;
constexpr int WordLeft = 0x109;
constexpr int WordRight = 0x10A;
constexpr int Home = 0x10B;
constexpr int End = 0x10C;
constexpr int InsertToggle = 0x10D;
constexpr int DeleteLine = 0x10E;
constexpr int DeleteWord = 0x10F;
constexpr int DeleteToLineEnd = 0x110;
constexpr int PgUp = 0x111;
constexpr int PgDn = 0x112;
constexpr int CtrlPgUp = 0x113;
constexpr int CtrlPgDn = 0x114;
constexpr int IndentToggle = 0x115;
constexpr int CtrlF2 = 0x116;
constexpr int TextModeToggle = 0x117;
constexpr int Backspace = 0x11B;
constexpr int Del = 0x11C;
constexpr int CtrlF3 = 0x121;
constexpr int CtrlKCtrlM = 0x129;
constexpr int F3 = 0x13E;
constexpr int F2 = 0x141;
constexpr int F1 = 0x150;
constexpr int ShiftF1 = 0x151;
constexpr int F10 = 0x155;
}  // namespace key

constexpr KeyToken ctrl_key(char letter) { return (letter & 0x1F); }

// Names used by keyboard layout files and tests: "Up", "F10", "Shift-F1",
// "Ctrl-PgUp", "^K", "Enter", "Esc", "Tab", "Space", or one character.
std::optional<KeyToken> key_token_from_name(std::string_view name);
std::string key_token_name(KeyToken token);

// Which keys give which codes. A sequence is one key or two keys
// (WordStar's Ctrl-K Ctrl-D); the second key of a pair is matched
// ignoring case and the Ctrl modifier (Ctrl-K D equals Ctrl-K Ctrl-D).
class KeyBindings {
public:
    static KeyBindings wordstar();
    void bind(const std::vector<KeyToken>& sequence, int code);
    void clear() { single_.clear(); pairs_.clear(); prefixes_.clear(); }
    bool is_prefix(KeyToken first) const { return prefixes_.count(first) > 0; }
    std::optional<int> single(KeyToken token) const;
    std::optional<int> pair(KeyToken first, KeyToken second) const;
    // All bindings, for listing them.
    std::vector<std::pair<std::vector<KeyToken>, int>> all() const;

private:
    static KeyToken normalise_second(KeyToken t);
    std::map<KeyToken, int> single_;
    std::map<std::pair<KeyToken, KeyToken>, int> pairs_;
    std::map<KeyToken, int> prefixes_;
};

// Applies bindings to a stream of physical keys.
class KeyTranslator {
public:
    // Gives the code a key completes, or nothing (a prefix, or a key
    // with no code).
    std::optional<int> feed(KeyToken token, const KeyBindings& bindings);
    bool in_sequence() const { return prefix_.has_value(); }
    void reset() { prefix_.reset(); }

private:
    std::optional<KeyToken> prefix_;
};

}  // namespace rt
