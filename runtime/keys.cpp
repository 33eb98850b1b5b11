#include "runtime/keys.h"

#include <cctype>
#include <cstdlib>

#include "runtime/cp437.h"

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
        }
        if (n >= 1 && n <= 24) return phys::F(n);
    }
    return std::nullopt;
}

KeyToken modifier_bits(int xterm_modifier) {
    // xterm: 1 + (shift 1, alt 2, ctrl 4)
    int m = xterm_modifier - 1;
    KeyToken bits = 0;
    if (m & 1) bits |= phys::ShiftMod;
    if (m & 2) bits |= phys::AltMod;
    if (m & 4) bits |= phys::CtrlMod;
    return bits;
}

std::optional<KeyToken> tilde_key(int n) {
    switch (n) {
        case 1: case 7: return phys::Home;
        case 2: return phys::Ins;
        case 3: return phys::Del;
        case 4: case 8: return phys::End;
        case 5: return phys::PgUp;
        case 6: return phys::PgDn;
        case 11: case 12: case 13: case 14: case 15: return phys::F(n - 10);
        case 17: case 18: case 19: case 20: case 21: return phys::F(n - 11);
        case 23: case 24: case 25: case 26: return phys::F(n - 12);
        case 28: case 29: return phys::F(n - 13);
        case 31: case 32: case 33: case 34: return phys::F(n - 14);
        default: return std::nullopt;
    }
}

std::optional<KeyToken> letter_key(char c) {
    switch (c) {
        case 'A': return phys::Up;
        case 'B': return phys::Down;
        case 'C': return phys::Right;
        case 'D': return phys::Left;
        case 'H': return phys::Home;
        case 'F': return phys::End;
        case 'P': return phys::F(1);
        case 'Q': return phys::F(2);
        case 'R': return phys::F(3);
        case 'S': return phys::F(4);
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<KeyToken> key_token_from_name(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    if (name.size() == 2 && name[0] == '^') {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[1])));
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
        if (end && *end == 0 && v >= 0 && v <= 255) return static_cast<KeyToken>(v);
        return std::nullopt;
    }
    KeyToken mods = 0;
    std::string_view rest = name;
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
    KeyToken base = token & ~(phys::ShiftMod | phys::CtrlMod | phys::AltMod);
    for (const auto& n : kNamed)
        if (n.token == base) return prefix + n.name;
    if (base > phys::FKeyBase && base <= phys::F(24))
        return prefix + "F" + std::to_string(base - phys::FKeyBase);
    return "?";
}

// ---------------------------------------------------------------- decoder

void KeyDecoder::feed(std::uint8_t byte) {
    buffer_ += static_cast<char>(byte);
    decode(false);
}

void KeyDecoder::end_of_burst() { decode(true); }

std::optional<KeyToken> KeyDecoder::take() {
    if (ready_.empty()) return std::nullopt;
    KeyToken t = ready_.front();
    ready_.pop_front();
    return t;
}

void KeyDecoder::decode(bool final_flush) {
    while (!buffer_.empty()) {
        auto b0 = static_cast<unsigned char>(buffer_[0]);
        if (b0 == 0x1B) {
            if (buffer_.size() == 1) {
                if (!final_flush) return;
                ready_.push_back(0x1B);
                buffer_.erase(0, 1);
                continue;
            }
            char intro = buffer_[1];
            if (intro != '[' && intro != 'O') {
                // Esc followed by an ordinary key: Esc, then that key.
                ready_.push_back(0x1B);
                buffer_.erase(0, 1);
                continue;
            }
            // Find the final byte of the sequence.
            std::size_t i = 2;
            if (intro == '[' && i < buffer_.size() && buffer_[i] == '[') {
                // Linux console F1..F5: ESC [ [ A..E
                if (buffer_.size() < 4) {
                    if (!final_flush) return;
                    ready_.push_back(0x1B);
                    buffer_.erase(0, 1);
                    continue;
                }
                char c = buffer_[3];
                if (c >= 'A' && c <= 'E') ready_.push_back(phys::F(c - 'A' + 1));
                buffer_.erase(0, 4);
                continue;
            }
            while (i < buffer_.size()) {
                auto c = static_cast<unsigned char>(buffer_[i]);
                if (c >= 0x40 && c <= 0x7E) break;
                if (!((c >= '0' && c <= '9') || c == ';')) break;
                ++i;
            }
            if (i >= buffer_.size()) {
                if (!final_flush) return;
                ready_.push_back(0x1B);
                buffer_.erase(0, 1);
                continue;
            }
            auto fin = static_cast<unsigned char>(buffer_[i]);
            if (!(fin >= 0x40 && fin <= 0x7E)) {
                // Not a sequence we know: Esc, then the bytes as typed.
                ready_.push_back(0x1B);
                buffer_.erase(0, 1);
                continue;
            }
            std::string params = buffer_.substr(2, i - 2);
            buffer_.erase(0, i + 1);
            std::vector<int> nums;
            {
                int cur = -1;
                for (char c : params) {
                    if (c == ';') {
                        nums.push_back(cur < 0 ? 1 : cur);
                        cur = -1;
                    } else {
                        cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
                    }
                }
                if (cur >= 0 || !params.empty()) nums.push_back(cur < 0 ? 1 : cur);
            }
            KeyToken mods = 0;
            std::optional<KeyToken> k;
            if (fin == '~') {
                if (!nums.empty()) k = tilde_key(nums[0]);
                if (nums.size() >= 2) mods = modifier_bits(nums[1]);
            } else {
                k = letter_key(static_cast<char>(fin));
                if (nums.size() >= 2) mods = modifier_bits(nums[1]);
                else if (intro == 'O' && nums.size() == 1 && nums[0] > 1) mods = modifier_bits(nums[0]);
            }
            if (k) ready_.push_back(*k | mods);
            continue;
        }
        if (b0 == 0x7F) {
            ready_.push_back(phys::Backspace);
            buffer_.erase(0, 1);
            continue;
        }
        if (b0 == 0x0A) {
            // A line feed (Ctrl-J, or a line end in pasted text) is Enter.
            ready_.push_back(0x0D);
            buffer_.erase(0, 1);
            continue;
        }
        if (b0 < 0x80) {
            ready_.push_back(b0);
            buffer_.erase(0, 1);
            continue;
        }
        // UTF-8: wait for the whole character.
        std::size_t len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 1;
        if (len == 1) {
            buffer_.erase(0, 1);
            continue;
        }
        if (buffer_.size() < len) {
            if (!final_flush) return;
            buffer_.clear();
            return;
        }
        std::string cp = utf8_to_cp437(buffer_.substr(0, len));
        buffer_.erase(0, len);
        if (!cp.empty()) ready_.push_back(static_cast<unsigned char>(cp[0]));
    }
}

// --------------------------------------------------------------- bindings

KeyToken KeyBindings::normalise_second(KeyToken t) {
    if (t >= 'a' && t <= 'z') return t - 'a' + 1;
    if (t >= 'A' && t <= 'Z') return t - 'A' + 1;
    return t;
}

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
        prefix_.reset();
        if (auto code = bindings.pair(first, token)) return code;
        // An unbound pair: the prefix is dropped, the key counts alone.
    }
    if (bindings.is_prefix(token)) {
        prefix_ = token;
        return std::nullopt;
    }
    if (auto code = bindings.single(token)) return code;
    if (token < 0x100) return token;
    return std::nullopt;
}

}  // namespace rt
