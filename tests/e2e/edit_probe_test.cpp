// Edit objects in a real terminal: typing, wrapping, the status line, the
// F1 key help, the key-help line and keyboard layouts.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

using zuvo_test::TempDir;
using zuvo_test::TmuxSession;

namespace {

// Builds the shell command line that the tests hand to TmuxSession. The probe gets out.txt as its
// first argument and the layout as a second one, left out when empty; its error stream goes to
// err.txt. Both files lie in the test's own directory and are read only after wait_exit.
std::string probe(const TempDir& dir, const std::string& layout = "") {
    std::string cmd = zuvo_test::shell_quote(ZUVO_EDIT_PROBE) + " " + zuvo_test::shell_quote(dir.str() + "/out.txt");
    if (!layout.empty()) cmd += ' ' + zuvo_test::shell_quote(layout);
    return cmd + " 2>" + zuvo_test::shell_quote(dir.str() + "/err.txt");
}

}  // namespace

TEST(EditProbe, TypingWrapsAndShowsTheStatus) {
    TempDir dir;
    TmuxSession t(probe(dir), dir.str());
    ASSERT_TRUE(t.wait_for("Type away."));
    auto lines = t.screen();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[24].rfind(" F1:Help  Esc:Back", 0), 0u) << lines[24];

    t.type("Hello");
    ASSERT_TRUE(t.wait_gone("Type away.")) << t.screen_text();
    t.type(" world and more words here");
    t.keys({"Enter"});
    t.type("second");
    ASSERT_TRUE(t.wait_for("│second")) << t.screen_text();
    lines = t.screen();
    // The text area is 30 columns wide: "Hello world and more words" takes 26, and a space plus
    // "here" would make 31, so "here" wraps.
    EXPECT_EQ(lines[3], "│Hello world and more words    │" + std::string(48, ' '));
    EXPECT_EQ(lines[4].rfind("│here    ", 0), 0u) << lines[4];
    EXPECT_NE(lines[2].find("Probe"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("L3 C7 Ins Txt"), std::string::npos) << lines[2];

    // The accept key changes nothing; Backspace does.
    t.keys({"C-k", "C-d", "BSpace"});
    ASSERT_TRUE(t.wait_for("L3 C6 Ins Txt")) << t.screen_text();

    // F1: the key bindings, then the (missing) help file.
    t.keys({"F1"});
    ASSERT_TRUE(t.wait_for("Keys  (F1: PROBE.HLP  Esc: back)")) << t.screen_text();
    EXPECT_TRUE(t.wait_for("Cursor up                        Up  ^E"));
    t.keys({"F1"});
    ASSERT_TRUE(t.wait_for("Help file PROBE.HLP is not available.")) << t.screen_text();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_gone("Keys  (F1")) << t.screen_text();
    // The trailing space matters: without it "│second" would match too.
    EXPECT_TRUE(t.wait_for("│secon "));

    t.keys({"Escape"});
    ASSERT_EQ(t.wait_exit(), 0);
    // The wrap is stored as \r in place of the space, the typed Enter as \n.
    EXPECT_EQ(zuvo_test::read_file(dir.path() / "out.txt"), "Hello world and more words\rhere\nsecon");
}

TEST(EditProbe, AnotherLayoutChangesTheControlKeys) {
    TempDir dir;
    dir.copy_from(ZUVO_DIST_DIR);
    TmuxSession t(probe(dir, "MULTMATE.CFG"), dir.str());
    ASSERT_TRUE(t.wait_for("Type away."));
    t.type("abc");
    // ^S is no cursor key in this layout; Home and F4 are.
    t.keys({"C-s"});
    t.type("X");
    t.keys({"Home"});
    t.type("Y ");
    t.keys({"Home", "F4"});
    // The text after F4 is the one after the first Home: the key help that
    // F1 opens shows that the keys before it were taken.
    t.keys({"F1"});
    ASSERT_TRUE(t.wait_for("Keys  (F1: PROBE.HLP  Esc: back)")) << t.screen_text();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_gone("Keys  (F1")) << t.screen_text();
    ASSERT_TRUE(t.wait_for("│abcX ")) << t.screen_text();
    t.keys({"Escape"});
    ASSERT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(zuvo_test::read_file(dir.path() / "out.txt"), "abcX");
}

TEST(EditProbe, MissingLayoutIsError2002) {
    TempDir dir;
    TmuxSession t(probe(dir, "NOSUCH.CFG"), dir.str());
    // An exit status keeps only the low eight bits, so 2002 arrives as 210.
    EXPECT_EQ(t.wait_exit(), 2002 & 0xFF);
    EXPECT_EQ(zuvo_test::read_file(dir.path() / "err.txt"), "Run-time error 2002\n");
}
