/*
 * Checks the window functions by drawing on a headless screen and reading its characters and
 * attributes back. The fixture starts a new headless back end before each test, and tests that
 * loop over cases start another for each case. Most calls act on the current window, so the order
 * in which windows are made, selected and removed decides where text goes. Text, field and cursor
 * positions count from a window's inside, while `row` and screen_cell count from the screen's
 * corner, so a frame shifts the expected places by one. Failures are compared as numbers through
 * error_of, where 0 means no error.
 */
#include <gtest/gtest.h>

#include "tests/support/errors.h"

#include <functional>

#include "runtime/error.h"
#include "runtime/headless.h"
#include "runtime/system.h"
#include "runtime/windows.h"

namespace {

using namespace rt;

// `keys` is the back end started for the test and is not owned here. A test that calls
// start_headless again must use the reference that call returns.
class Windows : public ::testing::Test {
protected:
    void SetUp() override { keys = &start_headless(); }
    HeadlessBackend* keys = nullptr;
};

// The screen's characters are single bytes, so a position in the string is a column on the screen.
std::string row(int r, int c0, int n) {
    return screen_row(r).substr(static_cast<std::size_t>(c0), static_cast<std::size_t>(n));
}

// Takes the position before the attributes, the reverse of make_window. The window is cleared when
// made. A frame_attr of 0 would give a window without a frame.
void framed(int number, int top, int left, int height, int width, std::string_view title = "",
            int title_pos = kCentredTitle, int attr = 0x07, int frame_attr = 0x07) {
    make_window(number, attr, frame_attr, title, top, left, height, width, true, title_pos, kSingleFrame);
}

using zuvo_test::error_of;

TEST_F(Windows, FrameAndInsideAreDrawnInTheirAttributes) {
    framed(1, 2, 10, 4, 6, "", kCentredTitle, 0x1F, 0x1E);
    // 0xDA and 0xBF are the top corners, 0xC0 and 0xD9 the bottom ones, 0xC4 the horizontal and
    // 0xB3 the vertical line. Four rows from row 2 end at row 5.
    EXPECT_EQ(row(2, 10, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(row(3, 10, 6), "\xB3    \xB3");
    EXPECT_EQ(row(5, 10, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(screen_cell(2, 10).attr, 0x1E);
    EXPECT_EQ(screen_cell(3, 11).attr, 0x1F);
    // Column 9 lies just left of the frame and must keep the screen's own attribute.
    EXPECT_EQ(screen_cell(3, 9).attr, 0x07);
}

TEST_F(Windows, TitlePositions) {
    struct Case {
        int pos;
        std::string top;
    };
    // The position counts the line cells between the left corner and the title. 255 centres it: of
    // 8 cells the title takes 2, which leaves 3 on each side. The literals are split before "AB"
    // because A and B are hex digits and would be read as part of the escape.
    const Case cases[] = {
        {0, "\xDA" "AB\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
        {1, "\xDA\xC4" "AB\xC4\xC4\xC4\xC4\xC4\xBF"},
        {255, "\xDA\xC4\xC4\xC4" "AB\xC4\xC4\xC4\xBF"},
    };
    for (const auto& c : cases) {
        start_headless();
        framed(1, 0, 0, 3, 10, "AB", c.pos);
        EXPECT_EQ(row(0, 0, 10), c.top) << "title position " << c.pos;
    }
    // A title longer than the top line is cut inside the corners.
    start_headless();
    // A width of 6 leaves 4 cells between the corners, so "LONG" is what remains.
    framed(1, 0, 0, 3, 6, "LONGTITLE", 0);
    EXPECT_EQ(row(0, 0, 6), "\xDALONG\xBF");
}

TEST_F(Windows, RemovalRestoresWhatLayBeneath) {
    // The frame attribute 0 makes this window frameless, so its text starts at column 0 of the
    // screen.
    make_window(1, 0x07, 0, "", 0, 0, 5, 20, true, 0, kSingleFrame);
    write_text("first window text");
    framed(2, 0, 5, 4, 10);
    write_text("two");
    framed(3, 1, 8, 3, 10);
    write_text("three");
    // Window 2 covers columns 5 to 14, so "first" stays on its left and the "xt" of "text" on its
    // right.
    EXPECT_EQ(row(0, 0, 20), "first\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBFxt   ");
    EXPECT_EQ(row(2, 8, 10), "\xB3three   \xB3");
    remove_window(3);
    EXPECT_EQ(current_window(), 2);
    EXPECT_EQ(row(1, 5, 10), "\xB3two     \xB3");
    // This row lay under window 3, and its part of window 2 must be drawn again.
    EXPECT_EQ(row(2, 5, 10), "\xB3        \xB3");
    remove_window(2);
    EXPECT_EQ(current_window(), 1);
    EXPECT_EQ(row(0, 0, 20), "first window text   ");
    remove_window(1);
    EXPECT_EQ(current_window(), kWholeScreen);
    EXPECT_EQ(row(0, 0, 20), std::string(20, ' '));
}

TEST_F(Windows, RemovingTheCurrentWindowReturnsToTheLastCurrentThatExists) {
    framed(1, 0, 0, 3, 10);
    framed(2, 5, 0, 3, 10);
    framed(3, 10, 0, 3, 10);
    // Window 1 becomes the last current one before 3, although 2 was made later. Going by number
    // or by age would wrongly lead to 2.
    select_window(1);
    select_window(3);
    remove_window(3);
    EXPECT_EQ(current_window(), 1);
    // Removing a window that is not current keeps the current one.
    remove_window(2);
    EXPECT_EQ(current_window(), 1);
}

TEST_F(Windows, SelectingPutsAWindowOnTopWithItsOwnContents) {
    framed(1, 0, 0, 3, 10);
    write_text("one");
    framed(2, 0, 2, 3, 10);
    write_text("two");
    // Window 2 starts at column 2, so of window 1 only its left edge and the "o" show.
    EXPECT_EQ(row(1, 0, 12), "\xB3o\xB3two     \xB3");
    select_window(1);
    // The hidden "ne" comes back from window 1's own contents. Of window 2 the last two columns
    // still show, a blank and its right edge.
    EXPECT_EQ(row(1, 0, 12), "\xB3one     \xB3 \xB3");
    EXPECT_EQ(current_window(), 1);
}

TEST_F(Windows, SameNumberTwiceRemovesTheCurrentThenTheNewest) {
    framed(1, 0, 0, 3, 10);
    write_text("older");
    framed(1, 5, 0, 3, 10);
    write_text("newer");
    framed(2, 10, 0, 3, 10);
    // The newer window's text is at screen row 6, one below its top line at row 5.
    remove_window(1);  // the newest of number 1, as 2 is current
    EXPECT_EQ(row(6, 1, 5), "     ");
    EXPECT_EQ(row(1, 1, 5), "older");
    EXPECT_TRUE(window_exists(1));
    remove_window(1);
    EXPECT_FALSE(window_exists(1));
}

TEST_F(Windows, WriteTextNewlinesTabsAndWrapping) {
    framed(1, 0, 0, 4, 8);  // inside: 2 rows of 6
    // "ab" takes the first row and "cdefgh" the second. "ij" needs a third, so the inside scrolls
    // by one and "ab" is lost.
    write_text("ab\ncdefghij");
    EXPECT_EQ(row(1, 1, 6), "cdefgh");
    EXPECT_EQ(row(2, 1, 6), "ij    ");
    clear_window();
    write_text("ab\ncdefgh");
    EXPECT_EQ(row(1, 1, 6), "ab    ");
    EXPECT_EQ(row(2, 1, 6), "cdefgh");
    // A full last row with nothing after it does not scroll; more text does.
    write_text("Z");
    EXPECT_EQ(row(1, 1, 6), "cdefgh");
    EXPECT_EQ(row(2, 1, 6), "Z     ");
    clear_window();
    // The tab reaches past the 6 columns of the inside, so "b" starts the next row.
    write_text("a\tb");
    EXPECT_EQ(row(1, 1, 6), "a     ");
    EXPECT_EQ(row(2, 1, 6), "b     ");
}

TEST_F(Windows, WriteFieldPadsCutsAndKeepsAttributes) {
    framed(1, 0, 0, 3, 12);
    // The ten cells get an attribute unlike the window's 0x07, so the check at the end shows that
    // no write changed it.
    set_field_attribute(0, 0, 10, 0x70);
    struct Case {
        int col, len;
        std::string text, shown;
    };
    const Case cases[] = {
        {0, 6, "abc", "abc   "},
        {0, 6, "abcdefghij", "abcdef"},
        {2, 4, "x\ty\x01", "x y "},
        {0, 0, "ignored", ""},
    };
    for (const auto& c : cases) {
        write_field(0, 0, 10, "..........");
        write_field(0, c.col, c.len, c.text);
        // Only the field's own cells may differ from the dots. For column 2 and length 4, the tab
        // and the byte 1 show as blanks and the row reads "..x y ....". Length 0 changes nothing.
        std::string expect = std::string("..........").replace(static_cast<std::size_t>(c.col), c.shown.size(), c.shown);
        EXPECT_EQ(row(1, 1, 10), expect) << c.text;
    }
    for (int col = 1; col <= 10; ++col) EXPECT_EQ(screen_cell(1, col).attr, 0x70);
}

TEST_F(Windows, ScrollBothWays) {
    framed(1, 0, 0, 5, 5);
    write_text("aaa\nbbb\nccc");
    scroll_window(1);
    EXPECT_EQ(row(1, 1, 3), "bbb");
    EXPECT_EQ(row(2, 1, 3), "ccc");
    EXPECT_EQ(row(3, 1, 3), "   ");
    // A negative count moves the text down: "bbb" goes from row 1 to row 3 and "ccc" is pushed
    // out. "aaa", scrolled off before, does not return.
    scroll_window(-2);
    EXPECT_EQ(row(1, 1, 3), "   ");
    EXPECT_EQ(row(2, 1, 3), "   ");
    EXPECT_EQ(row(3, 1, 3), "bbb");
}

TEST_F(Windows, RemoveFrameKeepsTheFrameCharactersAsInside) {
    framed(1, 0, 0, 4, 6);
    write_text("x");
    remove_frame();
    WindowInfo i = window_info();
    EXPECT_FALSE(i.framed);
    EXPECT_EQ(i.inner_rows, 4);
    EXPECT_EQ(i.inner_cols, 6);
    EXPECT_EQ(row(0, 0, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
    // With the frame gone, position 0,0 is the window's corner cell, so the field overwrites the
    // old corner character.
    write_field(0, 0, 2, "ab");
    EXPECT_EQ(row(0, 0, 6), "ab\xC4\xC4\xC4\xBF");
    // A second removal fails, as the window has no frame any more.
    EXPECT_EQ(error_of([] { remove_frame(); }), 1212);
}

TEST_F(Windows, FrameAttributeZeroRemovesAndNonZeroAddsAFrame) {
    // The frame style is given here too, but the attribute 0 decides that no frame is drawn.
    make_window(1, 0x07, 0, "", 0, 0, 4, 6, true, 0, kSingleFrame);
    EXPECT_FALSE(window_info().framed);
    EXPECT_EQ(row(0, 0, 6), "      ");
    set_frame_attribute(0x0E);
    EXPECT_TRUE(window_info().framed);
    EXPECT_EQ(row(0, 0, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(screen_cell(0, 0).attr, 0x0E);
    set_frame_attribute(0);
    EXPECT_FALSE(window_info().framed);
}

TEST_F(Windows, SetWindowAttributeKeepsCharacters) {
    framed(1, 0, 0, 3, 6);
    write_text("abcd");
    set_window_attribute(0x4F);
    EXPECT_EQ(row(1, 1, 4), "abcd");
    EXPECT_EQ(screen_cell(1, 2).attr, 0x4F);
    // The frame has an attribute of its own and keeps it.
    EXPECT_EQ(screen_cell(0, 0).attr, 0x07);
}

TEST_F(Windows, MoveAndResizeKeepsTheInside) {
    framed(1, 0, 0, 4, 8);
    write_text("hello");
    move_window(10, 20, 5, 10);
    // The inside starts one cell in from the new corner 10,20. It is now 8 columns wide, so
    // "hello" is followed by three blanks.
    EXPECT_EQ(row(11, 21, 8), "hello   ");
    EXPECT_EQ(row(0, 0, 8), std::string(8, ' '));
    // Five rows from row 10 put the bottom line at row 14.
    EXPECT_EQ(row(14, 20, 10), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
}

TEST_F(Windows, NoClearFlagKeepsWhatWasBeneath) {
    framed(1, 0, 0, 3, 10);
    write_text("beneath");
    // The frameless window lies over the first four letters of "beneath". Without clearing they
    // show through until "XY" replaces the first two.
    make_window(2, 0x07, 0, "", 1, 1, 1, 4, false, 0, kSingleFrame);
    EXPECT_EQ(row(1, 1, 7), "beneath");
    write_text("XY");
    EXPECT_EQ(row(1, 1, 7), "XYneath");
}

TEST_F(Windows, CursorIsPlacedInsideTheCurrentWindow) {
    framed(1, 3, 5, 5, 10);
    set_cursor(2, 4);
    ScreenImage img = screen_image();
    // Top 3, one for the frame and row 2 give 6; left 5, one for the frame and column 4 give 10.
    EXPECT_EQ(img.cursor_row, 6);
    EXPECT_EQ(img.cursor_col, 10);
    show_cursor(false);
    EXPECT_FALSE(screen_image().cursor_on);
}

TEST_F(Windows, ErrorNumbers) {
    // Inside its frame this window has one row of three columns, so row 1 is already outside, and
    // so is a field of length 3 from column 1.
    auto small = [] { make_window(1, 7, 7, "", 0, 0, 3, 5, true, 0, kSingleFrame); };
    struct Case {
        const char* what;
        std::function<void()> op;
        int code;
    };
    // The screen has 25 rows and 80 columns: 78 + 3 and 76 + 5 pass the right edge, 23 + 3 the
    // bottom. Removing a number out of range is an error, but removing a valid number that no
    // window has is not.
    const Case cases[] = {
        {"row below 0", [] { make_window(1, 7, 7, "", -1, 0, 3, 3, true, 0, kSingleFrame); }, 1201},
        {"beyond the right edge", [] { make_window(1, 7, 7, "", 0, 78, 3, 3, true, 0, kSingleFrame); }, 1201},
        {"beyond the bottom", [] { make_window(1, 7, 7, "", 23, 0, 3, 3, true, 0, kSingleFrame); }, 1201},
        {"framed below 3", [] { make_window(1, 7, 7, "", 0, 0, 2, 10, true, 0, kSingleFrame); }, 1201},
        {"frameless width 0", [] { make_window(1, 7, 0, "", 0, 0, 1, 0, true, 0, kSingleFrame); }, 1201},
        {"number 0", [] { make_window(0, 7, 7, "", 0, 0, 3, 3, true, 0, kSingleFrame); }, 1203},
        {"number 128", [] { make_window(128, 7, 7, "", 0, 0, 3, 3, true, 0, kSingleFrame); }, 1203},
        {"select missing", [] { select_window(9); }, 1203},
        {"remove 128", [] { remove_window(128); }, 1209},
        {"remove 0", [] { remove_window(0); }, 1209},
        {"cursor outside", [&] { small(); set_cursor(1, 0); }, 1202},
        {"field too long", [&] { small(); write_field(0, 1, 3, "x"); }, 1202},
        {"field negative", [&] { small(); set_field_attribute(0, 0, -1, 7); }, 1202},
        {"attribute row outside", [&] { small(); set_field_attribute(1, 0, 1, 7); }, 1202},
        {"move off screen", [&] { small(); move_window(0, 76, 3, 5); }, 1206},
        {"move too small", [&] { small(); move_window(0, 0, 2, 5); }, 1206},
        {"frameless has no frame", [] { make_window(1, 7, 0, "", 0, 0, 3, 5, true, 0, kSingleFrame); remove_frame(); }, 1212},
        {"no such window is no error", [] { remove_window(5); }, 0},
    };
    for (const auto& c : cases) {
        start_headless();
        EXPECT_EQ(error_of(c.op), c.code) << c.what;
    }
}

TEST_F(Windows, AtMostFortyEightWindows) {
    // All the windows lie on the same cell, so the limit is on their count and not on the room
    // they take.
    for (int i = 0; i < kMaxWindows; ++i) make_window(1 + i, 7, 0, "", 0, 0, 1, 1, true, 0, kSingleFrame);
    // Number 100 is valid, as the same call after remove_all_windows shows, so the failure is due
    // to the count alone.
    EXPECT_EQ(error_of([] { make_window(100, 7, 0, "", 0, 0, 1, 1, true, 0, kSingleFrame); }), 1205);
    remove_all_windows();
    EXPECT_EQ(current_window(), kWholeScreen);
    EXPECT_EQ(error_of([] { make_window(100, 7, 0, "", 0, 0, 1, 1, true, 0, kSingleFrame); }), 0);
}

TEST_F(Windows, InteractiveAttributeChange) {
    struct Case {
        int start;
        std::vector<int> codes;
        int which;
        int result;
    };
    // Up and Down change the low four bits, Left and Right the high ones. From 0x17, Right twice
    // gives 0x37, 'x' is ignored and Up gives 0x36. Enter keeps the result, while Esc goes back to
    // the start, as 0x1E shows after Right.
    const Case cases[] = {
        {0x17, {key::Esc}, 0, 0x17},
        {0x17, {key::Down, key::Enter}, 0, 0x18},
        {0x10, {key::Up, key::Enter}, 0, 0x10},                // foreground 0: Up does nothing
        {0x07, {key::Left, key::Enter}, 0, 0x07},              // background 0: Left does nothing
        {0x70, {key::Right, key::Enter}, 0, 0x70},             // background 7: Right does nothing
        {0x1F, {key::Down, key::Enter}, 0, 0x1F},              // foreground 15: Down does nothing
        {0x97, {key::Left, key::Right, key::Enter}, 0, 0x87},  // blink: Left lowers, Right cannot raise
        {0x17, {key::Right, key::Right, 'x', key::Up, key::Enter}, 0, 0x36},
        {0x1E, {key::Right, key::Esc}, 1, 0x1E},
        {0x1E, {key::Right, key::Enter}, 1, 0x2E},
    };
    for (const auto& c : cases) {
        HeadlessBackend& b = start_headless();
        // `which` picks the attribute to change, 0 for the window's and 1 for the frame's; the
        // other one is 0x07.
        int screen = c.which == 0 ? c.start : 0x07, frame = c.which == 1 ? c.start : 0x07;
        make_window(91, screen, frame, "", 10, 40, 7, 30, true, kCentredTitle, kSingleFrame);
        // The keys are queued before the chooser runs, because it reads them until Enter or Esc
        // within a single call.
        for (int code : c.codes) b.type_code(code);
        EXPECT_EQ(change_attribute_interactively(c.which), c.result) << std::hex << c.start;
        WindowInfo i = window_info();
        EXPECT_EQ(i.number, 91);
        EXPECT_EQ(c.which == 0 ? i.screen_attr : i.frame_attr, c.result);
        // No key may be left over: the chooser has to read up to the last one of the case and end
        // there.
        EXPECT_EQ(b.keys_left(), 0u);
    }
}

TEST_F(Windows, AttributeChooserShowsItsWindowWhileChoosing) {
    make_window(91, 0x07, 0x07, "", 10, 40, 7, 30, true, kCentredTitle, kSingleFrame);
    // Without keys the chooser stops at its read; the screen shows its window.
    EXPECT_THROW(change_attribute_interactively(0), InputExhausted);
    // The last image presented is the one from just before the failed read, while screen_row below
    // gives the screen as it is now. The chooser's window must so be removed even when an
    // exception ends it.
    const ScreenImage& shown = keys->last_presented();
    std::string top;
    for (const Cell& c : shown.cells[4]) top += static_cast<char>(c.ch);
    EXPECT_NE(top.find(" Color selection "), std::string::npos);
    // And it is gone afterwards.
    EXPECT_EQ(screen_row(4).find("Color selection"), std::string::npos);
}

}  // namespace
