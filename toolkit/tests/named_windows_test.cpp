/*
 * Opens, writes, refreshes and closes windows addressed by name, and checks the outcome cell by
 * cell on the runtime's screen. A window needs a definition and a filled colour set before it can
 * open; the fixture fills "Window", and define() registers a name that uses it. Later calls find
 * the window through its name, and the tests then compare characters, attributes and the current
 * window. Many failures come back as false or an empty value; the ones that raise an error are
 * read as a number through error_of.
 */
#include "toolkit/windows/named_windows.h"

#include "runtime/windows.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace tk::test {
namespace {

const std::string kFrame(rt::kSingleFrame);

class NamedWindows : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // Cells inside get 0x1F and the frame gets 0x1E; the two differ so that a test can tell
        // which one painted a cell.
        set_window_colors("Window", 0x1F, 0x1E);
    }
    void define(const Symbol& name, int width = 10, int height = 4, std::string_view title = "") {
        define_window(name, width, height, kFrame, title, 255, "Window");
    }
};

TEST_F(NamedWindows, NamesKeepTheirNumbers) {
    define("a");
    define("b");
    // A new size for a known name takes no new number, so "c" below gets 3 and not 4.
    define("a", 20, 5);
    define("c");
    EXPECT_EQ(window_number("a"), 1);
    EXPECT_EQ(window_number("b"), 2);
    EXPECT_EQ(window_number("c"), 3);
    ASSERT_TRUE(window_size("a"));
    EXPECT_EQ(window_size("a")->width, 20);
}

TEST_F(NamedWindows, NumbersSkipTheChoosersAndStopAt127) {
    // w1 to w90 take 1 to 90, then 91 and 92 are passed over: w91 gets 93 and w125 gets 125 + 2 =
    // 127.
    for (int i = 1; i <= 125; ++i) define('w' + std::to_string(i));
    EXPECT_EQ(window_number("w90"), 90);
    EXPECT_EQ(window_number("w91"), 93);
    EXPECT_EQ(window_number("w125"), 127);
    EXPECT_EQ(error_of([&] { define("one too many"); }), 1205);
    // The failed definition must leave no half-registered name behind.
    EXPECT_FALSE(window_number("one too many"));
    // Redefining a name needs no new number.
    EXPECT_EQ(error_of([&] { define("w1", 12, 4); }), 0);
}

TEST_F(NamedWindows, UndefinedNamesFail) {
    // Without a definition each of these calls answers with false or an empty value and raises no
    // error.
    EXPECT_FALSE(set_window_size("x", 5, 5));
    EXPECT_FALSE(window_size("x"));
    EXPECT_FALSE(open_window("x", 0, 0));
    EXPECT_FALSE(close_window("x"));
    EXPECT_FALSE(activate_window("x"));
    EXPECT_FALSE(refresh_window("x"));
    EXPECT_FALSE(clear_window("x"));
    EXPECT_FALSE(write_in_window("x", 0, 0, "t"));
    EXPECT_FALSE(remove_window_frame("x"));
    EXPECT_FALSE(window_offset("x", 0, 0));
}

TEST_F(NamedWindows, OpenNeedsTheColourSet) {
    // Defining against an unfilled colour set is accepted; the lack shows at opening, which must
    // then leave the whole screen current.
    define_window("m", 10, 4, kFrame, "", 255, "Menu");
    EXPECT_FALSE(open_window("m", 0, 0));
    EXPECT_EQ(rt::current_window(), rt::kWholeScreen);
    EXPECT_FALSE(get_window_colors("Menu"));
}

TEST_F(NamedWindows, OpenDrawsInTheSetsColoursAndClosesByName) {
    define("a", 10, 4, "T");
    ASSERT_TRUE(open_window("a", 5, 2));
    // open_window takes column then row, while cells takes row then column, so the window opened
    // at (5, 2) is read from row 2, column 5.
    EXPECT_EQ(cells(2, 5, 10), "\xDA\xC4\xC4\xC4T\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(rt::screen_cell(2, 5).attr, 0x1E);
    EXPECT_EQ(rt::screen_cell(3, 6).attr, 0x1F);
    EXPECT_EQ(current_window_name(), "a");
    ASSERT_TRUE(close_window("a"));
    EXPECT_EQ(cells(2, 5, 10), std::string(10, ' '));
    // The name is still defined but has no window now. These calls answer false, while removing
    // the frame raises 1203.
    EXPECT_FALSE(close_window("a"));
    EXPECT_FALSE(activate_window("a"));
    EXPECT_FALSE(clear_window("a"));
    EXPECT_FALSE(write_in_window("a", 0, 0, "x"));
    EXPECT_EQ(error_of([] { remove_window_frame("a"); }), 1203);
}

TEST_F(NamedWindows, OpeningTwiceStacksTwoWindows) {
    define("a");
    open_window("a", 0, 0);
    write_in_window("a", 0, 0, "old");
    // The second window starts one row down and two columns right, so its inside begins at row 2,
    // column 3. Work by name goes to this newer window until it closes.
    open_window("a", 2, 1);
    write_in_window("a", 0, 0, "new");
    EXPECT_EQ(cells(2, 3, 3), "new");
    ASSERT_TRUE(close_window("a"));
    EXPECT_EQ(cells(1, 1, 3), "old");
    // The older position entry went first.
    EXPECT_EQ(window_offset("a", 2, 1)->dcol, 0);
    ASSERT_TRUE(close_window("a"));
    EXPECT_EQ(cells(1, 1, 3), "   ");
    EXPECT_FALSE(close_window("a"));
}

TEST_F(NamedWindows, WorkInsideGivesBackTheCurrentWindow) {
    define("a");
    define("b", 10, 4);
    open_window("a", 0, 0);
    open_window("b", 20, 0);
    ASSERT_TRUE(write_in_window("a", 0, 0, "hi"));
    EXPECT_EQ(cells(1, 1, 2), "hi");  // inside the frame
    EXPECT_EQ(current_window_name(), "b");
    // Row comes before column here, unlike in write_in_window: inside row 0, column 1 is screen
    // cell (1, 2).
    ASSERT_TRUE(set_field_attribute_in_window("a", 0, 1, 1, 0x70));
    EXPECT_EQ(rt::screen_cell(1, 2).attr, 0x70);
    ASSERT_TRUE(clear_window("a"));
    EXPECT_EQ(cells(1, 1, 2), "  ");
    EXPECT_EQ(current_window_name(), "b");
    // The whole screen is current again too.
    rt::select_window(rt::kWholeScreen);
    ASSERT_TRUE(write_in_window("b", 1, 1, "x"));
    EXPECT_EQ(rt::current_window(), rt::kWholeScreen);
    EXPECT_FALSE(current_window_name());
    // A write outside the inside is the layer's error.
    EXPECT_EQ(error_of([] { write_in_window("a", 8, 0, "x"); }), 1202);
}

// A window beneath others is written, cleared and refreshed where it
// stands: it does not come forward over them, and it does not become the
// window that is current when the newest one closes.
TEST_F(NamedWindows, WorkInsideLeavesTheWindowsInTheirOrder) {
    define("under", 20, 6);
    define("middle", 10, 4);
    define("top", 10, 4);
    open_window("under", 0, 0);
    open_window("middle", 4, 2);
    open_window("top", 30, 0);
    // The top edge of the middle window lies across the window beneath, so any redraw of "under"
    // that came forward would change these cells.
    const std::string middle_top = cells(2, 4, 10);
    ASSERT_TRUE(write_in_window("under", 0, 0, std::string(18, 'u')));
    ASSERT_TRUE(write_in_window("under", 0, 2, std::string(18, 'u')));
    ASSERT_TRUE(clear_window("under"));
    ASSERT_TRUE(write_in_window("under", 0, 2, std::string(18, 'u')));
    set_window_colors("Window", 0x4F, 0x4E);
    ASSERT_TRUE(refresh_window("under"));
    EXPECT_EQ(cells(2, 4, 10), middle_top);
    // Inside row 2 is screen row 3, columns 1 to 18. The middle window covers columns 4 to 13,
    // which leaves 3 + 5 = 8 letters in view.
    EXPECT_EQ(cells(3, 1, 3) + cells(3, 14, 5), "uuuuuuuu");  // beside the middle window
    EXPECT_EQ(cells(3, 5, 8), "        ");                    // hidden under it
    EXPECT_EQ(rt::screen_cell(0, 0).attr, 0x4E);
    EXPECT_EQ(current_window_name(), "top");
    ASSERT_TRUE(close_window("top"));
    EXPECT_EQ(current_window_name(), "middle");
    ASSERT_TRUE(close_window("middle"));
    // The hidden part of the text was kept too: all 18 letters show once nothing covers them, even
    // after the refresh.
    EXPECT_EQ(cells(3, 1, 18), std::string(18, 'u'));
}

TEST_F(NamedWindows, DirectWindowsHaveNoName) {
    define("a");
    open_window("a", 0, 0);
    // This window is made through the runtime by number, so no name belongs to it, although "a" is
    // still open beneath.
    rt::make_window(kChooserWindow, 7, 7, "", 10, 40, 7, 30, true, 255, rt::kSingleFrame);
    EXPECT_FALSE(current_window_name());
}

TEST_F(NamedWindows, RedefiningAnOpenWindowTakesEffectOnRefresh) {
    define("a", 10, 4, "T");
    open_window("a", 0, 0);
    define("a", 12, 5, "NEW");
    // Redefining paints nothing: the old window is still 10 wide, with two blanks after it.
    EXPECT_EQ(cells(0, 0, 12), "\xDA\xC4\xC4\xC4T\xC4\xC4\xC4\xC4\xBF  ");
    set_window_colors("Window", 0x30, 0x4E);
    ASSERT_TRUE(refresh_window("a"));
    // The refresh takes the new width but keeps the title "T", set (10 - 1) / 2 = 4 cells in from
    // the corner.
    EXPECT_EQ(cells(0, 0, 12), "\xDA\xC4\xC4\xC4\xC4T\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(rt::screen_cell(4, 0).ch, 0xC0);
    EXPECT_EQ(rt::screen_cell(0, 0).attr, 0x4E);
    EXPECT_EQ(rt::screen_cell(1, 1).attr, 0x30);
    ASSERT_TRUE(close_window("a"));
    EXPECT_EQ(cells(0, 0, 12), std::string(12, ' '));
}

TEST_F(NamedWindows, FrameAttributeZeroMeansFrameless) {
    set_window_colors("Window", 0x17, 0);
    define("a");
    open_window("a", 0, 0);
    write_in_window("a", 0, 0, "x");
    // With no frame the inside starts at the window's own corner, so the text lands on screen cell
    // (0, 0).
    EXPECT_EQ(cells(0, 0, 1), "x");
    set_window_colors("Window", 0x17, 0x17);
    // Refreshing reads the colour set again, so a frame can appear or vanish on a window that is
    // already open.
    refresh_window("a");
    EXPECT_EQ(rt::screen_cell(0, 0).ch, 0xDA);
    set_window_colors("Window", 0x17, 0);
    refresh_window("a");
    write_in_window("a", 0, 0, "y");
    EXPECT_EQ(cells(0, 0, 1), "y");
}

TEST_F(NamedWindows, ColourSetsKeepTheLastValues) {
    set_window_colors("Menu", 1, 2);
    set_window_colors("Menu", 3, 4);
    ASSERT_TRUE(get_window_colors("Menu"));
    EXPECT_EQ(get_window_colors("Menu")->screen, 3);
    EXPECT_EQ(get_window_colors("Menu")->frame, 4);
}

TEST_F(NamedWindows, Offsets) {
    define("a", 10, 4);
    EXPECT_FALSE(window_offset("a", 0, 0));
    open_window("a", 10, 5);
    auto o = window_offset("a", 4, 2);
    ASSERT_TRUE(o);
    // The offset is the window's position minus the given point: 10 - 4 = 6 columns and 5 - 2 = 3
    // rows.
    EXPECT_EQ(o->dcol, 6);
    EXPECT_EQ(o->drow, 3);
    // The point lies to the right of the window's left edge: 10 - 12 is negative, so there is no
    // offset.
    EXPECT_FALSE(window_offset("a", 12, 5));
    EXPECT_FALSE(window_offset("a", 10, 0));  // 5 rows is more than the height
}

TEST_F(NamedWindows, RemovingTheFrameGrowsTheInside) {
    define("a");
    open_window("a", 0, 0);
    ASSERT_TRUE(remove_window_frame("a"));
    write_in_window("a", 0, 0, "x");
    // Inside (0, 0) is now the old corner. The rest of the drawn edge is not wiped, so a line
    // character still follows the text.
    EXPECT_EQ(cells(0, 0, 2), "x\xC4");
    EXPECT_EQ(error_of([] { remove_window_frame("a"); }), 1212);
}

}  // namespace
}  // namespace tk::test
