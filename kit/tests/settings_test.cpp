// The kit's settings: what Quit writes, what the start takes back, and
// damaged or surplus lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/menu_tree.h"
#include "kit/quit.h"
#include "kit/startup.h"
#include "kit/tests/kit_fixture.h"
#include "runtime/files.h"
#include "tests/support/temp_dir.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/menus/window_layer.h"

namespace kit::test {
namespace {

using rt::settings::Entry;

// Follows the kit's settings through the store and the file ZUVO.CFG in both directions. At Quit,
// record_quit_settings puts the present colours and menu states into the store and
// save_kit_settings writes it out; at the start, load_kit_settings fills the store and the take
// and restore calls empty it again. Entries still in the store would be written with the next
// save, which is why several tests check that it is empty. Each test has a temporary directory as
// its current one.
class Settings : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        previous = std::filesystem::current_path();
        // The settings file is found through the current directory, so this keeps the tests away
        // from a real ZUVO.CFG.
        std::filesystem::current_path(dir.path());
    }
    // Runs before the members are destroyed, so the temporary directory is no longer the current
    // one when it is removed.
    void TearDown() override { std::filesystem::current_path(previous); }

    // Needed before the quit settings are recorded or menu states restored, as both work on the
    // boxes and colours held by the toolkit.
    void build_menus() {
        tk::set_menus_colors(7, 7, 15, 112);
        tk::set_screen_colors(7, 7, 15);
        for (const auto& step : menu_tree_steps()) ASSERT_TRUE(step.run()) << step.what;
    }
    std::string file() { return zuvo_test::read_file(dir.path() / "ZUVO.CFG"); }

    zuvo_test::TempDir dir;
    std::filesystem::path previous;
};

TEST_F(Settings, QuitWritesColoursAndEveryBoxState) {
    build_menus();
    // Colours are written in decimal: 0x17 and 0x1F become 23 and 31, and the menu's 0x70 and 0x1E
    // become 112 and 30. The third screen colour, 15, is not saved.
    tk::set_screen_colors(0x17, 0x1F, 15);
    tk::set_menus_colors(0x70, 7, 15, 0x1E);
    // The item holds one backslash, which the file doubles; boxes the test leaves alone are
    // written with the item they stand on.
    tk::set_menu_state(tk::NodeKind::short_menu, "Catalog", "Revise\\Organize");
    tk::set_menu_state(tk::NodeKind::short_menu, "Keyboard", "Sprint");
    record_quit_settings();
    save_kit_settings();
    EXPECT_EQ(file(),
              "start_window_colors(23,31)\r\n"
              "start_menu_colors(112,7,15,30)\r\n"
              "start_menu_state(\"File\",\"Create\")\r\n"
              "start_menu_state(\"sYstem\",\"Colors\")\r\n"
              "start_menu_state(\"Invoicing\",\"Letter Head\")\r\n"
              "start_menu_state(\"Master\",\"Directory\")\r\n"
              "start_menu_state(\"Colors\",\"Window\")\r\n"
              "start_menu_state(\"Window\",\"Screen\")\r\n"
              "start_menu_state(\"Menu\",\"Screen\")\r\n"
              "start_menu_state(\"Catalog\",\"Revise\\\\Organize\")\r\n"
              "start_menu_state(\"Keyboard\",\"Sprint\")\r\n");
}

TEST_F(Settings, RoundTripGivesTheSameEntries) {
    add_start_window_colors(0x1E, 255);
    add_start_menu_colors({7, 7, 15, 112});
    add_start_menu_state({"Catalog", "Revise\\Organize"});
    // A quote and a line break would end the string or the line early if they were written as they
    // are.
    add_start_menu_state({"Odd \"box\"", "line\nbreak"});
    // A copy, not a reference, so it outlives the reset below.
    const auto written = settings_store();
    save_kit_settings();
    reset_settings_store();
    load_kit_settings();
    EXPECT_EQ(settings_store(), written);
}

TEST_F(Settings, NoFileGivesTheDefaults) {
    load_kit_settings();
    EXPECT_TRUE(settings_store().empty());
    auto menu = take_start_menu_colors();
    EXPECT_EQ((std::vector<int>{menu.screen, menu.frame, menu.highlight, menu.bar}),
              (std::vector<int>{7, 7, 15, 112}));
    auto window = take_start_window_colors();
    EXPECT_EQ(window.screen, 7);
    EXPECT_EQ(window.frame, 7);
    EXPECT_TRUE(take_start_menu_states().empty());
}

TEST_F(Settings, ADamagedLineKeepsWhatCameBefore) {
    zuvo_test::write_file(dir.path() / "ZUVO.CFG",
                          "start_window_colors(30,31)\r\nstart_menu_colors(1,2,3,4)\r\nstart_menu_state(\"File\"\r\n"
                          "start_menu_state(\"File\",\"cLose\")\r\n");
    load_kit_settings();
    // Reading stops at the third line, which lacks its closing bracket. The two colour lines
    // before it count, and the sound line after it is not read.
    ASSERT_EQ(settings_store().size(), 2u);
    auto menu = take_start_menu_colors();
    EXPECT_EQ(menu.bar, 4);
    EXPECT_EQ(take_start_window_colors().screen, 30);
    EXPECT_TRUE(settings_store().empty());
}

TEST_F(Settings, AColourOutOfRangeIsABadLine) {
    // A colour runs from 0 to 255. The value 4294967297 is 2 to the power 32 plus 1 and would pass
    // as colour 1 if it were cut to 32 bits before the range check.
    for (const std::string bad : {"start_menu_colors(1,2,3,256)", "start_menu_colors(1,2,-1,4)",
                                  "start_menu_colors(99999999999,2,3,4)", "start_menu_colors(4294967297,2,3,4)"}) {
        zuvo_test::write_file(dir.path() / "ZUVO.CFG", "start_window_colors(30,255)\r\n" + bad +
                                                           "\r\nstart_menu_state(\"File\",\"cLose\")\r\n");
        reset_settings_store();
        load_kit_settings();
        // Only the window line before the bad one is kept, with its 255 as the highest allowed
        // value. The menu colours fall back to their defaults as a whole, not value by value.
        EXPECT_EQ(settings_store().size(), 1u) << bad;
        auto menu = take_start_menu_colors();
        EXPECT_EQ((std::vector<int>{menu.screen, menu.frame, menu.highlight, menu.bar}),
                  (std::vector<int>{7, 7, 15, 112}))
            << bad;
        auto window = take_start_window_colors();
        EXPECT_EQ((std::vector<int>{window.screen, window.frame}), (std::vector<int>{30, 255})) << bad;
    }
}

TEST_F(Settings, EveryColourEntryIsTakenSoNoStaleOneComesBack) {
    zuvo_test::write_file(dir.path() / "ZUVO.CFG",
                          "start_window_colors(30,31)\r\nstart_window_colors(1,1)\r\n"
                          "start_menu_colors(1,2,3,4)\r\nstart_menu_colors(5,6,7,8)\r\n");
    load_kit_settings();
    // The first of two equal entries wins, and taking it removes the second as well.
    EXPECT_EQ(take_start_window_colors().screen, 30);
    EXPECT_EQ(take_start_menu_colors().screen, 1);
    EXPECT_TRUE(settings_store().empty());
    build_menus();
    record_quit_settings();
    save_kit_settings();
    EXPECT_EQ(file().find("start_window_colors(1,1)"), std::string::npos) << file();
    // Searching backwards from position 0 can match only at the very start, so the new colours
    // must be the first two lines. They are 7,7 and 7,7,15,112 because build_menus set them after
    // the old entries were taken.
    EXPECT_EQ(file().rfind("start_window_colors(7,7)\r\nstart_menu_colors(7,7,15,112)\r\n", 0), 0u) << file();
}

TEST_F(Settings, MenuStatesApplyAndLeaveTheStore) {
    build_menus();
    // Two of the four lines fit the menus. The unknown box NoBox and the unknown item Nothing are
    // passed over without stopping the rest, so Master still moves to drive B: and File stays on
    // Create.
    zuvo_test::write_file(dir.path() / "ZUVO.CFG",
                          "start_menu_state(\"Catalog\",\"News\")\r\nstart_menu_state(\"NoBox\",\"X\")\r\n"
                          "start_menu_state(\"Master\",\"drive B:\")\r\nstart_menu_state(\"File\",\"Nothing\")\r\n");
    load_kit_settings();
    restore_menu_states();
    // Entries that could not be applied leave the store too, so the next Quit does not write them
    // back.
    EXPECT_TRUE(settings_store().empty());
    EXPECT_EQ(tk::menu_current_item(tk::NodeKind::short_menu, "Catalog"), "News");
    EXPECT_EQ(tk::menu_current_item(tk::NodeKind::short_menu, "Master"), "drive B:");
    EXPECT_EQ(tk::menu_current_item(tk::NodeKind::short_menu, "File"), "Create");
}

}  // namespace
}  // namespace kit::test
