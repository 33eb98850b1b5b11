// The program folder as `cmake --install` lays it (./zuvo installs the same):
// the programs without their debug information, and a catalog built by the
// installed kit carries a byte-for-byte copy of the installed catalog
// program, which runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/catalog_session.h"

namespace zuvo_test {
namespace {

namespace fs = std::filesystem;

// The names of the file's ELF sections that a stripped program has not.
std::string debug_sections(const fs::path& program) {
    int status = -1;
    std::string sections = run_command("readelf -S --wide " + shell_quote(program.string()) + " 2>&1", &status);
    if (status != 0) return "readelf failed: " + sections;
    std::string found;
    for (const char* name : {".debug_", ".symtab"})
        if (sections.find(name) != std::string::npos) found += std::string(name) + " ";
    return found;
}

class InstalledFolder : public CatalogSession {
protected:
    void SetUp() override {
        ASSERT_TRUE(TmuxSession::available());
        int status = -1;
        std::string said = run_command(shell_quote(ZUVO_CMAKE) + " --install " + shell_quote(ZUVO_BINARY_DIR) +
                                           " --prefix " + shell_quote(dir.str()) + " 2>&1",
                                       &status);
        ASSERT_EQ(status, 0) << said;
    }
};

TEST_F(InstalledFolder, ProgramsAreStrippedAndABuildCopiesTheInstalledCatalogProgram) {
    const fs::path dist = ZUVO_DIST_DIR;
    for (const char* name : {"ZUVO", "ZUVO.PRG"}) {
        EXPECT_EQ(debug_sections(dir.path() / name), "") << name;
        EXPECT_LT(fs::file_size(dir.path() / name), fs::file_size(dist / name)) << name;
    }

    // The catalog written, then built by the installed kit: Master > Directory.
    build_catalog();
    fs::remove_all(out());
    start();
    step({"f", "p"}, "│SHOP");
    step({"Enter"}, "Active File : SHOP");
    escape("cLose");
    step({"m", "d"}, "Directory:");
    t().type("OUT");
    step_gone({"Enter"}, "Directory:");
    ASSERT_TRUE(wait_for_file(out() / "SHOP.EXE") && wait_for_file(out() / "SHOP.DAT")) << t().screen_text();
    if (!t().wait_gone("Please wait")) fail_step("the build did not end\n" + t().screen_text());
    EXPECT_EQ(out_file("SHOP.EXE"), file("ZUVO.PRG"));
    escape("│Directory");
    quit();

    start_past_credits();
    quit_catalog();
}

}  // namespace
}  // namespace zuvo_test
