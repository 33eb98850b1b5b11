/*
 * Pins down the text functions: cutting tokens, testing names, raising case, converting numbers
 * and wrapping lines. Texts are CP437 bytes, so letters above 0x7F follow the code page and not
 * the C locale. first_token works on offsets into the text, and a caller goes through a text by
 * starting again at the end of the last token. The number functions are strict and return no value
 * unless the whole text is one number, apart from blanks around it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/strings.h"

namespace {

using namespace rt;

// Cuts a text completely. Offsets count from the start of the whole text, not from the search
// position, so end() can be used directly as the next start.
std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (auto t = first_token(text, at)) {
        out.emplace_back(text.substr(t->offset, t->length));
        at = t->end();
    }
    return out;
}

TEST(FirstToken, CutsNumbersNamesAndSingleCharacters) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    // A point or an exponent joins a number only when a digit follows: "1E-2" is one token, but
    // "1E-" falls apart into "1", "E" and "-". A plus sign is not taken into the exponent, and
    // neither sign nor point can begin a number. Underscores and digits continue a name, while a
    // leading underscore stands alone. Bytes such as 0x80 and 0x9C are single characters, and 0x9B
    // may stand inside a name.
    const Case cases[] = {
        {"12.50", {"12.50"}},
        {"1E-2", {"1E-2"}},
        {"1e2 1.25e1 1.5E-3", {"1e2", "1.25e1", "1.5E-3"}},
        {"12.", {"12", "."}},
        {"12.x", {"12", ".", "x"}},
        {"5X", {"5", "X"}},
        {"1-2", {"1", "-", "2"}},
        {"1E", {"1", "E"}},
        {"1E-", {"1", "E", "-"}},
        {"1e+2", {"1", "e", "+", "2"}},
        {"1.2.3", {"1.2", ".", "3"}},
        {"1E2.5", {"1E2", ".", "5"}},
        {".50", {".", "50"}},
        {"-5", {"-", "5"}},
        {"1,234.50", {"1", ",", "234.50"}},
        {"US$5", {"US", "$", "5"}},
        {"ups_2nd day", {"ups_2nd", "day"}},
        {"_x", {"_", "x"}},
        {"a\tb\nc\vd\fe\rf", {"a", "b", "c", "d", "e", "f"}},
        {"\x82t\x82 \x81" "ber", {"\x82t\x82", "\x81" "ber"}},             // CP437 letters inside names
        {"\x80x \x9C \x9Dy \xA8 \xA9\xAA \xAB", {"\x80", "x", "\x9C", "\x9Dy", "\xA8", "\xA9\xAA", "\xAB"}},
        {"a\x9B" "b a\xA7" "b", {"a\x9B" "b", "a\xA7" "b"}},
        {"x>y:;%", {"x", ">", "y", ":", ";", "%"}},
        {"", {}},
        {" \t\r\n\v\f", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
}

TEST(FirstToken, GivesOffsetsAndSkipsBlanksInFront) {
    auto t = first_token("  \n12.50 each");
    ASSERT_TRUE(t);
    // Two blanks and a newline come first, so the token starts at 3, and "12.50" is 5 long.
    EXPECT_EQ(t->offset, 3u);
    EXPECT_EQ(t->length, 5u);
    EXPECT_EQ(first_token("ab cd", 2)->offset, 3u);
    EXPECT_FALSE(first_token("ab  ", 2));
    // A start beyond the end of the text gives no token and no error.
    EXPECT_FALSE(first_token("ab", 9));
    EXPECT_EQ(first_token_text("  $5"), "$");
    EXPECT_TRUE(holds_token(" x"));
    EXPECT_FALSE(holds_token("\r\n \t"));
    // A NUL is an ordinary single-character token, never the end.
    EXPECT_EQ(tokens(std::string("a\0b", 3)), (std::vector<std::string>{"a", std::string(1, '\0'), "b"}));
}

TEST(IsName, LetterOrUnderscoreThenNameCharacters) {
    // The rule differs from that of first_token, which cuts a leading underscore off as a token of
    // its own: "_A1" is a name here.
    for (std::string_view yes : {"A", "_", "_A1", "ups_2", "\x82t\x82", "X9"}) EXPECT_TRUE(is_name(yes)) << yes;
    for (std::string_view no : {"", "5", "5A", "$", "A B", "A-B", "\x80"}) EXPECT_FALSE(is_name(no)) << no;
}

TEST(UpperCase, FollowsTheCodePageTable) {
    EXPECT_EQ(to_upper("abc xyz 09_{}"), "ABC XYZ 09_{}");
    // Several accented letters lose their accent: 0x82 becomes the plain E, 0x45. Others have a
    // capital of their own in the code page, such as 0x81 with 0x9A.
    const std::pair<unsigned, unsigned> table[] = {
        {0x81, 0x9A}, {0x82, 0x45}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41}, {0x86, 0x8F}, {0x87, 0x43},
        {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45}, {0x8B, 0x49}, {0x8C, 0x49}, {0x8D, 0x49}, {0x91, 0x92},
        {0x93, 0x4F}, {0x94, 0x99}, {0x95, 0x4F}, {0x96, 0x55}, {0x97, 0x55}, {0x98, 0x59}, {0x9B, 0x9D},
        {0x9F, 0x9E}, {0xA0, 0x41}, {0xA1, 0x49}, {0xA2, 0x4F}, {0xA3, 0x55}, {0xA4, 0xA5}, {0xA6, 0xA7},
        {0xA9, 0xAA}};
    for (auto [from, to] : table) EXPECT_EQ(upper_char(static_cast<unsigned char>(from)), to) << from;
    int changed = 0;
    for (unsigned c = 0; c < 256; ++c)
        if (upper_char(static_cast<unsigned char>(c)) != c) ++changed;
    // 26 plain letters and the 29 pairs of the table. Together with the checks above, the count
    // proves that no other byte changes.
    EXPECT_EQ(changed, 26 + 29);  // nothing else moves
    EXPECT_EQ(to_upper("\x80\x8E\x9A\xFF"), "\x80\x8E\x9A\xFF");
}

TEST(TextToNumber, WholeTextMustBeOneNumber) {
    struct Case {
        std::string text;
        std::optional<long long> integer;
        std::optional<double> real;
    };
    // A fraction or an exponent makes a text real but not integer, even when the value is whole,
    // as 1.25e1 and 1e+2 show. 9223372036854775807 is the largest long long; twenty nines overflow
    // it and remain only as a real, rounded to 1e20. 1e999 is too large even for a double and
    // gives nothing, not infinity.
    const Case cases[] = {
        {"12", 12, 12.0},
        {"  \n12 \r\n", 12, 12.0},
        {"-7", -7, -7.0},
        {"+7", 7, 7.0},
        {"0012", 12, 12.0},
        {"12.50", std::nullopt, 12.5},
        {"1E-2", std::nullopt, 0.01},
        {"1.25e1", std::nullopt, 12.5},
        {"1e+2", std::nullopt, 100.0},
        {"12.", std::nullopt, std::nullopt},
        {".5", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"5X", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"1,234", std::nullopt, std::nullopt},
        {"- 5", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, 1e20},
        {"9223372036854775807", 9223372036854775807LL, 9223372036854775807.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_to_integer(c.text), c.integer) << c.text;
        EXPECT_EQ(text_to_real(c.text), c.real) << c.text;
    }
}

TEST(IntegerToText, Decimal) {
    // Zero must give one digit and not an empty text.
    EXPECT_EQ(integer_to_text(0), "0");
    EXPECT_EQ(integer_to_text(-32768), "-32768");
    EXPECT_EQ(integer_to_text(32766), "32766");
}

TEST(WordWrap, BreaksAtTheLastBlankOfAFullLine) {
    struct Case {
        const char* text;
        std::size_t width;
        const char* wrapped;
    };
    // "Operation aborted--No letter" is exactly 28 characters long, so it fills the line and the
    // blank behind it becomes the newline. The blank is replaced, not added to, which keeps the
    // length of the text. In "a  b" with width 2 the first blank belongs to the full line and the
    // second is the break. A word longer than the width is never cut; the break waits for the next
    // blank.
    const Case cases[] = {
        {"Drive is not ready.", 28, "Drive is not ready."},
        {"Operation aborted--No letter head defined for invoice.", 28,
         "Operation aborted--No letter\nhead defined for invoice."},
        {"one two three", 3, "one\ntwo\nthree"},
        {"abcdefgh ij", 4, "abcdefgh\nij"},          // one word longer than the width
        {"ab\ncd ef gh", 5, "ab\ncd ef\ngh"},        // a newline starts the count again
        {"ab\rcd", 2, "ab\ncd"},                     // a carriage return is a blank
        {"a  b", 2, "a \nb"},
        {"", 28, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(word_wrap(c.text, c.width), c.wrapped) << c.text;
    // The mark put in at a break can be chosen by the caller; without the argument it is a
    // newline.
    EXPECT_EQ(word_wrap("ab cd", 2, '|'), "ab|cd");
}

}  // namespace
