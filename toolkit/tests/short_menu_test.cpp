/*
 * Builds small menu boxes from newline-separated items, moves their bar with key codes and checks
 * the marks and the remembered item. A box is built once and can then be shown and closed many
 * times; its current item belongs to the name and not to the window. box_key moves the bar and
 * says whether the code was a move, and leaves acting on the choice to its caller. Colours must be
 * set under the box's colour set before it is shown.
 */
#include "toolkit/menus/short_menu.h"

#include "runtime/keys.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/named_windows.h"

namespace tk::test {
namespace {

const std::string kFrame(rt::kSingleFrame);

class Box : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // In order: the inside, the frame, the hot key letter and the bar. The last two differ
        // from the rest so that marks() can tell them apart.
        set_box_colors("Menu", 0x07, 0x07, 0x0F, 0x70);
    }
    void file_box() {
        ASSERT_TRUE(build_box("File", "Create\noPen\ncLose\nDelete\ncOpy", 8, 8, kFrame, "Menu"));
    }
    // Attribute map of inner row r of a box opened at (2, 2).
    std::string marks(int r, int width = 6) { return attr_map(3 + r, 3, width, 0x07, 0x0F, 0x70); }
    // The name must belong to a built box, since the optional is read without a check.
    Symbol current(const Symbol& box = "File") { return *box_current_item(box); }
};

TEST_F(Box, OpensWithItemsHotKeysAndTheBar) {
    file_box();
    ASSERT_TRUE(show_box("File", 2, 2));
    EXPECT_EQ(cells(2, 2, 8), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(cells(3, 2, 8), "\xB3" "Create\xB3");
    EXPECT_EQ(cells(7, 2, 8), "\xB3" "cOpy  \xB3");
    EXPECT_EQ(cells(8, 2, 8), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(marks(0), "bbbbbb");
    // The hot key is the first capital, here the P at position 1. In the row above, the bar covers
    // the whole item and hides its mark.
    EXPECT_EQ(marks(1), " h    ");
    EXPECT_EQ(marks(2), " h    ");
    EXPECT_EQ(marks(3), "h     ");
    EXPECT_EQ(marks(4), " h    ");
    // Five items and two frame rows.
    EXPECT_EQ(window_size("File")->height, 7);
}

TEST_F(Box, KeysMoveTheBar) {
    file_box();
    show_box("File", 2, 2);
    struct Case {
        int code;
        bool moves;
        const char* item;
    };
    // The bar starts on Create, so Up wraps to the last item and Down wraps back. The letter o
    // finds cOpy and not oPen, as only capitals are hot keys, and typing it again still counts as
    // a move. 0x14C reaches cLose through its low byte, 'L', while 0x141 fails because no item has
    // an A as its hot key. Enter is no move.
    const Case walk[] = {
        {rt::key::Up, true, "cOpy"},     {rt::key::Down, true, "Create"}, {'o', true, "cOpy"},
        {'O', true, "cOpy"},             {'p', true, "oPen"},             {'x', false, "oPen"},
        {0x141, false, "oPen"},          {0x14C, true, "cLose"},          {rt::key::Enter, false, "cLose"},
        {rt::key::Down, true, "Delete"},
    };
    for (const auto& c : walk) {
        EXPECT_EQ(box_key("File", c.code), c.moves) << c.code;
        EXPECT_EQ(current(), c.item) << c.code;
    }
    // Items are numbered from 0, so Delete, the fourth, is 3.
    EXPECT_EQ(get_box_state("File")->number, 3);
    EXPECT_EQ(marks(0), "h     ");  // Create lost the bar, kept its mark
    EXPECT_EQ(marks(2), " h    ");
    EXPECT_EQ(marks(3), "bbbbbb");
}

TEST_F(Box, OneItemSharedAndMissingHotKeys) {
    build_box("One", "Only", 6, 6, kFrame, "Menu");
    show_box("One", 0, 0);
    // With one item the bar wraps onto itself, and that still counts as a move.
    EXPECT_TRUE(box_key("One", rt::key::Up));
    EXPECT_TRUE(box_key("One", rt::key::Down));
    EXPECT_EQ(current("One"), "Only");

    build_box("Two", "Alpha\nAlso\nplain", 7, 7, kFrame, "Menu");
    show_box("Two", 20, 0);
    box_key("Two", rt::key::Down);
    // Two items share the A. From Also the key goes to Alpha, the first match from the top, and
    // not on to the next one.
    EXPECT_TRUE(box_key("Two", 'a'));
    EXPECT_EQ(current("Two"), "Alpha");
    box_key("Two", rt::key::Up);
    EXPECT_EQ(current("Two"), "plain");
    box_key("Two", rt::key::Up);  // plain leaves the bar: no mark for it
    EXPECT_EQ(attr_map(3, 21, 5, 0x07, 0x0F, 0x70), "     ");
    // "plain" has no capital and so no hot key, which leaves A as the only letter that this box
    // answers to.
    for (char c = 'B'; c <= 'Z'; ++c) {
        EXPECT_FALSE(box_key("Two", c)) << c;
    }
}

TEST_F(Box, StateSurvivesClosingAndCanBeSetWithoutDrawing) {
    file_box();
    show_box("File", 2, 2);
    box_key("File", rt::key::Down);
    box_key("File", rt::key::Down);
    ASSERT_TRUE(close_box("File"));
    EXPECT_EQ(cells(3, 2, 8), std::string(8, ' '));
    // Showing the box again puts the bar on cLose, where the two Downs left it, and not on the
    // first item.
    show_box("File", 2, 2);
    EXPECT_EQ(marks(2), "bbbbbb");
    close_box("File");
    EXPECT_FALSE(set_box_state("File", "Nothing"));
    EXPECT_EQ(current(), "cLose");
    // A closed box takes the new item without painting; it shows at the next opening.
    EXPECT_TRUE(set_box_state("File", "Delete"));
    EXPECT_EQ(cells(3, 2, 8), std::string(8, ' '));
    show_box("File", 2, 2);
    EXPECT_EQ(marks(3), "bbbbbb");
    EXPECT_FALSE(box_current_item("never"));
    EXPECT_FALSE(get_box_state("never"));
}

TEST_F(Box, StatesStandInTheOrderOfTheirLastChange) {
    file_box();
    build_box("sYstem", "Colors\nKeyboard", 9, 24, kFrame, "Menu");
    build_box("Catalog", "Title\nNews", 17, 17, kFrame, "Menu");
    show_box("File", 2, 2);
    box_key("File", rt::key::Down);
    close_box("File");
    set_box_state("sYstem", "Keyboard");
    // A change moves a box to the end. Built as File, sYstem, Catalog, the order becomes sYstem,
    // Catalog, File after the key and Catalog, File, sYstem after the last call.
    auto all = each_box_state();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].box, "Catalog");
    EXPECT_EQ(all[1].box, "File");
    EXPECT_EQ(all[1].item, "oPen");
    EXPECT_EQ(all[2].box, "sYstem");
    EXPECT_EQ(all[2].item, "Keyboard");
}

TEST_F(Box, NotesBehindItems) {
    build_box("sYstem", "Colors\nKeyboard", 9, 24, kFrame, "Menu");
    // A closed box records the note; the last note wins.
    EXPECT_TRUE(set_box_item_text("sYstem", "Keyboard", ": Sprint"));
    EXPECT_TRUE(set_box_item_text("sYstem", "Keyboard", ": WordStar"));
    // An empty note for an unknown item passes, as there is nothing to record; a real note below
    // fails.
    EXPECT_TRUE(set_box_item_text("sYstem", "Nothing", ""));
    EXPECT_FALSE(set_box_item_text("sYstem", "Nothing", "x"));
    EXPECT_EQ(box_item_text("sYstem", "Keyboard"), ": WordStar");
    show_box("sYstem", 10, 2);
    EXPECT_EQ(cells(4, 10, 24), "\xB3Keyboard : WordStar   \xB3");
    // On an open box it shows at once, and the current window stays.
    set_window_colors("Window", 7, 7);
    define_window("other", 10, 3, kFrame, "", 255, "Window");
    open_window("other", 50, 10);
    // The box is drawn into although another window is current, and that window must be current
    // again afterwards.
    EXPECT_TRUE(set_box_item_text("sYstem", "Keyboard", ": Multimate"));
    EXPECT_EQ(cells(4, 10, 24), "\xB3Keyboard : Multimate  \xB3");
    EXPECT_EQ(current_window_name(), "other");
}

TEST_F(Box, RedrawTakesNewColours) {
    file_box();
    show_box("File", 2, 2);
    box_key("File", 'd');
    set_window_colors("Window", 7, 7);
    define_window("other", 10, 3, kFrame, "", 255, "Window");
    open_window("other", 50, 10);
    set_box_colors("Menu", 0x17, 0x1E, 0x1F, 0x4F);
    // New colours reach an open box through redraw_box alone, which also keeps the bar on Delete.
    EXPECT_EQ(marks(3), "bbbbbb");  // the open box keeps its look
    ASSERT_TRUE(redraw_box("File"));
    EXPECT_EQ(attr_map(6, 3, 6, 0x17, 0x1F, 0x4F), "bbbbbb");
    EXPECT_EQ(attr_map(3, 3, 6, 0x17, 0x1F, 0x4F), "h     ");
    EXPECT_EQ(rt::screen_cell(2, 2).attr, 0x1E);
    EXPECT_EQ(current_window_name(), "other");
}

TEST_F(Box, BuildAndShowFailures) {
    EXPECT_FALSE(build_box("Empty", "", 5, 5, kFrame, "Menu"));
    // One empty line among the items is enough to refuse the whole box.
    EXPECT_FALSE(build_box("Gap", "a\n\nb", 5, 5, kFrame, "Menu"));
    EXPECT_FALSE(show_box("Empty", 0, 0));
    EXPECT_FALSE(show_box("never", 0, 0));
    // This fills the two window colours but no hot key or bar colour, so the box can be built
    // against "Plain" but not shown.
    set_window_colors("Plain", 7, 7);
    build_box("NoMenuColours", "A", 3, 3, kFrame, "Plain");
    EXPECT_FALSE(show_box("NoMenuColours", 0, 0));
    // None of the failed openings may leave a window behind.
    EXPECT_EQ(rt::current_window(), rt::kWholeScreen);
}

}  // namespace
}  // namespace tk::test
