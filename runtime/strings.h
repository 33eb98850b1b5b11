// The run time's string services: the first-token scanner, the CP437 upper
// case and the conversions between numbers and text. Texts are CP437 bytes;
// offsets are byte offsets.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Characters that separate tokens: space, tab, LF, VT, FF and CR.
bool is_token_blank(unsigned char c);

bool is_digit(unsigned char c);

// a-z, A-Z and the CP437 letters 0x81-0x9B, 0x9D-0xA7, 0xA9 and 0xAA.
bool is_letter(unsigned char c);

// Where a token stands in the text it was scanned from.
struct TokenSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t end() const { return offset + length; }
};

// The first token of text at or after offset from (blanks in front are
// skipped). A token is a number (digits; a "." and digits for a fraction
// and "e"/"E", an optional "-" and digits for an exponent, each taken only
// when a digit follows), a name (a letter, then letters, digits and "_") or
// any other single character. Nothing when no token is left.
std::optional<TokenSpan> first_token(std::string_view text, std::size_t from = 0);

// The text of the first token at or after from.
std::optional<std::string_view> first_token_text(std::string_view text, std::size_t from = 0);

// True when the text holds at least one token.
bool holds_token(std::string_view text);

// A letter or "_" first, then letters, digits and "_".
bool is_name(std::string_view text);

// Upper case by the CP437 table: a-z and the small accented letters become
// capitals (some lose their accent); every other byte stays.
unsigned char upper_char(unsigned char c);
std::string to_upper(std::string_view text);

// Text to number: blanks in front are skipped, then the rest must be one
// number (an optional sign, digits, for a real an optional fraction and
// exponent) followed by nothing but blanks. A value out of range fails.
std::optional<long long> text_to_integer(std::string_view text);
std::optional<double> text_to_real(std::string_view text);

std::string integer_to_text(long long value);

// Word wrap to a width: carriage returns become blanks, and when a line has
// reached the width the last blank of it at or before the next character
// becomes break_char. A line without a blank there runs on to its next
// blank. Lines hold at most width characters unless one word is longer.
std::string word_wrap(std::string_view text, std::size_t width, char break_char = '\n');

}  // namespace rt
