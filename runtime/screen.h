// The virtual 80x25 text screen and the back ends that show it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/keys.h"

namespace rt {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

// One character cell: a CP437 byte and a PC attribute (low nibble
// foreground with bit 3 bright, bits 4-6 background, bit 7 blink).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

struct ScreenImage {
    std::array<std::array<Cell, kScreenCols>, kScreenRows> cells{};
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_on = false;
};

// A back end shows the screen and delivers physical keys.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void present(const ScreenImage& image) = 0;
    // The next physical key; with block false, nothing when none is waiting.
    virtual std::optional<KeyToken> next_key(bool block) = 0;
    // Restores whatever the back end changed (the terminal).
    virtual void shutdown() {}
    // Rows and columns of the device.
    virtual std::pair<int, int> size() const { return {kScreenRows, kScreenCols}; }
};

}  // namespace rt
