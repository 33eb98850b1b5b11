/*
 * Opens, moves and closes the wait window on the headless screen and reads back its cells,
 * attributes and the current window's name. A key must have a position before a window can be
 * opened under it, so each test first calls one of the two set-up helpers. These stand for two
 * behaviours: with the default hooks the wait window becomes current and closing it twice is
 * harmless, while the catalog program keeps its own window current and needs one to be open.
 */
#include "toolkit/windows/wait_window.h"

#include "runtime/windows.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace tk::test {
namespace {

// 13 cells wide: the 11 characters of the text and a border cell on either side.
const std::string kFrameTop = '\xDA' + std::string(11, '\xC4') + "\xBF";
const std::string kTextRow = "\xB3" "Please wait" "\xB3";

class WaitWindow : public ToolkitTest {
protected:
    // The base set-up goes first because it resets the toolkit on which the colours are then set.
    void SetUp() override {
        ToolkitTest::SetUp();
        set_screen_colors(0x07, 0x07, 0x0F);
    }
    void kit_positions() {
        define_wait_position("product_entry", 0, 3);
        define_wait_position("product", 0, 3);
        define_wait_position("revise", 0, 3);
    }
    // Replaces the empty hooks that the base set-up installed.
    void catalog_program() {
        ProgramHooks hooks;
        hooks.kind = ProgramKind::catalog_program;
        install_program_hooks(hooks);
        define_wait_position("product", 0, 5);
    }
    bool shown_at(int col, int row) {
        return cells(row, col, 13) == kFrameTop && cells(row + 1, col, 13) == kTextRow;
    }
    // Searches every row for the text, so a window left at an unexpected place is found too.
    bool shown_anywhere() {
        for (int r = 0; r < rt::kScreenRows; ++r)
            if (rt::screen_row(r).find("Please wait") != std::string::npos) return true;
        return false;
    }
};

TEST_F(WaitWindow, KitShowsBlinkingTextAndStaysCurrent) {
    kit_positions();
    ASSERT_TRUE(open_wait_window("product_entry"));
    EXPECT_TRUE(shown_at(0, 3));
    EXPECT_EQ(cells(5, 0, 13), '\xC0' + std::string(11, '\xC4') + "\xD9");
    // 0x87 is the screen attribute 0x07 with the blink bit 0x80 added.
    EXPECT_EQ(attrs(4, 1, 11), "87 87 87 87 87 87 87 87 87 87 87");
    EXPECT_EQ(current_window_name(), kWaitWindow);
    // The cursor counts from the inside of the current window: 0, 0 lands on screen row 4, column
    // 1, and overwrites the P.
    rt::set_cursor(0, 0);
    rt::write_text("X");
    EXPECT_EQ(cells(4, 1, 3), "Xle");
    ASSERT_TRUE(close_wait_window());
    EXPECT_FALSE(shown_anywhere());
}

TEST_F(WaitWindow, ScreenAttributeWithBlinkBitSetDoesNotBlink) {
    set_screen_colors(0x97, 0x07, 0x0F);
    kit_positions();
    ASSERT_TRUE(open_wait_window("revise"));
    // The blink bit is flipped, not just set: 0x97 becomes 0x17.
    EXPECT_EQ(attrs(4, 1, 2), "17 17");
}

TEST_F(WaitWindow, UnknownKeyShowsNothingAndFirstPositionStays) {
    kit_positions();
    // A second position for the same key is ignored.
    define_wait_position("revise", 40, 10);
    EXPECT_FALSE(open_wait_window("invoice"));
    EXPECT_FALSE(shown_anywhere());
    ASSERT_TRUE(open_wait_window("revise"));
    EXPECT_TRUE(shown_at(0, 3));
}

TEST_F(WaitWindow, OpeningWhileOpenMovesTheOneWindow) {
    kit_positions();
    define_wait_position("elsewhere", 30, 12);
    ASSERT_TRUE(open_wait_window("product_entry"));
    ASSERT_TRUE(open_wait_window("product"));  // the catalog build inside a Master command
    // One close is enough after two opens, since the second open reuses the window instead of
    // stacking another.
    ASSERT_TRUE(close_wait_window());
    EXPECT_FALSE(shown_anywhere());

    ASSERT_TRUE(open_wait_window("product"));
    ASSERT_TRUE(open_wait_window("elsewhere"));
    EXPECT_TRUE(shown_at(30, 12));
    // The cells at the old place must be blank again after the move.
    EXPECT_EQ(cells(3, 0, 13), std::string(13, ' '));
    ASSERT_TRUE(close_wait_window());
    EXPECT_FALSE(shown_anywhere());
}

TEST_F(WaitWindow, KitCloseSucceedsWhenNothingIsOpen) {
    kit_positions();
    EXPECT_TRUE(close_wait_window());
}

TEST_F(WaitWindow, CatalogProgramKeepsTheCurrentWindow) {
    catalog_program();
    define_window("display", 60, 20, rt::kSingleFrame, "", 255, kWindowColours);
    ASSERT_TRUE(open_window("display", 20, 2));
    ASSERT_TRUE(open_wait_window("product"));
    EXPECT_TRUE(shown_at(0, 5));
    EXPECT_EQ(attrs(6, 1, 11), "87 87 87 87 87 87 87 87 87 87 87");
    EXPECT_EQ(current_window_name(), "display");
    ASSERT_TRUE(close_wait_window());
    EXPECT_FALSE(shown_anywhere());
    EXPECT_EQ(current_window_name(), "display");
    EXPECT_FALSE(close_wait_window());  // not open
}

TEST_F(WaitWindow, CatalogProgramNeedsANamedCurrentWindow) {
    catalog_program();
    // No window has been opened yet, so there is no name to return to and the call fails without
    // drawing.
    EXPECT_FALSE(open_wait_window("product"));
    EXPECT_FALSE(shown_anywhere());
}

}  // namespace
}  // namespace tk::test
