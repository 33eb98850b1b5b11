// Menu text and list utilities: hot keys, cutting menu texts into items and
// texts into lines, trims, joining lists. No state; failures are ordinary
// results. Positions are byte offsets from 0.
//
// Blanks for the trims are newline, space and tab (not CR). "Holds a token"
// is the run time's token rule: anything but space, tab and 0x0A-0x0D.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/symbol.h"

namespace tk {

constexpr unsigned char kNoHotKey = 0xFF;

struct HotKey {
    std::size_t position = 0;
    unsigned char key = kNoHotKey;
    bool operator==(const HotKey&) const = default;
};

// The first capital 'A'..'Z' of the text, at start + its offset; none:
// position 0 and kNoHotKey.
HotKey menu_hot_key(std::string_view text, std::size_t start);

// A text with the position where it stands in the text it was cut from.
struct PlacedText {
    std::string text;
    std::size_t position = 0;
    bool operator==(const PlacedText&) const = default;
};

// Cuts a menu text at every separator (trailing blanks dropped first). Each
// item is its piece trimmed of blanks, made a symbol, at the offset of its
// first token. Fails when any piece holds no token.
std::optional<std::vector<PlacedText>> split_string(char separator, std::string_view text);

// The blank-trimmed text cut at every newline; inner lines stay untrimmed
// and may be empty. Fails when the text holds no token.
std::optional<std::vector<std::string>> split_lines(std::string_view text);

// split_lines with only the blanks at the end dropped: empty lines and
// blanks at the start stay (the invoice keeps what the seller wrote there).
std::optional<std::vector<std::string>> split_end_trimmed_lines(std::string_view text);

struct MeasuredLines {
    std::vector<std::string> lines;  // each trimmed of blanks
    int width = 0;                   // the longest line
    int count = 0;
};
std::optional<MeasuredLines> measure_lines(std::string_view text);

std::string trim_left(std::string_view text);
std::string trim_right(std::string_view text);
std::string trim_blanks(std::string_view text);

// trim_blanks, failing when the text holds no token.
std::optional<std::string> trim_nonblank(std::string_view text);

// The same operation under the name the stores use: it drops no token.
inline std::optional<std::string> drop_first_token(std::string_view text) { return trim_nonblank(text); }

template <class T>
std::size_t list_length(const std::vector<T>& list) {
    return list.size();
}

// prefix + element + suffix for every element, in order; "" for [].
std::string wrap_concat(std::string_view prefix, std::string_view suffix, const std::vector<std::string>& list);

int min_of(int a, int b);
int max_of(int a, int b);

}  // namespace tk
