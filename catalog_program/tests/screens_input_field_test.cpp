/*
 * Checks the small digit field by feeding it keys and comparing the screen, the cursor and the
 * reported state. edit_field starts an edit, field_key changes it, and field_text ends it, returns
 * the digits and redraws them right-aligned. Without a running edit the last two refuse. The
 * fixture supplies an open window, which the field draws into.
 */
#include <string>
#include <vector>

#include "catalog_program/tests/screens_fixture.h"
#include "runtime/keys.h"
#include "runtime/windows.h"
#include "toolkit/windows/named_windows.h"

namespace cp::test {
namespace {

namespace key = rt::key;

// The field sits at interior (2, 5) of a window whose inside starts at
// screen (11, 21).
class InputField : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        tk::define_window("list", 40, 10, "\xDA\xBF\xC0\xD9\xC4\xB3", "", 255, tk::kWindowColours);
        ASSERT_TRUE(tk::open_window("list", 20, 10));
    }
    // Interior (2, 5) added to the inside's start at (11, 21) gives screen row 13, column 26.
    static std::string shown() { return cells(13, 26, 4); }
    // The window counts its cursor from its own inside, so the field's column 5 is taken off to
    // give a position within the field.
    static int cursor_col() { return rt::window_info().cursor_col - 5; }
};

TEST_F(InputField, KeyTable) {
    // The buffer keeps the full field width with blanks at the end, while length counts digits
    // only. The cursor may stand one place behind the last digit, at 4 in a full field.
    struct Case {
        std::string name, start;
        std::vector<int> keys;
        std::string shown;
        int cursor, length;
    };
    // A digit overwrites what is under the cursor and lengthens the text only at its end. In
    // "1234", Left moves from 4 to 3 and '9' replaces the '4', giving "1239". Deleting closes the
    // gap: after Home and Right, Del removes the '2' and leaves "134".
    const std::vector<Case> cases = {
        {"empty", "", {}, "    ", 0, 0},
        {"typing appends", "", {'1', '2'}, "12  ", 2, 2},
        {"starts behind the text", "12", {}, "12  ", 2, 2},
        {"home then overwrite", "12", {key::Home, '9'}, "92  ", 1, 2},
        {"letters and others change nothing", "12", {'a', key::Enter, key::Esc, key::F1, key::Up, ' '}, "12  ", 2, 2},
        {"full field: digits ignored", "1234", {'5'}, "1234", 4, 4},
        {"full field: Del ignored", "1234", {key::Del}, "1234", 4, 4},
        {"full field: Backspace", "1234", {key::Backspace}, "123 ", 3, 3},
        {"Del inside", "1234", {key::Home, key::Right, key::Del}, "134 ", 1, 3},
        {"Backspace inside", "1234", {key::Home, key::Right, key::Backspace}, "234 ", 0, 3},
        {"Right at the end", "12", {key::Right}, "12  ", 2, 2},
        {"Left at the start", "12", {key::Home, key::Left}, "12  ", 0, 2},
        {"End after Home", "123", {key::Home, key::End}, "123 ", 3, 3},
        {"Backspace at the start", "12", {key::Home, key::Backspace}, "12  ", 0, 2},
        {"Del at the end", "12", {key::Del}, "12  ", 2, 2},
        {"full, inside: overwrite", "1234", {key::Left, '9'}, "1239", 4, 4},
        {"deletions free the end", "1234", {key::Home, key::Del, key::Del, key::Del}, "4   ", 0, 1},
        {"refills after deletion", "1234", {key::Backspace, key::Backspace, '7', '8', '9'}, "1278", 4, 4},
    };
    for (const auto& c : cases) {
        edit_field(c.start, 2, 5, 4);
        // Ignored keys, even letters and Esc, also return true: the result says that a field is
        // active, not that the text changed.
        for (int k : c.keys) ASSERT_TRUE(field_key(k));
        auto state = field_state();
        ASSERT_TRUE(state);
        EXPECT_EQ(shown(), c.shown) << c.name;
        EXPECT_EQ(state->buffer, c.shown) << c.name;
        EXPECT_EQ(state->cursor, c.cursor) << c.name;
        EXPECT_EQ(state->length, c.length) << c.name;
        EXPECT_EQ(cursor_col(), c.cursor) << c.name;
        // Nothing outside the field's four columns.
        EXPECT_EQ(cells(13, 21, 5), std::string(5, ' ')) << c.name;
        EXPECT_EQ(cells(13, 30, 5), std::string(5, ' ')) << c.name;
        // Ends the edit, so the next case starts without an active field.
        field_text();
    }
}

// The returned text has no padding, while the screen gets blanks in front up to the width of 4:
// "700" is shown as " 700".
TEST_F(InputField, EndingGivesTheDigitsRightAligned) {
    struct Case {
        std::string start;
        std::vector<int> keys;
        std::string text, shown;
    };
    const std::vector<Case> cases = {
        {"", {'1', '2'}, "12", "  12"},
        {"", {}, "", "    "},
        {"1234", {}, "1234", "1234"},
        {"5", {key::Backspace}, "", "    "},
        {"7", {'0', '0'}, "700", " 700"},
    };
    for (const auto& c : cases) {
        edit_field(c.start, 2, 5, 4);
        for (int k : c.keys) field_key(k);
        EXPECT_EQ(field_text(), c.text);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_FALSE(field_active());
    }
}

TEST_F(InputField, NoActiveField) {
    EXPECT_FALSE(field_key('1'));
    // No result at all differs from the empty text that an active but empty field gives.
    EXPECT_FALSE(field_text());
    edit_field("3", 2, 5, 4);
    ASSERT_TRUE(field_text());
    EXPECT_FALSE(field_key('1'));
    // The digit typed after the end changed nothing; the "3" stays right-aligned.
    EXPECT_EQ(shown(), "   3");
}

}  // namespace
}  // namespace cp::test
