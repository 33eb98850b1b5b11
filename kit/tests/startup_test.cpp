// The start-up and Quit on the headless screen: the kit's own directory,
// what stands when the first key is read, the reason of a failed start, and
// the way back at Quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "kit/quit.h"
#include "kit/startup.h"
#include "kit/tests/kit_fixture.h"
#include "runtime/database.h"
#include "runtime/editor.h"
#include "runtime/error.h"
#include "runtime/layout.h"
#include "runtime/files.h"
#include "runtime/windows.h"
#include "tests/support/temp_dir.h"
#include "toolkit/menus/pulldown.h"

namespace kit::test {
namespace {

namespace fs = std::filesystem;

class Startup : public KitInItsFolder {
protected:
    void SetUp() override {
        KitInItsFolder::SetUp();
        fs::current_path(started_in.path());
    }

    zuvo_test::TempDir started_in;
};

TEST_F(Startup, RunsInItsOwnDirectoryAndQuitGoesBack) {
    zuvo_test::write_file(program.path() / "ZUVO.CFG", "start_menu_state(\"Catalog\",\"News\")\r\n");
    zuvo_test::write_file(program.path() / ".ZUVO.CFG.zuvo-2", "left by a Quit that was killed");
    zuvo_test::write_file(program.path() / ".ZUVO.CFG.backup", "the user's own");
    ASSERT_EQ(kit_main(), std::nullopt);
    EXPECT_FALSE(fs::exists(program.path() / ".ZUVO.CFG.zuvo-2"));
    EXPECT_EQ(zuvo_test::read_file(program.path() / ".ZUVO.CFG.backup"), "the user's own");
    EXPECT_EQ(fs::current_path(), fs::canonical(program.path()));
    EXPECT_EQ(objects_on_screen(), std::vector<ObjectKind>{ObjectKind::pulldn});
    EXPECT_EQ(rt::screen_row(23).substr(40, 13), "Active File :");
    EXPECT_EQ(tk::menu_current_item(tk::NodeKind::short_menu, "Catalog"), "News");
    EXPECT_TRUE(settings_store().empty());

    int code = -1;
    try {
        quit_kit();
    } catch (const rt::ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fs::current_path(), fs::canonical(started_in.path()));
    EXPECT_FALSE(fs::exists(started_in.path() / "ZUVO.CFG"));
    EXPECT_NE(zuvo_test::read_file(program.path() / "ZUVO.CFG").find("start_menu_state(\"Catalog\",\"News\")\r\n"),
              std::string::npos);
    EXPECT_TRUE(rt::take_exit_messages().empty());
}

TEST_F(Startup, AFailingStepNamesItself) {
    WorkingScreens s;
    s.define_index = [] { return false; };
    install_screens(s);
    EXPECT_EQ(kit_main(), "ZUVO could not start: the help index failed.");
}

TEST_F(Startup, WithoutTheHelpDatabaseTheStartFailsWithTheErrorOnOneLine) {
    fs::remove(program.path() / "ZUVO.HLP");
    EXPECT_EQ(kit_main(), "ZUVO could not start: opening ZUVO.HLP failed (Error No : 7002).");

    // A help database without its index: the error's text would pass the
    // width of a terminal line, so its number stands for it.
    rt::db::create_database(rt::db::Selector::hyperhelp, (program.path() / "ZUVO.HLP").string());
    rt::db::close_database(rt::db::Selector::hyperhelp);
    KitTest::SetUp();  // a fresh kit for the second start
    auto failure = kit_main();
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "ZUVO could not start: opening ZUVO.HLP failed (Error No : 1321).");
    EXPECT_LE(failure->size(), 79u);
}

// The F1 key list of the editors, for each shipped layout: every row says
// what its keys do, in words that are not just the key's own name.
TEST_F(Startup, TheKeyListOfEveryLayoutSaysWhatEachKeyDoes) {
    install_working_screens();
    ASSERT_EQ(kit_main(), std::nullopt);
    for (const char* layout : {"WORDSTAR.CFG", "SPRINT.CFG", "MULTMATE.CFG"}) {
        SCOPED_TRACE(layout);
        rt::load_keyboard_layout(layout);
        std::istringstream rows(rt::key_list_text());
        std::string row;
        int count = 0;
        while (std::getline(rows, row)) {
            ++count;
            // " what", blanks to column 34, then the keys two blanks apart.
            ASSERT_GT(row.size(), 34u) << row;
            std::string what = row.substr(1, 33);
            what.erase(what.find_last_not_of(' ') + 1);
            EXPECT_FALSE(what.empty()) << row;
            EXPECT_EQ(what.find("Code 0x"), std::string::npos) << row;
            row.erase(row.find_last_not_of(' ') + 1);
            // The list window is 74 columns wide inside.
            EXPECT_LE(row.size(), 74u) << row;
            const std::string names = row.substr(34);
            for (std::size_t at = 0; at < names.size();) {
                std::size_t end = std::min(names.find("  ", at), names.size());
                EXPECT_NE(names.substr(at, end - at), what) << row;
                at = end + 2;
            }
        }
        EXPECT_GT(count, 20);
    }
}

}  // namespace
}  // namespace kit::test
