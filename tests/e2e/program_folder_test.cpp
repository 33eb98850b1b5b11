// What a user of the kit leaves in the build's program folder never reaches
// a test: a staged copy holds the shipped files only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zuvo_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ProgramFolder, ACopyTakesTheShippedFilesAndNothingAUserLeft) {
    const fs::path dist = ZUVO_DIST_DIR;
    // The author's files, as a session in the folder leaves them; a settings
    // file already there is the user's and stays as it is.
    std::vector<fs::path> planted = {dist / "ZZTEST1.DBA", dist / "ZZTEST1.DAT", dist / "ZZTEST1.EXE"};
    if (!fs::exists(dist / "ZUVO.CFG")) planted.push_back(dist / "ZUVO.CFG");
    struct Removed {
        const std::vector<fs::path>& files;
        ~Removed() {
            std::error_code ec;
            for (const auto& p : files) fs::remove(p, ec);
        }
    } removed{planted};
    for (const auto& p : planted) write_file(p, "start_window_colors(30,31)\r\n");

    TempDir copy;
    copy.copy_from(dist);

    std::vector<std::string> shipped = shipped_files();
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(names_in(copy.path()), shipped);
    for (const char* name : {"ZUVO", "ZUVO.PRG", "ZUVO.HLP", "WORDSTAR.CFG"})
        EXPECT_NE(std::find(shipped.begin(), shipped.end(), name), shipped.end()) << name;
}

}  // namespace
}  // namespace zuvo_test
