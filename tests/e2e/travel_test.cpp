// The catalog program travels to machines without development packages:
// SQLite and ncurses are linked into it, so the copied program starts with
// an empty library path and finds its terminal description on its own.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace zuvo_test {
namespace {

TEST(CatalogProgramTravels, NeedsNeitherSqliteNorNcursesFromTheSystem) {
    ASSERT_TRUE(TmuxSession::available());
    TempDir dir;
    dir.copy_from(ZUVO_DIST_DIR);
    const std::string program = shell_quote(dir.str() + "/ZUVO.PRG");

    int status = -1;
    std::string libraries = run_command("ldd " + program + " 2>&1", &status);
    ASSERT_EQ(status, 0) << libraries;
    for (const char* name : {"sqlite", "ncurses", "tinfo", "not found"})
        EXPECT_EQ(libraries.find(name), std::string::npos) << name << " in\n" << libraries;

    const std::string err = dir.str() + "/err.txt";
    TmuxSession s("LD_LIBRARY_PATH= ./ZUVO.PRG 2>" + shell_quote(err), dir.str());
    // The program either runs on or ends with a message of its own.
    auto exit = s.wait_exit(std::chrono::seconds(3));
    std::string said = read_file(err);
    if (exit) {
        EXPECT_NE(*exit, 127) << said;
        EXPECT_FALSE(said.empty());
    }
    EXPECT_EQ(said.find("error while loading shared libraries"), std::string::npos) << said;
    EXPECT_EQ(said.find("terminal is not known"), std::string::npos) << said;
}

}  // namespace
}  // namespace zuvo_test
