// The colour commands: which value of which set the chooser changes, and
// what is drawn again.
#include <gtest/gtest.h>

#include "kit/banner.h"
#include "kit/colours_keyboard.h"
#include "kit/menu_tree.h"
#include "kit/tests/kit_fixture.h"
#include "runtime/keys.h"
#include "runtime/windows.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/menus/window_layer.h"

namespace kit::test {
namespace {

// Starts each test from known colours with the banner and the menu tree drawn. The chooser reads
// typed keys, so a choose_ helper has to queue them before change_color is called.
class Colours : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The colours are set before anything is drawn, so the banner and menus appear in them.
        tk::set_menus_colors(7, 7, 15, 112);
        tk::set_screen_colors(7, 7, 15);
        ASSERT_TRUE(show_title_banner());
        for (const auto& step : menu_tree_steps()) ASSERT_TRUE(step.run()) << step.what;
    }
    // One step right in the chooser is the next background, left the one
    // before.
    void choose_next_background() { keys->type_codes({rt::key::Right, rt::key::Enter}); }
    // The background sits in the high four bits of the attribute, so one step changes it by 0x10:
    // right turns 7 into 0x17 and 15 into 0x1F, left turns 112, which is 0x70, into 0x60.
    void choose_previous_background() { keys->type_codes({rt::key::Left, rt::key::Enter}); }
};

TEST_F(Colours, EachPartChangesItsOwnValue) {
    struct Case {
        const char* set;
        const char* part;
        std::vector<int> window;  // screen, frame, highlight
        std::vector<int> menu;    // screen, frame, highlight, bar
    };
    // Both sets are listed in full, so a change that spills into a neighbouring value or the other
    // set fails the case.
    const std::vector<Case> cases = {
        {"Window", "Screen", {0x17, 7, 15}, {7, 7, 15, 112}},
        {"Window", "Frame", {7, 0x17, 15}, {7, 7, 15, 112}},
        {"Menu", "Screen", {7, 7, 15}, {0x17, 7, 15, 112}},
        {"Menu", "Frame", {7, 7, 15}, {7, 0x17, 15, 112}},
        {"Menu", "Highlight", {7, 7, 15}, {7, 7, 0x1F, 112}},
        {"Menu", "Menu bar", {7, 7, 15}, {7, 7, 15, 0x60}},
    };
    for (const Case& c : cases) {
        // Back to the base values each time, or the change made by the case before would show up
        // in this one.
        tk::set_menus_colors(7, 7, 15, 112);
        tk::set_screen_colors(7, 7, 15);
        if (std::string(c.part) == "Menu bar")
            choose_previous_background();
        else
            choose_next_background();
        ASSERT_TRUE(change_color(c.set, c.part)) << c.set << " " << c.part;
        auto w = tk::get_screen_colors();
        auto m = tk::get_menus_colors();
        EXPECT_EQ((std::vector<int>{w->screen, w->frame, w->highlight}), c.window) << c.set << " " << c.part;
        EXPECT_EQ((std::vector<int>{m->screen, m->frame, m->highlight, m->bar}), c.menu) << c.set << " " << c.part;
    }
    // The window set has a highlight value, but it cannot be chosen as a part; an unknown set name
    // is refused too.
    EXPECT_FALSE(change_color("Window", "Highlight"));
    EXPECT_FALSE(change_color("Colors", "Screen"));
}

TEST_F(Colours, TheWindowScreenColourRedrawsTheBanner) {
    ASSERT_TRUE(show_command_line(kHintsTax));
    EXPECT_EQ(rt::screen_row(24).substr(34, 15), "F10:Find Errors");
    choose_next_background();
    ASSERT_TRUE(change_color("Window", "Screen"));
    EXPECT_EQ(rt::screen_cell(12, 40).attr, 0x17);
    EXPECT_EQ(rt::screen_cell(24, 0).attr, 0x17);
    EXPECT_EQ(rt::screen_row(23).substr(40, 22), "Active File :         ");
    // The fixed hints take 23 columns and 27 blanks fill up to column 50, which shows that the Tax
    // hint at column 34 went with the redraw.
    EXPECT_EQ(rt::screen_row(24).substr(0, 50), "F1:Help  Shift F1:Index" + std::string(27, ' '));
    // The bar is drawn over the banner again.
    EXPECT_EQ(rt::screen_row(1).substr(3, 4), "File");
}

TEST_F(Colours, HintsAndTheActiveFile) {
    ASSERT_TRUE(show_command_line(kHintsReviseOrganize));
    EXPECT_EQ(rt::screen_row(24).substr(34, 40), "F2:Sort  F3:Unsort  <cr>:Edit  Esc:Exit ");
    ASSERT_TRUE(show_command_line(kHintsProductEntry));
    // The shorter hint must blank out the rest of the longer one before it.
    EXPECT_EQ(rt::screen_row(24).substr(34, 40), "F10:Accept" + std::string(30, ' '));
    ASSERT_TRUE(show_command_line(kHintsClear));
    EXPECT_EQ(rt::screen_row(24), "F1:Help  Shift F1:Index" + std::string(57, ' '));
    ASSERT_TRUE(show_active_file("SHOPPING"));
    ASSERT_TRUE(show_active_file("HOME"));
    // A shorter name overwrites only its own length: HOME covers the first four letters of
    // SHOPPING and PING stays. Eight blanks are what empties the field.
    EXPECT_EQ(rt::screen_row(23).substr(40, 22), "Active File : HOMEPING");
    ASSERT_TRUE(show_active_file("        "));
    EXPECT_EQ(rt::screen_row(23).substr(40, 22), "Active File :         ");
}

}  // namespace
}  // namespace kit::test
