/*
 * Drives a scrolling list through its public calls and compares its page, its current item and the
 * screen with worked-out values. The tests define one list under the name "l", load text into it,
 * show it and send keys, and the list keeps its page under that name even while closed. Show calls
 * take column then row, but the screen helpers take row then column. Tests that reload an open
 * list call redraw_list before they read the new text from the screen.
 */
#include "toolkit/menus/long_menu.h"

#include "runtime/keys.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/named_windows.h"

namespace tk::test {
namespace {

const std::string kFrame(rt::kSingleFrame);
using rt::key::Down;
using rt::key::PgDn;
using rt::key::PgUp;
using rt::key::Up;

std::string numbered(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "item " + std::to_string(i) + "\n";
    return text;
}

class List : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The attributes are for text, frame and highlight, in that order.
        set_list_colors("Menu", 0x07, 0x07, 0x70);
        define_list("l", kFrame, 10, "Menu");
    }
    // Puts the highlight on (top, row) with Down and Up from item 0.
    void go_to(int top, int row) {
        // Nine Downs bring the highlight to the last row and further ones scroll the page by one,
        // so top + 9 presses end at (top, 9). For (10, 4) that is 19 Downs, then 5 Ups. The count
        // holds only for ten visible rows and a start at item 0.
        const int downs = top == 0 ? row : top + 9;
        for (int i = 0; i < downs; ++i) list_key("l", Down);
        if (top > 0)
            for (int i = row; i < 9; ++i) list_key("l", Up);
        ASSERT_EQ(page(), std::make_pair(top, row));
    }
    std::pair<int, int> page() { return {list_page("l")->top, list_page("l")->row}; }
};

TEST_F(List, ThirtyItemsInTenRows) {
    ASSERT_TRUE(load_list("l", numbered(30)));
    // Entries such as "item 10" have 7 characters and the frame adds 2 columns; ten rows and 2
    // frame rows give 12.
    EXPECT_EQ(window_size("l")->width, 9);
    EXPECT_EQ(window_size("l")->height, 12);
    ASSERT_TRUE(show_list("l", 2, 5));
    EXPECT_EQ(cells(6, 3, 7), "item 0 ");
    EXPECT_EQ(cells(15, 3, 7), "item 9 ");
    EXPECT_EQ(attr_map(6, 3, 7, 0x07, -1, 0x70), "bbbbbbb");
    EXPECT_EQ(list_item_count("l"), 30);
}

TEST_F(List, PagingTable) {
    struct Case {
        int top, row, code, new_top, new_row;
    };
    // PgDn goes to the last row first, and from there moves the page by 9, so the bottom item
    // becomes the top one. PgUp goes to row 0 first, and from there moves by 10. Both stop at the
    // ends: 12 + 9 is 21, but the last page starts at 30 - 10 = 20.
    const Case cases[] = {
        {0, 9, Down, 1, 9},   {1, 0, Up, 0, 0},     {0, 3, PgDn, 0, 9},   {0, 9, PgDn, 9, 9},
        {15, 9, PgDn, 20, 9}, {10, 4, PgUp, 10, 0}, {10, 0, PgUp, 0, 0},  {20, 0, PgUp, 10, 0},
        {5, 0, PgUp, 0, 0},   {0, 0, Up, 0, 0},     {20, 9, Down, 20, 9}, {20, 9, PgDn, 20, 9},
        {0, 0, PgUp, 0, 0},   {12, 9, PgDn, 20, 9},
    };
    for (const auto& c : cases) {
        SetUp();
        load_list("l", numbered(30));
        show_list("l", 2, 5);
        go_to(c.top, c.row);
        // A failed ASSERT inside go_to leaves only go_to, so the check is repeated here to end the
        // test before the key is sent.
        ASSERT_EQ(page(), std::make_pair(c.top, c.row)) << "setting up " << c.top << "," << c.row;
        list_key("l", c.code);
        EXPECT_EQ(page(), std::make_pair(c.new_top, c.new_row)) << c.top << "," << c.row << " key " << c.code;
        const int current = c.new_top + c.new_row;
        EXPECT_EQ(*list_current_item("l"), "item " + std::to_string(current));
        // The screen shows the page with the highlight on its row.
        std::string first = "item " + std::to_string(c.new_top);
        first.resize(7, ' ');
        EXPECT_EQ(cells(6, 3, 7), first);
        EXPECT_EQ(attr_map(6 + c.new_row, 3, 7, 0x07, -1, 0x70), "bbbbbbb");
    }
}

TEST_F(List, ThreeItems) {
    load_list("l", "a\nb\nc");
    // Ten rows are a limit, not a fixed size: three items and the frame take 5.
    EXPECT_EQ(window_size("l")->height, 5);
    show_list("l", 0, 0);
    list_key("l", PgDn);
    EXPECT_EQ(list_current_item("l"), "c");
    EXPECT_EQ(page(), std::make_pair(0, 2));
    list_key("l", PgUp);
    EXPECT_EQ(list_current_item("l"), "a");
}

TEST_F(List, HotKeysSearchDownwardOnly) {
    load_list("l", "Apple\nbanana\nAvocado\nCherry\n7up\n-dash");
    show_list("l", 0, 0);
    struct Case {
        int code;
        const char* item;
    };
    // A letter is looked for below the current item, in either case and without wrapping. The
    // second 'a' finds nothing under "Avocado" and 'b' does not go back up to "banana", yet the
    // key still returns true. 0x12D matches by its low byte, 0x2D, which is '-'.
    const Case walk[] = {{'a', "Avocado"}, {'a', "Avocado"}, {'c', "Cherry"}, {'b', "Cherry"},
                         {'7', "7up"},     {0x12D, "-dash"}, {'a', "-dash"}};
    for (const auto& c : walk) {
        EXPECT_TRUE(list_key("l", c.code));
        EXPECT_EQ(list_current_item("l"), c.item) << c.code;
    }
    SetUp();
    load_list("l", "Apple\nbanana\nAvocado\nCherry");
    show_list("l", 0, 0);
    list_key("l", 0x141);
    EXPECT_EQ(list_current_item("l"), "Avocado");
    EXPECT_EQ(list_item_count("l"), 4);
}

TEST_F(List, LoadingTrimsAndRejectsEmptyLines) {
    ASSERT_TRUE(load_list("l", "\n\n  Alpha\nBeta  \n\n\n"));
    EXPECT_EQ(list_text("l"), "Alpha\nBeta\n");
    // An empty line between entries fails the load, and the entries loaded before are gone as
    // well.
    EXPECT_FALSE(load_list("l", "Alpha\n\nBeta"));
    EXPECT_FALSE(list_current_item("l"));
    EXPECT_EQ(list_text("l"), "");
    EXPECT_FALSE(load_list("undefined", "x"));
    EXPECT_FALSE(show_list("undefined", 0, 0));
    EXPECT_TRUE(list_key("undefined", Down));
    ASSERT_TRUE(load_list_strings("l", {"one", "two"}));
    EXPECT_EQ(list_text("l"), "one\ntwo\n");
}

TEST_F(List, BlankTextKitEmptiesCatalogProgramKeeps) {
    load_list("l", "one\ntwo");
    list_key("l", Down);
    ASSERT_TRUE(load_list("l", " \n\t"));
    EXPECT_EQ(list_item_count("l"), 0);
    // The blank load succeeds and leaves no items, but the last current item is still remembered.
    // The list was never shown, so keys work on a closed list too.
    EXPECT_EQ(list_current_item("l"), "two");
    EXPECT_FALSE(show_list("l", 0, 0));
    EXPECT_EQ(rt::current_window(), rt::kWholeScreen);

    ProgramHooks catalog;
    catalog.kind = ProgramKind::catalog_program;
    install_program_hooks(catalog);
    load_list("l", "one\ntwo");
    ASSERT_TRUE(load_list("l", " \n\t"));
    // With the catalog kind the same blank load also returns true, but the old entries stay.
    EXPECT_EQ(list_text("l"), "one\ntwo\n");
    EXPECT_TRUE(show_list("l", 0, 0));
}

TEST_F(List, ClosingKeepsThePage) {
    load_list("l", numbered(30));
    show_list("l", 2, 5);
    // Nine presses reach the last row and three more scroll, which gives page (3, 9).
    for (int i = 0; i < 12; ++i) list_key("l", Down);
    close_list("l");
    EXPECT_EQ(cells(6, 3, 7), std::string(7, ' '));
    show_list("l", 2, 5);
    EXPECT_EQ(page(), std::make_pair(3, 9));
    EXPECT_EQ(cells(6, 3, 7), "item 3 ");
    EXPECT_TRUE(set_list_state("l", "item 0"));
    EXPECT_FALSE(set_list_state("l", "none"));
    EXPECT_EQ(page(), std::make_pair(0, 0));
}

TEST_F(List, WideEntriesAreClampedToTheScreen) {
    // Entries too wide for the place the list opens at move it left ...
    load_list("l", "short\n" + std::string(60, 'W') + "\n");
    ASSERT_EQ(error_of([] { show_list("l", 35, 2); }), 0);
    // 60 characters and the frame make 62 columns, so the window moves left from 35 to 80 - 62 =
    // 18.
    EXPECT_EQ(window_position("l")->first, 18);
    EXPECT_EQ(cells(4, 18 + 1 + 60, 1), "\xB3");
    close_list("l");
    // ... and entries wider than the screen are cut.
    load_list("l", "short\n" + std::string(100, 'X') + "Y\n");
    ASSERT_EQ(error_of([] { show_list("l", 35, 2); }), 0);
    EXPECT_EQ(window_position("l")->first, 0);
    EXPECT_EQ(cells(4, 0, 80), '\xB3' + std::string(78, 'X') + "\xB3");
    EXPECT_EQ(attr_map(3, 1, 78, 0x07, -1, 0x70), std::string(78, 'b'));
    list_key("l", Down);
    EXPECT_EQ(attr_map(4, 1, 78, 0x07, -1, 0x70), std::string(78, 'b'));
    // Only the drawing is cut to 78 columns; the item keeps its 101 characters.
    EXPECT_EQ(list_current_item("l"), std::string(100, 'X') + "Y");
    // A reload that widens an open list keeps it on the screen.
    load_list("l", "a\nb");
    close_list("l");
    show_list("l", 70, 2);
    load_list("l", std::string(30, 'Z'));
    ASSERT_EQ(error_of([] { redraw_list("l"); }), 0);
    // The new width is 32, so the redraw moves the window from column 70 to 80 - 32 = 48.
    EXPECT_EQ(cells(3, 48, 32), '\xB3' + std::string(30, 'Z') + "\xB3");
}

TEST_F(List, RedrawAppliesAReloadAndNewColours) {
    load_list("l", "one\ntwo\nthree");
    show_list("l", 0, 0);
    load_list("l", "alpha\nbeta");
    set_list_colors("Menu", 0x17, 0x1E, 0x4F);
    ASSERT_TRUE(redraw_list("l"));
    EXPECT_EQ(cells(0, 0, 7), "\xDA\xC4\xC4\xC4\xC4\xC4\xBF");
    // The literal is split because "\xB3a" would read the 'a' as another hex digit.
    EXPECT_EQ(cells(1, 0, 7), "\xB3" "alpha\xB3");
    EXPECT_EQ(cells(3, 0, 7), "\xC0\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(attr_map(1, 1, 5, 0x17, -1, 0x4F), "bbbbb");
    EXPECT_EQ(attr_map(2, 1, 5, 0x17, -1, 0x4F), "     ");
    EXPECT_EQ(rt::screen_cell(0, 0).attr, 0x1E);
}

TEST_F(List, RedrawDrawsInTheListsWindowWhicheverIsCurrent) {
    load_list("l", "one\ntwo\nthree");
    show_list("l", 0, 0);
    // A window of one row opened later is the current one.
    set_window_colors("Window", 0x07, 0x07);
    define_window("line", 20, 3, kFrame, "", 255, "Window");
    ASSERT_TRUE(open_window("line", 30, 10));
    const int line = rt::current_window();
    // The current window has a single inner row, so the three items fit only if the redraw
    // switches to the list's own window and then back.
    ASSERT_EQ(error_of([] { redraw_list("l"); }), 0);
    EXPECT_EQ(cells(3, 1, 5), "three");
    EXPECT_EQ(cells(11, 31, 5), "     ");
    EXPECT_EQ(rt::current_window(), line);
}

}  // namespace
}  // namespace tk::test
