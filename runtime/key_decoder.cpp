#include "runtime/key_decoder.h"

#include <climits>
#include <string_view>
#include <vector>

#include "runtime/cp437.h"

namespace rt {
namespace {

constexpr unsigned char kEsc = 0x1B;

// What the bytes at the front of the buffer make: how many bytes they take
// and the key they give, if any.
struct Decoded {
    std::size_t length = 0;
    std::optional<KeyToken> key;
};

// An Esc that starts no sequence we know: Esc, then the bytes after it as
// typed.
constexpr Decoded kLoneEsc{1, kEsc};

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

bool is_final_byte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool is_parameter_byte(unsigned char c) { return (c >= '0' && c <= '9') || c == ';'; }

// The numbers of "n;m": an empty one counts as 1. Nothing when a number
// does not fit in an int.
std::optional<std::vector<int>> parameters(std::string_view text) {
    std::vector<int> nums;
    int cur = -1;
    for (char c : text) {
        if (c == ';') {
            nums.push_back(cur < 0 ? 1 : cur);
            cur = -1;
            continue;
        }
        const int digit = c - '0';
        if (cur > (INT_MAX - digit) / 10) return std::nullopt;
        cur = (cur < 0 ? 0 : cur * 10) + digit;
    }
    if (cur >= 0 || !text.empty()) nums.push_back(cur < 0 ? 1 : cur);
    return nums;
}

// The key of a whole sequence: Esc, the introducer, the parameters, the
// final byte.
std::optional<KeyToken> sequence_key(char intro, std::string_view params, unsigned char fin) {
    auto nums = parameters(params);
    if (!nums) return std::nullopt;  // a number too large: no key
    KeyToken mods = 0;
    std::optional<KeyToken> k;
    if (fin == '~') {
        if (!nums->empty()) k = tilde_key((*nums)[0]);
        if (nums->size() >= 2) mods = modifier_bits((*nums)[1]);
    } else {
        k = letter_key(static_cast<char>(fin));
        if (nums->size() >= 2)
            mods = modifier_bits((*nums)[1]);
        else if (intro == 'O' && nums->size() == 1 && (*nums)[0] > 1)
            mods = modifier_bits((*nums)[0]);
    }
    if (!k) return std::nullopt;
    return *k | mods;
}

// Linux console F1..F5: Esc [ [ A..E.
std::optional<Decoded> linux_function_key(std::string_view b) {
    if (b.size() < 4) return std::nullopt;
    const char c = b[3];
    if (c >= 'A' && c <= 'E') return Decoded{4, phys::F(c - 'A' + 1)};
    return Decoded{4, std::nullopt};
}

// Esc [ or Esc O, parameters, a final byte.
std::optional<Decoded> control_sequence(std::string_view b) {
    std::size_t i = 2;
    while (i < b.size() && is_parameter_byte(static_cast<unsigned char>(b[i]))) ++i;
    if (i >= b.size()) return std::nullopt;
    const auto fin = static_cast<unsigned char>(b[i]);
    if (!is_final_byte(fin)) return kLoneEsc;
    return Decoded{i + 1, sequence_key(b[1], b.substr(2, i - 2), fin)};
}

std::optional<Decoded> escape(std::string_view b) {
    if (b.size() == 1) return std::nullopt;
    const char intro = b[1];
    if (intro != '[' && intro != 'O') return kLoneEsc;  // Esc followed by an ordinary key
    if (intro == '[' && b.size() > 2 && b[2] == '[') return linux_function_key(b);
    return control_sequence(b);
}

// A UTF-8 character as its CP437 byte; one without such a byte gives no key,
// nor does a byte that starts no character.
std::optional<Decoded> utf8_character(std::string_view b) {
    const auto b0 = static_cast<unsigned char>(b[0]);
    const std::size_t len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 1;
    if (len == 1) return Decoded{1, std::nullopt};
    if (b.size() < len) return std::nullopt;
    const std::string cp = utf8_to_cp437(std::string(b.substr(0, len)));
    if (cp.empty()) return Decoded{len, std::nullopt};
    return Decoded{len, static_cast<unsigned char>(cp[0])};
}

// What the front of the buffer gives; nothing while it may still be the
// start of a longer sequence.
std::optional<Decoded> decode_front(std::string_view b) {
    const auto b0 = static_cast<unsigned char>(b[0]);
    if (b0 == kEsc) return escape(b);
    if (b0 == 0x7F) return Decoded{1, phys::Backspace};
    if (b0 == 0x0A) return Decoded{1, 0x0D};  // a line feed (Ctrl-J, or a line end in pasted text) is Enter
    if (b0 < 0x80) return Decoded{1, b0};
    return utf8_character(b);
}

// The input paused in the middle of a sequence: an Esc is the Esc key, an
// unfinished character is dropped.
Decoded cut_short(std::string_view b) {
    if (static_cast<unsigned char>(b[0]) == kEsc) return kLoneEsc;
    return Decoded{b.size(), std::nullopt};
}

}  // namespace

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
        auto front = decode_front(buffer_);
        if (!front) {
            if (!final_flush) return;
            front = cut_short(buffer_);
        }
        if (front->key) ready_.push_back(*front->key);
        buffer_.erase(0, front->length);
    }
}

}  // namespace rt
