// The authoring kit in a real terminal: the start screen, the menus and
// their dialogs, the keyboard layouts, a colour change, Quit with the
// settings file it writes and a second start that takes them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "catalog_store/catalog_db/catalog_db.h"
#include "runtime/database.h"
#include "tests/e2e/kit_session.h"

using zuvo_test::TempDir;
using zuvo_test::TmuxSession;

namespace {

using Kit = zuvo_test::KitSession;
using zuvo_test::columns;
using zuvo_test::kHighlight;

TEST_F(Kit, StartScreenShowsTheBarAndTheBanner) {
    start();
    const std::string bar = line(1);
    struct Item {
        int col;
        std::string text;
    };
    // Columns count from 0, so File at 3 covers columns 3 to 6. The length compared comes from the
    // expected text, so a changed caption needs only its string and column edited here.
    for (const Item& i : std::vector<Item>{
             {3, "File"}, {11, "sYstem"}, {21, "Catalog"}, {32, "Invoicing"}, {46, "Master"}, {56, "Quit"}})
        EXPECT_EQ(columns(bar, i.col, static_cast<int>(i.text.size())), i.text) << bar;
    EXPECT_EQ(columns(line(23), 40, 13), "Active File :");
    EXPECT_EQ(columns(line(24), 0, 23), "F1:Help  Shift F1:Index");
    EXPECT_EQ(columns(line(19), 42, 12), "Version 3.04");
    EXPECT_EQ(columns(line(20), 31, 39), "For use in Canada and the United States");

    // The File box at column 2, row 2, with its five items.
    step({"Enter"}, "Create");
    EXPECT_EQ(columns(line(2), 2, 8), "┌──────┐");
    const std::vector<std::string> items{"Create", "oPen", "cLose", "Delete", "cOpy"};
    // The names are padded to the longest, Create with 6 letters: oPen gets 2 blanks, cLose 1. The
    // fifth item lands on row 7, which puts the lower frame on row 8. A name longer than 6 letters
    // would wrap the unsigned subtraction and the string constructor would throw.
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(columns(line(3 + static_cast<int>(i)), 2, 8), "│" + items[i] + std::string(6 - items[i].size(), ' ') + "│");
    EXPECT_EQ(columns(line(8), 2, 8), "└──────┘");
    escape("cLose");
    quit();
    EXPECT_EQ(file("err.txt"), "");
}

TEST_F(Kit, CommandsWithoutCatalogOrCategoriesShowTheirErrors) {
    start();
    // Master > drive A: without an open catalog.
    step({"m"}, "Directory");
    step({"Down", "Enter"}, "You must first create or");
    // The refusal has to come instead of the build, so the wait message may not be on the screen
    // beside it.
    EXPECT_EQ(t().screen_text().find("Please wait"), std::string::npos);
    escape("You must first create or");
    // Catalog > Product Entry and Revise\Organize with no categories.
    escape("drive A:");
    step({"c"}, "Product Entry");
    step({"p"}, "You must first define");
    escape("You must first define");
    step({"r"}, "You must first define");
    // Enter dismisses the dialog as Esc did the one before. The Catalog box is still open
    // underneath and takes the next Esc.
    step({"Enter"}, "Revise\\Organize");
    EXPECT_EQ(t().screen_text().find("You must first define"), std::string::npos);
    escape("Product Entry");
    quit();
}

TEST_F(Kit, KeyboardMarksAndAMissingLayout) {
    start();
    step({"y", "k"}, "Multimate");
    step({"s"}, "Keyboard : Sprint");
    EXPECT_EQ(t().screen_text().find("WordStar"), std::string::npos) << "the Keyboard box closes";
    // Choosing Sprint closed the Keyboard box but not the sYstem box, so k opens it again from
    // there without a new y.
    step({"k", "m"}, "Keyboard : Multimate");
    EXPECT_EQ(t().screen_text().find(": Sprint"), std::string::npos);
    // Without its file the layout is reported; mark and bindings stay.
    std::filesystem::remove(dir.path() / "WORDSTAR.CFG");
    // The file vanished while the kit was running and the choice still fails, so the layout is
    // looked up when it is chosen and not only at the start.
    step({"k", "w"}, "Keyboard layout file not");
    escape("Keyboard layout file not");
    EXPECT_TRUE(t().wait_for("Keyboard : Multimate")) << t().screen_text();
    // Unlike a choice that works, the failed one leaves the Keyboard box open. It needs an Esc of
    // its own before the sYstem box can be closed.
    escape("WordStar");
    escape("Colors");
    quit();
    // The settings record the item last highlighted in the box, not the layout in force: the file
    // says WordStar although the mark still reads Multimate.
    EXPECT_NE(file("ZUVO.CFG").find("start_menu_state(\"Keyboard\",\"WordStar\")"), std::string::npos);
}

TEST_F(Kit, QuitWritesTheSettingsAndTheNextStartTakesThemBack) {
    start();
    // Catalog box left on News.
    step({"c"}, "Revise\\Organize");
    // Four steps down reach News. The box is then left with Esc, so the place must be remembered
    // without the item ever being chosen.
    t().keys({"Down", "Down", "Down", "Down"});
    escape("Revise\\Organize");
    // sYstem > Keyboard > Sprint.
    step({"y", "k"}, "Multimate");
    step({"s"}, "Keyboard : Sprint");
    // sYstem > Colors > Window > Screen: one step right is a blue background.
    step({"c", "w"}, "Frame");
    step({"s"}, "<cr>-accept ; <esc>-abort");
    t().keys({"Right"});
    step_gone({"Enter"}, "<cr>-accept");
    // The attribute check that follows takes a single capture and does not wait, so the redrawn
    // banner has to be there first. The sequence it looks for, 44, is the terminal code for a blue
    // background.
    ASSERT_TRUE(t().wait_for("Version 3.04")) << t().screen_text();
    EXPECT_NE(t().screen_with_attributes().find("\x1b[44m"), std::string::npos);
    // Three boxes are open, Window on Colors on sYstem. They close from the innermost outwards,
    // each Esc naming an item of the box it should remove.
    escape("Frame");
    escape("Menu");
    escape("Keyboard");
    quit();
    // The whole file is compared, so line order and the CR LF endings count too. File, Invoicing,
    // Master and Menu were not opened in this session, yet their current items are written as
    // well.
    EXPECT_EQ(file("ZUVO.CFG"),
              "start_window_colors(23,7)\r\n"
              "start_menu_colors(7,7,15,112)\r\n"
              "start_menu_state(\"File\",\"Create\")\r\n"
              "start_menu_state(\"Invoicing\",\"Letter Head\")\r\n"
              "start_menu_state(\"Master\",\"Directory\")\r\n"
              "start_menu_state(\"Menu\",\"Screen\")\r\n"
              "start_menu_state(\"Catalog\",\"News\")\r\n"
              "start_menu_state(\"Keyboard\",\"Sprint\")\r\n"
              "start_menu_state(\"sYstem\",\"Colors\")\r\n"
              "start_menu_state(\"Colors\",\"Window\")\r\n"
              "start_menu_state(\"Window\",\"Screen\")\r\n");

    start();
    // No key has been sent to this second session, so the blue can only come from the settings
    // file.
    EXPECT_NE(t().screen_with_attributes().find("\x1b[44m"), std::string::npos);
    step({"c"}, "Revise\\Organize");
    EXPECT_NE(t().screen_with_attributes().find(kHighlight + "News"), std::string::npos);
    escape("Revise\\Organize");
    step({"y"}, "Keyboard : Sprint");
    escape("Keyboard : Sprint");
    quit();
    // Nothing was changed in the second session. Its Quit must write the loaded colour back and
    // not the default one.
    EXPECT_NE(file("ZUVO.CFG").find("start_window_colors(23,7)\r\n"), std::string::npos);
}

TEST_F(Kit, AMissingLayoutAtStartIsReportedAndTheStartGoesOn) {
    zuvo_test::write_file(dir.path() / "ZUVO.CFG", "start_menu_state(\"Keyboard\",\"Sprint\")\r\n");
    std::filesystem::remove(dir.path() / "SPRINT.CFG");
    start();
    ASSERT_TRUE(t().wait_for("Keyboard layout file not")) << t().screen_text();
    escape("Keyboard layout file not");
    step({"y"}, "Keyboard");
    // The settings name Sprint, but a layout that did not load may not be shown as the active one.
    EXPECT_EQ(t().screen_text().find(": Sprint"), std::string::npos);
    escape("Keyboard");
    quit();
}

TEST_F(Kit, SettingsThatCannotBeSavedAreReportedAfterTheEnd) {
    // A directory under the settings file's name cannot be opened for writing even by root, whom
    // plain permission bits would not stop.
    std::filesystem::create_directory(dir.path() / "ZUVO.CFG");
    start();
    quit();
    EXPECT_NE(file("err.txt").find("ZUVO.CFG not saved"), std::string::npos) << file("err.txt");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "ZUVO.CFG"));
}

TEST_F(Kit, OpenShowsTheCatalogAndItsCategoriesAndDeleteClosesIt) {
    // Of the four lines, one is empty and one holds three blanks, which leaves Books and Music as
    // the categories.
    make_catalog("SHOP", "Books\n\n   \nMusic\n");
    make_catalog("HOME", "Garden\n");
    start();
    step({"f", "p"}, "SHOP");
    // HOME comes first in the list although it was made second, so one Down is needed to reach
    // SHOP.
    EXPECT_EQ(columns(line(6), 2, 6), "│HOME│");
    step({"Down", "Enter"}, "Active File : SHOP");
    EXPECT_EQ(t().screen_text().find("HOME"), std::string::npos) << "the oPen list closes";
    escape("cLose");
    // Product Entry lists the two categories, without the blank lines.
    step({"c", "p"}, "Books");
    EXPECT_EQ(columns(line(7), 20, 7), "│Books│");
    EXPECT_EQ(columns(line(8), 20, 7), "│Music│");
    // The frame closing on row 9, right below Music on row 8, shows that neither blank line became
    // an item.
    EXPECT_EQ(columns(line(9), 20, 7), "└─────┘");
    escape("Books");
    escape("Revise\\Organize");
    // Deleting the open catalog closes it: the banner is blank and the
    // categories are gone.
    step({"f", "d"}, "HOME");
    step_gone({"Down", "Enter"}, "Active File : SHOP");
    // The Delete list stays open with what is left, where the oPen list closed after the choice.
    // That is why HOME needs an Esc below.
    ASSERT_TRUE(t().wait_for("HOME")) << t().screen_text();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "SHOP.DBA"));
    EXPECT_EQ(t().screen_text().find("SHOP"), std::string::npos);
    escape("HOME");
    escape("cLose");
    step({"c", "p"}, "You must first define");
    escape("You must first define");
    escape("Revise\\Organize");
    quit();
}

TEST_F(Kit, CreateMakesTheCatalogTheOpenOne) {
    make_catalog("HOME", "Garden\n");
    start();
    step({"f", "c"}, "File Name");
    t().type("shop");
    // The banner keeps the name as typed, shop, while the file on disk gets it in capitals,
    // SHOP.DBA.
    step({"Enter"}, "Active File : shop");
    ASSERT_TRUE(t().wait_gone("File Name")) << t().screen_text();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "SHOP.DBA"));
    // The new catalog is in the file lists at once.
    step({"p"}, "SHOP");
    EXPECT_EQ(columns(line(6), 2, 6), "│HOME│");
    EXPECT_EQ(columns(line(7), 2, 6), "│SHOP│");
    escape("HOME");
    escape("cLose");
    quit();
}

TEST_F(Kit, RetryAfterAFailedDirectoryBuildKeepsOneEditLine) {
    make_catalog("SHOP", "Books\n");
    // The variable points drive A at a directory that does not exist, so a build to A:\OUT fails
    // every time it is tried.
    start({{"ZUVO_DRIVE_A", dir.str() + "/no-such-drive"}});
    step({"f", "p"}, "SHOP");
    step({"Enter"}, "Active File : SHOP");
    escape("cLose");
    step({"m"}, "drive B:");
    step({"Enter"}, "Directory:");
    t().type("A:\\OUT");
    step({"Enter"}, "Drive is not ready.");
    // Enter takes the dialog's current choice, the retry, which leads back to the edit line with
    // the typed path still in it.
    step_gone({"Enter"}, "Drive is not ready.");
    ASSERT_TRUE(t().wait_for("Directory:")) << t().screen_text();
    EXPECT_NE(t().screen_text().find("A:\\OUT"), std::string::npos);
    // One Esc closes the one edit line.
    escape("Directory:");
    escape("drive B:");
    quit();
}

TEST_F(Kit, F1ShowsTheHighlightedItemsHelpAndNothingWithoutATopic) {
    {
        namespace db = rt::db;
        const std::string help = (dir.path() / "ZUVO.HLP").string();
        db::open_database(db::Selector::hyperhelp, help);
        auto index = db::open_index(db::Selector::hyperhelp, "help");
        auto ref = db::find_key(index, "File");
        ASSERT_TRUE(ref);
        // The key is removed together with the reference just found for it. The assertion before
        // it proves that the topic existed, so the silent F1 below is really due to its absence.
        ASSERT_TRUE(db::delete_key(index, "File", *ref));
        // The test's own handle is closed before the kit starts and opens the same help file.
        db::close_database(db::Selector::hyperhelp);
    }
    start();
    // No topic for the bar item File: F1 does nothing, the menu goes on.
    t().keys({"F1"});
    // Had F1 opened anything, this Enter would have gone there and the File box would not appear.
    step({"Enter"}, "cLose");
    EXPECT_EQ(t().screen_text().find("Use cursor keys"), std::string::npos);
    step({"F1"}, "Use cursor keys to move about text.");
    EXPECT_NE(t().screen_text().find("Create starts a new catalog."), std::string::npos) << t().screen_text();
    escape("Create starts a new catalog.");
    escape("cLose");
    quit();
}

// The Linux console and a VT100 have no alternate screen: Quit clears what
// the kit drew. A terminal that cannot place the cursor is refused.
TEST_F(Kit, QuitLeavesAClearTerminalAndADumbOneIsRefused) {
    for (const char* term : {"linux", "vt100"}) {
        SCOPED_TRACE(term);
        // The session is made by hand because TERM has to be set on the command line for this one
        // program.
        session = std::make_unique<TmuxSession>(std::string("TERM=") + term + " ./ZUVO", dir.str());
        ASSERT_TRUE(t().wait_for(zuvo_test::kReady)) << t().screen_text();
        quit();
        EXPECT_EQ(t().text_lines(), std::vector<std::string>{}) << t().screen_text();
    }
    session = std::make_unique<TmuxSession>("TERM=dumb ./ZUVO 2>err.txt", dir.str());
    // The exit is awaited before err.txt is read, so the message is complete by then.
    EXPECT_EQ(t().wait_exit(), 1);
    EXPECT_EQ(file("err.txt"), "This terminal cannot place the cursor (check TERM).\n");
    // The message went to err.txt, so an empty screen means that nothing was drawn before the
    // refusal.
    EXPECT_EQ(t().text_lines(), std::vector<std::string>{}) << t().screen_text();
}

TEST_F(Kit, WithoutTheHelpDatabaseTheStartFails) {
    std::filesystem::remove(dir.path() / "ZUVO.HLP");
    TmuxSession s("./ZUVO 2>" + zuvo_test::shell_quote(dir.str() + "/err.txt"), dir.str());
    EXPECT_EQ(s.wait_exit(), 1);
    // The full text is compared, so the failure must name the file and error number and add no
    // further line.
    EXPECT_EQ(file("err.txt"), "ZUVO could not start: opening ZUVO.HLP failed (Error No : 7002).\n");
}

}  // namespace
