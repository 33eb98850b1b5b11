/*
 * Scans CP437 text byte by byte for tokens, names and numbers, converts numbers to and from text,
 * maps to upper case and wraps lines. The scanners pass an index along: skip_blanks finds where
 * something starts, a second helper or loop finds where it ends, and the result is an offset with
 * a length or a view into the caller's text. The number conversions first check the shape with
 * whole_number and then leave the value to std::from_chars. Nothing is kept between calls except a
 * constant table.
 */
#include "runtime/strings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace rt {

bool is_token_blank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool is_letter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x81 && c <= 0x9B) ||
           (c >= 0x9D && c <= 0xA7) || c == 0xA9 || c == 0xAA;
}

namespace {

// Gives 0 past the end, which is no digit, letter, blank or sign, so the scanners can look one or
// two bytes ahead without a bounds check of their own.
unsigned char at(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

std::size_t skip_digits(std::string_view text, std::size_t i) {
    while (is_digit(at(text, i))) ++i;
    return i;
}

// The end of the number token that starts at i (a digit).
std::size_t number_end(std::string_view text, std::size_t i) {
    i = skip_digits(text, i);
    // The point belongs to the number only with a digit behind it: "3.14" ends at offset 4, but
    // "3." ends at 1 and leaves the point as the next token.
    if (at(text, i) == '.' && is_digit(at(text, i + 1))) i = skip_digits(text, i + 1);
    unsigned char e = at(text, i);
    // "2e-5" is one token of 4 bytes, while "2e" and "2e+5" stop after the 2: a plus is not taken
    // here, though whole_number does take it.
    if (e == 'e' || e == 'E') {
        if (is_digit(at(text, i + 1)))
            i = skip_digits(text, i + 1);
        else if (at(text, i + 1) == '-' && is_digit(at(text, i + 2)))
            i = skip_digits(text, i + 2);
    }
    return i;
}

std::size_t skip_blanks(std::string_view text, std::size_t i) {
    while (i < text.size() && is_token_blank(at(text, i))) ++i;
    return i;
}

// The number after the blanks in front, when nothing but blanks follows it.
std::optional<std::string_view> whole_number(std::string_view text, bool real) {
    std::size_t start = skip_blanks(text, 0);
    std::size_t i = start;
    if (at(text, i) == '-' || at(text, i) == '+') ++i;
    if (!is_digit(at(text, i))) return std::nullopt;
    i = skip_digits(text, i);
    if (real) {
        if (at(text, i) == '.') {
            // Unlike in number_end, a point or an e without digits makes the whole text fail
            // instead of ending the number.
            if (!is_digit(at(text, i + 1))) return std::nullopt;
            i = skip_digits(text, i + 1);
        }
        if (at(text, i) == 'e' || at(text, i) == 'E') {
            ++i;
            if (at(text, i) == '-' || at(text, i) == '+') ++i;
            if (!is_digit(at(text, i))) return std::nullopt;
            i = skip_digits(text, i);
        }
    }
    if (skip_blanks(text, i) != text.size()) return std::nullopt;
    std::string_view number = text.substr(start, i - start);
    // std::from_chars takes a minus but no plus. At least one digit has been found by now, so
    // front() has a byte to read.
    if (number.front() == '+') number.remove_prefix(1);
    return number;
}

}  // namespace

std::optional<TokenSpan> first_token(std::string_view text, std::size_t from) {
    std::size_t i = skip_blanks(text, from);
    if (i >= text.size()) return std::nullopt;
    unsigned char c = at(text, i);
    // A token takes at least one byte, so a caller that goes on from end() moves forward.
    std::size_t end = i + 1;
    if (is_digit(c)) {
        end = number_end(text, i);
    } else if (is_letter(c)) {
        while (end < text.size() && (is_letter(at(text, end)) || is_digit(at(text, end)) || at(text, end) == '_'))
            ++end;
    }
    return TokenSpan{i, end - i};
}

// The view points into the caller's bytes and is valid only as long as they are.
std::optional<std::string_view> first_token_text(std::string_view text, std::size_t from) {
    auto span = first_token(text, from);
    if (!span) return std::nullopt;
    return text.substr(span->offset, span->length);
}

bool holds_token(std::string_view text) { return skip_blanks(text, 0) < text.size(); }

// "_a" is a name here, but first_token splits it in two, since a token that begins with "_" is a
// single character.
bool is_name(std::string_view text) {
    if (text.empty()) return false;
    auto first = static_cast<unsigned char>(text[0]);
    if (!is_letter(first) && first != '_') return false;
    for (char ch : text.substr(1)) {
        auto c = static_cast<unsigned char>(ch);
        if (!is_letter(c) && !is_digit(c) && c != '_') return false;
    }
    return true;
}

namespace {

constexpr std::array<unsigned char, 256> make_upper_table() {
    std::array<unsigned char, 256> t{};
    // Every byte first maps to itself; the two lists below are then read in step, so 0x81 becomes
    // 0x9A.
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'a' + 'A');
    constexpr unsigned char from[] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A,
                                      0x8B, 0x8C, 0x8D, 0x91, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98,
                                      0x9B, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA6, 0xA9};
    constexpr unsigned char to[] = {0x9A, 0x45, 0x41, 0x8E, 0x41, 0x8F, 0x43, 0x45, 0x45, 0x45,
                                    0x49, 0x49, 0x49, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59,
                                    0x9D, 0x9E, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA7, 0xAA};
    // Catches an entry added to one list only, not entries that have slipped out of order.
    static_assert(sizeof from == sizeof to);
    for (std::size_t i = 0; i < sizeof from; ++i) t[from[i]] = to[i];
    return t;
}

constexpr std::array<unsigned char, 256> kUpper = make_upper_table();

}  // namespace

unsigned char upper_char(unsigned char c) { return kUpper[c]; }

std::string to_upper(std::string_view text) {
    std::string out(text);
    // Without the cast to unsigned char, bytes from 0x80 up could be negative where char is signed
    // and would miss their table entry.
    for (char& ch : out) ch = static_cast<char>(upper_char(static_cast<unsigned char>(ch)));
    return out;
}

std::optional<long long> text_to_integer(std::string_view text) {
    auto number = whole_number(text, false);
    if (!number) return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(number->data(), number->data() + number->size(), value);
    // Digits of the right shape can still be too large for the type; from_chars then sets ec.
    if (ec != std::errc() || end != number->data() + number->size()) return std::nullopt;
    return value;
}

std::optional<double> text_to_real(std::string_view text) {
    auto number = whole_number(text, true);
    if (!number) return std::nullopt;
    double value = 0.0;
    auto [end, ec] = std::from_chars(number->data(), number->data() + number->size(), value);
    if (ec != std::errc() || end != number->data() + number->size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string integer_to_text(long long value) { return std::to_string(value); }

// Blanks are replaced in place, so the length and the other offsets stay the same. "aaa bb cc" at
// width 5 becomes "aaa" and "bb cc": at offset 5 the search back finds the blank at 3, and the
// next line is measured from 4.
std::string word_wrap(std::string_view text, std::size_t width, char break_char) {
    std::string out(text);
    for (char& ch : out)
        if (ch == '\r') ch = ' ';
    std::size_t line_start = 0;
    std::size_t i = 0;
    while (i < out.size()) {
        if (out[i] == '\n' || out[i] == break_char) {
            line_start = ++i;
            continue;
        }
        if (i - line_start >= width) {
            // The search begins at the character after the full line, so that a blank right there
            // is used and the line keeps its whole width.
            std::size_t j = i + 1;
            while (j > line_start && out[j - 1] != ' ') --j;
            if (j > line_start) {
                out[j - 1] = break_char;
                line_start = i = j;
                continue;
            }
        }
        // Also reached when the line has no blank to break at; the search is then repeated at each
        // further character until a blank or a break comes.
        ++i;
    }
    return out;
}

}  // namespace rt
