// Physical keys and the decoder that turns a terminal's bytes into them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace rt {

// A physical key: 0..255 is a byte as typed (a CP437 character or a control
// character), values from kNamedKeyBase up are keys without a character.
using KeyToken = int;
constexpr KeyToken kNamedKeyBase = 0x1000;

namespace phys {
constexpr KeyToken Up = kNamedKeyBase + 1;
constexpr KeyToken Down = kNamedKeyBase + 2;
constexpr KeyToken Left = kNamedKeyBase + 3;
constexpr KeyToken Right = kNamedKeyBase + 4;
constexpr KeyToken Home = kNamedKeyBase + 5;
constexpr KeyToken End = kNamedKeyBase + 6;
constexpr KeyToken PgUp = kNamedKeyBase + 7;
constexpr KeyToken PgDn = kNamedKeyBase + 8;
constexpr KeyToken Ins = kNamedKeyBase + 9;
constexpr KeyToken Del = kNamedKeyBase + 10;
constexpr KeyToken Backspace = kNamedKeyBase + 11;  // 0x7F, or 0x08 sent as such
// Function keys F1..F24: FKeyBase + n.
constexpr KeyToken FKeyBase = kNamedKeyBase + 0x20;
constexpr KeyToken F(int n) { return FKeyBase + n; }
// Modifiers added to a named key.
constexpr KeyToken ShiftMod = 0x100;
constexpr KeyToken CtrlMod = 0x200;
constexpr KeyToken AltMod = 0x400;
}  // namespace phys

// Turns the bytes a terminal sends into physical keys. Esc that is not
// followed by more bytes before the caller's timeout is the Esc key.
class KeyDecoder {
public:
    void feed(std::uint8_t byte);
    // The input paused: whatever is pending is taken as typed.
    void end_of_burst();
    bool pending() const { return !buffer_.empty(); }
    std::optional<KeyToken> take();

private:
    void decode(bool final_flush);
    std::string buffer_;
    std::deque<KeyToken> ready_;
};

}  // namespace rt
