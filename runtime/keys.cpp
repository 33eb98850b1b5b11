/*
 * Turns key names into tokens and back, and a stream of tokens into the codes a program acts on.
 * KeyBindings keeps one table for lone keys and one for two-key sequences; KeyTranslator looks
 * tokens up there and remembers at most one first key between calls. The two name functions share
 * their spellings, so a change to one needs the same change in the other.
 */
#include "runtime/keys.h"

#include <cctype>
#include <cstdlib>


namespace rt {
namespace {

struct Named {
    const char* name;
    KeyToken token;
};

constexpr Named kNamed[] = {
    {"Up", phys::Up},       {"Down", phys::Down}, {"Left", phys::Left},
    {"Right", phys::Right}, {"Home", phys::Home}, {"End", phys::End},
    {"PgUp", phys::PgUp},   {"PgDn", phys::PgDn}, {"Ins", phys::Ins},
    {"Del", phys::Del},     {"Backspace", phys::Backspace},
};

// Ignores letter case. The casts matter: tolower is undefined for a negative char, which a byte
// above 0x7F can be.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<KeyToken> named_base(std::string_view name) {
    for (const auto& n : kNamed)
        if (iequals(name, n.name)) return n.token;
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
            n = n * 10 + (name[i] - '0');
            if (n > 24) return std::nullopt;  // no such key, and no overflow
        }
        if (n >= 1 && n <= 24) return phys::F(n);
    }
    return std::nullopt;
}

}  // namespace

std::optional<KeyToken> key_token_from_name(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Comes before the longer forms, so a lone "^" or "5" is that character; the cast keeps bytes
    // above 0x7F at 128..255.
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    if (name.size() == 2 && name[0] == '^') {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[1])));
        // "^a" is raised to 'A' (0x41), and 0x41 & 0x1F gives 1; "^[" gives 0x1B. "^1" lies
        // outside the range and is refused.
        if (c >= '@' && c <= '_') return c & 0x1F;
        return std::nullopt;
    }
    if (iequals(name, "Enter")) return 0x0D;
    if (iequals(name, "Esc")) return 0x1B;
    if (iequals(name, "Tab")) return 0x09;
    if (iequals(name, "Space")) return 0x20;
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        char* end = nullptr;
        std::string s(name);
        long v = std::strtol(s.c_str(), &end, 16);
        // The end test refuses trailing characters: "0x1B" gives 27, but "0x1G" stops at the G and
        // gives nothing, as does "0x100".
        if (end && *end == 0 && v >= 0 && v <= 255) return static_cast<KeyToken>(v);
        return std::nullopt;
    }
    KeyToken mods = 0;
    std::string_view rest = name;
    // Takes modifiers in any order; the size tests leave at least one character for the key.
    // "Ctrl-Shift-F1" gives 0x1021 | 0x300 = 0x1321. Only named keys can follow, so "Ctrl-A" gives
    // nothing; that key is written "^A".
    for (;;) {
        if (rest.size() > 6 && iequals(rest.substr(0, 6), "Shift-")) {
            mods |= phys::ShiftMod;
            rest.remove_prefix(6);
        } else if (rest.size() > 5 && iequals(rest.substr(0, 5), "Ctrl-")) {
            mods |= phys::CtrlMod;
            rest.remove_prefix(5);
        } else if (rest.size() > 4 && iequals(rest.substr(0, 4), "Alt-")) {
            mods |= phys::AltMod;
            rest.remove_prefix(4);
        } else {
            break;
        }
    }
    auto base = named_base(rest);
    if (!base) return std::nullopt;
    return *base | mods;
}

std::string key_token_name(KeyToken token) {
    if (token < 0x100) {
        switch (token) {
            case 0x0D: return "Enter";
            case 0x1B: return "Esc";
            case 0x09: return "Tab";
            case 0x20: return "Space";
            default: break;
        }
        if (token < 0x20) return std::string("^") + static_cast<char>('@' + token);
        return std::string(1, static_cast<char>(token));
    }
    std::string prefix;
    if (token & phys::ShiftMod) prefix += "Shift-";
    if (token & phys::CtrlMod) prefix += "Ctrl-";
    if (token & phys::AltMod) prefix += "Alt-";
    // Clearing the modifiers leaves the bare key for the lookups below, since no named key uses
    // those three bits itself.
    KeyToken base = token & ~(phys::ShiftMod | phys::CtrlMod | phys::AltMod);
    for (const auto& n : kNamed)
        if (n.token == base) return prefix + n.name;
    if (base > phys::FKeyBase && base <= phys::F(24))
        return prefix + "F" + std::to_string(base - phys::FKeyBase);
    return "?";
}

// Makes the second key of a pair the same whether typed as d, D or Ctrl-D: all become 4. bind and
// pair must both call it, or stored pairs would not be found.
KeyToken KeyBindings::normalise_second(KeyToken t) {
    if (t >= 'a' && t <= 'z') return t - 'a' + 1;
    if (t >= 'A' && t <= 'Z') return t - 'A' + 1;
    return t;
}

// A later binding of the same sequence replaces the earlier code; a sequence of any other length
// than one or two is ignored.
void KeyBindings::bind(const std::vector<KeyToken>& sequence, int code) {
    if (sequence.size() == 1) {
        single_[sequence[0]] = code;
    } else if (sequence.size() == 2) {
        pairs_[{sequence[0], normalise_second(sequence[1])}] = code;
        ++prefixes_[sequence[0]];
    }
}

std::optional<int> KeyBindings::single(KeyToken token) const {
    auto it = single_.find(token);
    if (it == single_.end()) return std::nullopt;
    return it->second;
}

std::optional<int> KeyBindings::pair(KeyToken first, KeyToken second) const {
    auto it = pairs_.find({first, normalise_second(second)});
    if (it == pairs_.end()) return std::nullopt;
    return it->second;
}

// Lone keys come first, then pairs, whose second key is in its normalised form: a pair bound with
// 'd' comes back with 4.
std::vector<std::pair<std::vector<KeyToken>, int>> KeyBindings::all() const {
    std::vector<std::pair<std::vector<KeyToken>, int>> out;
    for (const auto& [k, v] : single_) out.push_back({{k}, v});
    for (const auto& [k, v] : pairs_) out.push_back({{k.first, k.second}, v});
    return out;
}

KeyBindings KeyBindings::wordstar() {
    KeyBindings b;
    auto one = [&](KeyToken t, int code) { b.bind({t}, code); };
    auto two = [&](char a, char c, int code) { b.bind({ctrl_key(a), ctrl_key(c)}, code); };
    one(phys::Up, key::Up);
    one(phys::Down, key::Down);
    one(phys::Left, key::Left);
    one(phys::Right, key::Right);
    one(phys::Home, key::Home);
    one(phys::End, key::End);
    one(phys::PgUp, key::PgUp);
    one(phys::PgDn, key::PgDn);
    one(phys::PgUp | phys::CtrlMod, key::CtrlPgUp);
    one(phys::PgDn | phys::CtrlMod, key::CtrlPgDn);
    one(phys::Left | phys::CtrlMod, key::WordLeft);
    one(phys::Right | phys::CtrlMod, key::WordRight);
    one(phys::Ins, key::InsertToggle);
    one(phys::Del, key::Del);
    one(phys::Backspace, key::Backspace);
    one(phys::F(1), key::F1);
    one(phys::F(1) | phys::ShiftMod, key::ShiftF1);
    // The decoder gives F13 for Esc [ 25 ~, so that key acts as Shift-F1 too.
    one(phys::F(13), key::ShiftF1);
    one(phys::F(2), key::F2);
    one(phys::F(2) | phys::CtrlMod, key::CtrlF2);
    one(phys::F(3), key::F3);
    one(phys::F(3) | phys::CtrlMod, key::CtrlF3);
    one(phys::F(10), key::F10);
    one(ctrl_key('E'), key::Up);
    one(ctrl_key('X'), key::Down);
    one(ctrl_key('S'), key::Left);
    one(ctrl_key('D'), key::Right);
    one(ctrl_key('R'), key::PgUp);
    one(ctrl_key('C'), key::PgDn);
    one(ctrl_key('A'), key::WordLeft);
    one(ctrl_key('F'), key::WordRight);
    // The decoder turns 0x7F into phys::Backspace but passes 0x08 on as a plain byte, so that byte
    // needs its own binding.
    one(ctrl_key('H'), key::Backspace);
    one(ctrl_key('G'), key::Del);
    one(ctrl_key('V'), key::InsertToggle);
    one(ctrl_key('Y'), key::DeleteLine);
    one(ctrl_key('T'), key::DeleteWord);
    two('K', 'D', key::F10);
    two('K', 'S', key::F2);
    two('K', 'M', key::CtrlKCtrlM);
    two('Q', 'S', key::Home);
    two('Q', 'D', key::End);
    two('Q', 'R', key::CtrlPgUp);
    two('Q', 'C', key::CtrlPgDn);
    two('Q', 'Y', key::DeleteToLineEnd);
    two('O', 'I', key::IndentToggle);
    two('O', 'W', key::TextModeToggle);
    return b;
}

std::optional<int> KeyTranslator::feed(KeyToken token, const KeyBindings& bindings) {
    if (prefix_) {
        KeyToken first = *prefix_;
        // Cleared before the lookup, so a prefix lasts for one more key whether or not the pair is
        // bound. After an unbound pair the second key runs through the tests below and may itself
        // become a new prefix.
        prefix_.reset();
        if (auto code = bindings.pair(first, token)) return code;
        // An unbound pair: the prefix is dropped, the key counts alone.
    }
    // Tested before the lone bindings, so a key that starts a pair is held back even if it also
    // has a code of its own.
    if (bindings.is_prefix(token)) {
        prefix_ = token;
        return std::nullopt;
    }
    if (auto code = bindings.single(token)) return code;
    // An unbound byte is its own code, so ordinary typing needs no bindings. An unbound named key
    // gives nothing, the same result as a prefix that waits for its second key.
    if (token < 0x100) return token;
    return std::nullopt;
}

}  // namespace rt
