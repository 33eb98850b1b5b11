/*
 * Checks how colours set once spread to windows, menu boxes and list boxes, and how menus and list
 * boxes are built from plain texts. The fixture resets the toolkit before each test, so the colour
 * getters start out empty and each test sets its own colours first.
 */
#include "toolkit/menus/window_layer.h"

#include "toolkit/menus/long_menu.h"
#include "toolkit/menus/short_menu.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/named_windows.h"

namespace tk::test {
namespace {

using Layer = ToolkitTest;

TEST_F(Layer, ScreenColoursAndTheFirstHighlight) {
    EXPECT_FALSE(get_screen_colors());
    set_screen_colors(0x1F, 0x1E, 15);
    auto c = get_screen_colors();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->screen, 0x1F);
    EXPECT_EQ(c->frame, 0x1E);
    EXPECT_EQ(c->highlight, 15);
    // The banner's frame takes the screen colour 0x1F, not the frame colour 0x1E.
    EXPECT_EQ(get_window_colors("banner_window")->frame, 0x1F);
    set_screen_colors(0x70, 0x70, 14);
    EXPECT_EQ(get_screen_colors()->screen, 0x70);
    EXPECT_EQ(get_window_colors("banner_window")->screen, 0x70);
    // Later calls change the screen and frame colours, but the highlight stays at the first value,
    // 15, although 14 was passed.
    EXPECT_EQ(get_screen_colors()->highlight, 15);
}

TEST_F(Layer, MenuColoursReachEveryMenuKind) {
    EXPECT_FALSE(get_menus_colors());
    set_menus_colors(7, 7, 15, 112);
    auto m = get_menus_colors();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->screen, 7);
    EXPECT_EQ(m->frame, 7);
    EXPECT_EQ(m->highlight, 15);
    EXPECT_EQ(m->bar, 112);
    EXPECT_EQ(get_box_colors("Menu")->bar, 112);
    auto l = get_list_colors("Menu");
    EXPECT_EQ(l->screen, 7);
    // A list box has no separate bar here: its highlight is the menu's bar, 112, not the menu's
    // highlight, 15.
    EXPECT_EQ(l->highlight, 112);
}

TEST_F(Layer, MainMenuBoxesAndListBoxes) {
    set_menus_colors(7, 7, 15, 112);
    ASSERT_TRUE(make_main_menu("File,Quit"));
    EXPECT_EQ(window_position("main_menu"), std::make_pair(0, 0));
    EXPECT_EQ(cells(1, 1, 9), "File Quit");
    ASSERT_TRUE(define_menu_box("File", "Create\noPen", 8, 8));
    EXPECT_EQ(window_size("File")->height, 4);
    define_list_box("oPen", 10);
    ASSERT_TRUE(load_list_box("oPen", "A\nBB"));
    // The stored text ends every item with a newline, including the last, which came without one.
    EXPECT_EQ(list_box_text("oPen"), "A\nBB\n");
    EXPECT_EQ(list_box_item_count("oPen"), 2);
    EXPECT_EQ(list_box_current_item("oPen"), "A");
    EXPECT_FALSE(redraw_list_box("oPen"));  // not open
    show_list("oPen", 2, 5);
    EXPECT_TRUE(redraw_list_box("oPen"));
}

}  // namespace
}  // namespace tk::test
