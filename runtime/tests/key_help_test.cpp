// The key-help line on the last screen row.
#include <gtest/gtest.h>

#include "runtime/headless.h"
#include "runtime/key_help.h"
#include "runtime/windows.h"

namespace {

using namespace rt;

TEST(KeyHelp, ShowsOnTheLastRowAndGivesBackWhatLayThere) {
    start_headless();
    set_cursor(kKeyHelpRow, 0);
    write_text("beneath");
    EXPECT_FALSE(key_help_shown());
    set_key_help_text("F1:Help  F10:Accept");
    set_key_help(true);
    EXPECT_TRUE(key_help_shown());
    EXPECT_EQ(screen_row(kKeyHelpRow).substr(0, 20), "F1:Help  F10:Accept ");
    EXPECT_EQ(screen_cell(kKeyHelpRow, 0).attr, 0x70);
    // Switching on twice must not save the help line itself as the text beneath; a single switch
    // off afterwards still has to bring back both the characters and attribute 0x07.
    set_key_help(true);
    set_key_help(false);
    EXPECT_EQ(screen_row(kKeyHelpRow).substr(0, 8), "beneath ");
    EXPECT_EQ(screen_cell(kKeyHelpRow, 0).attr, 0x07);
}

TEST(KeyHelp, WindowsOverTheRowCoverIt) {
    start_headless();
    set_key_help(true);
    // The window starts at row 22 and is 3 rows high, so two newlines carry the text to row 22 + 2
    // = 24, the help row.
    make_window(1, 0x1F, 0, "", 22, 0, 3, 80, true, kCentredTitle, kSingleFrame);
    write_text("\n\nwindow row");
    EXPECT_EQ(screen_row(kKeyHelpRow).substr(0, 10), "window row");
    remove_window(1);
    EXPECT_EQ(screen_row(kKeyHelpRow).substr(0, key_help_text().size()), key_help_text());
}

TEST(KeyHelp, StartingAgainSwitchesItOff) {
    start_headless();
    set_key_help_text("x");
    set_key_help(true);
    // A restart resets the text as well as the switch, and leaves the row as 80 blanks, so nothing
    // carries over into the next test.
    start_headless();
    EXPECT_FALSE(key_help_shown());
    EXPECT_NE(key_help_text(), "x");
    EXPECT_EQ(screen_row(kKeyHelpRow), std::string(80, ' '));
}

}  // namespace
