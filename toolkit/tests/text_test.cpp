/*
 * Checks the hot key, cutting, trimming, token, money and sorting helpers of the toolkit's text
 * headers against literal inputs and results. The longer tests walk a table of cases and print the
 * failing input beside the result. Where a helper refuses its input, an empty optional is the
 * expected answer. The tests share no fixture or state and may run in any order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "toolkit/text/menu_text.h"
#include "toolkit/text/sort.h"
#include "toolkit/text/tokens.h"

namespace {

using namespace tk;
using Lines = std::vector<std::string>;

}  // namespace

namespace tk {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of PlacedText; in the unnamed namespace it would not be found and a failure would show raw
// bytes.
void PrintTo(const PlacedText& p, std::ostream* os) { *os << "'" << p.text << "'@" << p.position; }
}  // namespace tk

namespace {

TEST(MenuHotKey, FirstCapitalLetter) {
    struct Case {
        std::string text;
        std::size_t start;
        HotKey expected;
    };
    // The start is added only to a key that is found: sYstem at 12 gives 13, but an empty text at
    // 7 gives position 0. The literal with byte 0x9A is split because b and e are hex digits and
    // would be read into the escape.
    const Case cases[] = {
        {"oPen", 0, {1, 'P'}},   {"Quit", 30, {30, 'Q'}},   {"", 7, {0, kNoHotKey}},
        {"exit", 7, {0, kNoHotKey}}, {"\x9A" "ber", 3, {0, kNoHotKey}}, {"sYstem", 12, {13, 'Y'}},
        {"drive A:", 0, {6, 'A'}},
    };
    for (const auto& c : cases) EXPECT_EQ(menu_hot_key(c.text, c.start), c.expected) << c.text;
}

TEST(SplitString, ItemsAndPositions) {
    struct Case {
        char sep;
        std::string text;
        std::vector<PlacedText> items;
    };
    // In the last case the carriage return stays in the item, as the trim leaves it, yet the
    // position is 1, as the token rule skips it. A newline at the end of the text is dropped
    // before the cut, so it makes no empty last piece.
    const Case cases[] = {
        {',', "File,Edit", {{"File", 0}, {"Edit", 5}}},
        {',', " File , Edit ", {{"File", 1}, {"Edit", 8}}},
        {'\n', "Create\noPen\ncLose", {{"Create", 0}, {"oPen", 7}, {"cLose", 12}}},
        {'\n', "a\nb\n", {{"a", 0}, {"b", 2}}},
        {',', "Letter Head", {{"Letter Head", 0}}},
        {',', "  File,   sYstem,   Quit  ", {{"File", 2}, {"sYstem", 10}, {"Quit", 20}}},
        {',', "\rx\r,y", {{"\rx\r", 1}, {"y", 4}}},
    };
    for (const auto& c : cases) {
        auto got = split_string(c.sep, c.text);
        // Stops the test on a refusal, since the next line dereferences the result.
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(*got, c.items) << c.text;
    }
    // A comma at the end is no blank, so it survives the first trim and leaves an empty piece,
    // which fails the whole text.
    for (std::string_view bad : {"a,,b", ",a", "a,", "   ", "", "a, \r ,b"}) EXPECT_FALSE(split_string(',', bad)) << bad;
}

TEST(SplitLines, TrimsTheWholeTextNotTheLines) {
    EXPECT_EQ(split_lines("  one\n\n two  \n"), (Lines{"one", "", " two"}));
    EXPECT_EQ(split_lines("x"), (Lines{"x"}));
    EXPECT_EQ(split_lines("a\r\nb"), (Lines{"a\r", "b"}));
    for (std::string_view bad : {"", " \n\t", "\r"}) {
        EXPECT_FALSE(split_lines(bad));
        EXPECT_FALSE(measure_lines(bad));
    }
    auto m = measure_lines("  one\n\n two  \n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lines, (Lines{"one", "", "two"}));
    EXPECT_EQ(m->width, 3);
    EXPECT_EQ(m->count, 3);
    auto blank_inner = measure_lines("a\n \t \nbb");
    ASSERT_TRUE(blank_inner);
    EXPECT_EQ(blank_inner->lines, (Lines{"a", "", "bb"}));
    EXPECT_EQ(blank_inner->width, 2);
}

TEST(SplitLines, EndTrimmedKeepsTheStart) {
    EXPECT_EQ(split_end_trimmed_lines("  one\n\n two  \n"), (Lines{"  one", "", " two"}));
    // The trim at the end takes the space after x too, since only blanks follow it; the empty
    // first line and the tab stay.
    EXPECT_EQ(split_end_trimmed_lines("\n\tx \n \t\n"), (Lines{"", "\tx"}));
    for (std::string_view bad : {"", " \n\t", "\r"}) EXPECT_FALSE(split_end_trimmed_lines(bad));
}

TEST(Trims, DropNewlineSpaceAndTabOnly) {
    EXPECT_EQ(trim_blanks("\t a b \n"), "a b");
    EXPECT_EQ(trim_blanks("   "), "");
    EXPECT_EQ(trim_blanks(""), "");
    EXPECT_EQ(trim_blanks("\rx\r"), "\rx\r");
    EXPECT_EQ(trim_left(" \tx "), "x ");
    EXPECT_EQ(trim_right(" x\n\t"), " x");
    EXPECT_EQ(trim_right("\n \t"), "");
    EXPECT_EQ(trim_nonblank(" x "), "x");
    EXPECT_FALSE(trim_nonblank("  "));
    // The trim would leave both characters, but neither makes a token, so the result is a failure
    // and not a text of two characters.
    EXPECT_FALSE(trim_nonblank("\r\f"));
    EXPECT_EQ(trim_nonblank("\r x\n"), "\r x");  // CR is no blank for the trim
    EXPECT_EQ(drop_first_token("  Books \n"), "Books");
}

TEST(Lists, ConcatLengthMinMax) {
    EXPECT_EQ(wrap_concat("\t", "\n", {"a", "b"}), "\ta\n\tb\n");
    EXPECT_EQ(wrap_concat("", "", {}), "");
    EXPECT_EQ(wrap_concat("", "\n", {"", "x"}), "\nx\n");
    // No length limit on the joined text.
    std::vector<std::string> many(2000, std::string(50, 'x'));
    EXPECT_EQ(wrap_concat("", "\n", many).size(), 2000u * 51u);
    EXPECT_EQ(list_length(std::vector<std::string>{}), 0u);
    EXPECT_EQ(list_length(Lines{"a", "b"}), 2u);
    EXPECT_EQ(min_of(-1, 1), -1);
    EXPECT_EQ(max_of(3, 3), 3);
    EXPECT_EQ(min_of(32767, -32768), -32768);
    EXPECT_EQ(max_of(100000, 5), 100000);
}

TEST(FindToken, WholeTokensOnly) {
    EXPECT_EQ(find_token("ON item", 0, "ON"), 0u);
    EXPECT_EQ(find_token("  x ON", 10, "ON"), 14u);
    // 12.50 is a single token, so its first two characters do not match and the hit is the last
    // word, at 8.
    EXPECT_EQ(find_token("a 12.50 12", 0, "12"), 8u);
    EXPECT_EQ(find_token("x\n>y", 5, ">"), 7u);
    EXPECT_FALSE(find_token("ONION", 0, "ON"));
    EXPECT_FALSE(find_token("on", 0, "ON"));
    EXPECT_FALSE(find_token("", 0, "ON"));
    EXPECT_FALSE(find_token("   ", 0, " "));
}

TEST(SplitAtToken, BeforeAfterAndPosition) {
    EXPECT_EQ(split_at_token("Widget $12.50", 0, "$"), (TokenSplit{"Widget ", "12.50", 8}));
    EXPECT_EQ(split_at_token("Widget $12.50", 20, "$"), (TokenSplit{"Widget ", "12.50", 28}));
    EXPECT_EQ(split_at_token("a:b:c", 0, ":"), (TokenSplit{"a", "b:c", 2}));
    EXPECT_EQ(split_at_token("  x:", 3, ":"), (TokenSplit{"  x", "", 7}));
    EXPECT_EQ(split_at_token("5% ON PRODUCT IN CA", 0, "IN"), (TokenSplit{"5% ON PRODUCT ", " CA", 16}));
    EXPECT_FALSE(split_at_token("IND", 0, "IN"));
    EXPECT_FALSE(split_at_token("", 0, ":"));
}

TEST(NextToken, TokenRestAndPositions) {
    EXPECT_EQ(next_token("  12.50 each", 4), (NextToken{"12.50", 6, " each", 11}));
    EXPECT_EQ(next_token("$", 0), (NextToken{"$", 0, "", 1}));
    // A letter follows the point here, so the number token ends before it.
    EXPECT_EQ(next_token("\n12.x", 0), (NextToken{"12", 1, ".x", 3}));
    EXPECT_FALSE(next_token("   ", 0));
    EXPECT_FALSE(next_token("", 3));
}

TEST(FormatMoney, GroupsDigitsByThree) {
    struct Case {
        std::string number;
        std::optional<std::string> money;
    };
    // The sign stays only if some digit is not 0, so -0.00 loses it and -0.01 keeps it. The
    // refused texts lack a point or a digit before it.
    const Case cases[] = {
        {"        1234.50", "$1,234.50"},
        {"           0.99", "$0.99"},
        {"      123456.00", "$123,456.00"},
        {"     1234567.00", "$1,234,567.00"},
        {"1.00", "$1.00"},
        {"12.00", "$12.00"},
        {"123.00", "$123.00"},
        {"12345.00", "$12,345.00"},
        {"12.5", "$12.5"},
        {"     -1234.50", "-$1,234.50"},
        {"     -0.00", "$0.00"},
        {"      -0.01", "-$0.01"},
        {"-1234567.00", "-$1,234,567.00"},
        {"1234", std::nullopt},
        {"   .50", std::nullopt},
        {"    -.50", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(format_money(c.number), c.money) << c.number;
}

// An amount's money text is correctly rounded and whole, however long; an
// amount that is no real is plainly none.
TEST(MoneyText, WholeOrPlainlyNone) {
    struct Case {
        double amount;
        std::string money;
    };
    const Case cases[] = {
        {0.0, "$0.00"},
        {1234.5, "$1,234.50"},
        {0.125, "$0.12"},  // ties to even, from the exact value
        {0.015, "$0.01"},  // 0.01499999...
        {1e20, "$100,000,000,000,000,000,000.00"},
        {std::numeric_limits<double>::infinity(), "***************"},
        {std::numeric_limits<double>::quiet_NaN(), "***************"},
    };
    for (const auto& c : cases) EXPECT_EQ(money_text(c.amount), c.money) << c.amount;
    // One dollar sign, 309 digits, 102 commas, as the first of the 103 groups of three has none,
    // and the point with two decimals.
    EXPECT_EQ(money_text(std::numeric_limits<double>::max()).size(), 1 + 309 + 102 + 3);
}

TEST(SortStrings, CaseBlindWithDuplicatesDropped) {
    struct Case {
        Lines in, out;
    };
    // Ties put the later text first: in the last case the second b is dropped, and A at index 3
    // comes before a at index 1. The underscore follows a because it is compared with A, which has
    // the lower byte.
    const Case cases[] = {
        {{}, {}},
        {{"b", "A", "c"}, {"A", "b", "c"}},
        {{"b", "B"}, {"B", "b"}},
        {{"ab", "AB", "Ab"}, {"Ab", "AB", "ab"}},
        {{"x", "X", "x"}, {"X", "x"}},
        {{"ab", "a"}, {"a", "ab"}},
        {{"ab", "a b", "a"}, {"a", "a b", "ab"}},
        {{"_", "a"}, {"a", "_"}},
        {{"only"}, {"only"}},
        {{"\x81", "z", "\x9A"}, {"z", "\x9A", "\x81"}},  // 0x81 sorts as 0x9A, above every ASCII letter
        {{"b", "a", "B", "A", "b"}, {"A", "a", "B", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(sort_strings(c.in), c.out);
}

TEST(SortStrings, LongSortedListIsNotQuadratic) {
    Lines in;
    // Numbers of seven digits throughout keep byte order equal to counting order, so the input is
    // already sorted and must come back unchanged.
    for (int i = 0; i < 200000; ++i) in.push_back("TOPIC" + std::to_string(1000000 + i) + ".HLP");
    auto out = sort_strings(in);
    EXPECT_EQ(out, in);
}

}  // namespace
