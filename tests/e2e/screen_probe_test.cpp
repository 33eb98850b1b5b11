// The terminal back end in a real terminal: keys as a terminal sends them,
// and the windows drawn.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

using zuvo_test::TempDir;
using zuvo_test::TmuxSession;

namespace {

// Both parts are quoted for the shell, so callers can put a TERM= assignment before the result or
// a 2> redirection after it. The second argument names the codes.log that logged_codes reads.
std::string probe_command(const TempDir& dir) {
    return zuvo_test::shell_quote(ZUVO_SCREEN_PROBE) + " " + zuvo_test::shell_quote(dir.str() + "/codes.log");
}

// Gives one entry per line, in file order. A log that can't be opened yields an empty list, so it
// shows up as a failed comparison. Read it after wait_exit, when the probe can write no more.
std::vector<std::string> logged_codes(const TempDir& dir) {
    std::ifstream in(dir.path() / "codes.log");
    std::vector<std::string> codes;
    std::string line;
    while (std::getline(in, line)) codes.push_back(line);
    return codes;
}

}  // namespace

TEST(TerminalKeys, KeysGiveTheirCodes) {
    ASSERT_TRUE(TmuxSession::available());
    TempDir dir;
    TmuxSession t(probe_command(dir), dir.str());
    ASSERT_TRUE(t.wait_for("Press keys; q ends."));

    // The keys go out in one call, so a prefix and its second key, such as C-k and C-d, count as
    // one case with one code.
    struct Case {
        std::vector<std::string> keys;
        std::string code;
    };
    // Neighbouring cases that wait on the screen need different codes: the label of the case
    // before would otherwise satisfy the wait at once. Up and C-e may share 0x105 because other
    // cases lie between them.
    const std::vector<Case> cases = {
        {{"Up"}, "0x105"},      {{"Down"}, "0x106"},       {{"Left"}, "0x107"},     {{"Right"}, "0x108"},
        {{"Home"}, "0x10B"},    {{"End"}, "0x10C"},        {{"PPage"}, "0x111"},    {{"NPage"}, "0x112"},
        {{"C-PPage"}, "0x113"}, {{"C-NPage"}, "0x114"},    {{"F1"}, "0x150"},       {{"S-F1"}, "0x151"},
        {{"F2"}, "0x141"},      {{"F3"}, "0x13E"},         {{"F10"}, "0x155"},      {{"BSpace"}, "0x11B"},
        {{"DC"}, "0x11C"},      {{"Escape"}, "0x01B"},     {{"Enter"}, "0x00D"},    {{"C-s"}, "0x107"},
        {{"C-e"}, "0x105"},     {{"C-x"}, "0x106"},        {{"C-d"}, "0x108"},      {{"C-r"}, "0x111"},
        {{"C-c"}, "0x112"},     {{"C-q"}, "0x111"},        {{"C-k", "C-d"}, "0x155"}, {{"C-q", "C-s"}, "0x10B"},
        {{"C-k", "s"}, "0x141"}, {{"a"}, "0x061"},
    };
    // Ctrl-Q alone is a prefix: the {"C-q"} case is completed by the
    // next key (C-r of PgUp is not sent, so give it one).
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        // This pair is not awaited on the screen; its 0x113 is checked through the log at the end.
        if (c.keys == std::vector<std::string>{"C-q"}) {
            t.keys({"C-q", "C-r"});
            expected.push_back("0x113");
            continue;
        }
        t.keys(c.keys);
        expected.push_back(c.code);
        // The two substr parts join to the whole code again, "0x" and "105" for Up. Waiting here
        // keeps keys apart: an Escape followed at once by Enter could be read as a single
        // sequence.
        ASSERT_TRUE(t.wait_for("Code: " + std::string(c.code.substr(0, 2)) +
                               std::string(c.code.substr(2))))
            << "after " << c.keys.front() << "\n" << t.screen_text();
    }
    t.type("q");
    ASSERT_EQ(t.wait_exit(), 0);
    // The closing q is logged too, as 0x071, its ASCII value, so it is added to a copy of the
    // expected codes.
    EXPECT_EQ(logged_codes(dir), [&] {
        auto e = expected;
        e.push_back("0x071");
        return e;
    }());
}

TEST(TerminalScreen, DrawsFramedWindowsInCp437) {
    TempDir dir;
    TmuxSession t(probe_command(dir), dir.str());
    ASSERT_TRUE(t.wait_for("Press keys; q ends."));
    auto lines = t.screen();
    // Row 16 is the highest one indexed below, counted from 0, and the assertion stops the test
    // before a short capture is read out of range.
    ASSERT_GE(lines.size(), 17u);
    // substr counts bytes, not cells; that works here because blanks take one byte each, while a
    // frame character takes three in UTF-8.
    EXPECT_EQ(lines[2].substr(0, 10), std::string(10, ' '));
    EXPECT_NE(lines[2].find("┌"), std::string::npos);
    EXPECT_NE(lines[2].find(" Key test "), std::string::npos);
    EXPECT_NE(lines[2].find("┐"), std::string::npos);
    EXPECT_NE(lines[4].find("élè¢ ß √"), std::string::npos);
    EXPECT_NE(lines[14].find("╔═Last"), std::string::npos);
    EXPECT_NE(lines[15].find("║Code: none"), std::string::npos);
    EXPECT_NE(lines[16].find("╚"), std::string::npos);
    std::string attrs = t.screen_with_attributes();
    // Blink on the code label, and colours other than the default.
    EXPECT_NE(attrs.find("\x1b[5m"), std::string::npos) << attrs;
    // Matching just the end of the sequence accepts the background colour alone or after other
    // attributes, as in "37;44m".
    EXPECT_NE(attrs.find("44m"), std::string::npos) << attrs;  // blue background
    EXPECT_NE(attrs.find("41m"), std::string::npos) << attrs;  // red background
    t.type("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// An exit status holds eight bits: 1234 is 4 * 256 + 210, so the shell sees 210. The full number
// survives in the message, which is sent to a file here.
TEST(TerminalExit, UntrappedErrorEndsWithItsLowByte) {
    TempDir dir;
    TmuxSession t(probe_command(dir) + " 2>" + zuvo_test::shell_quote(dir.str() + "/err.txt"), dir.str());
    ASSERT_TRUE(t.wait_for("Press keys; q ends."));
    t.type("x");
    EXPECT_EQ(t.wait_exit(), 1234 & 0xFF);
    EXPECT_EQ(zuvo_test::read_file(dir.path() / "err.txt"), "Run-time error 1234\n");
}

// No prompt is awaited, since at 70 by 20 the probe gives up before showing it.
TEST(TerminalExit, TooSmallTerminalEndsWithMessage) {
    TempDir dir;
    TmuxSession t(probe_command(dir) + " 2>" + zuvo_test::shell_quote(dir.str() + "/err.txt"), dir.str(), {},
                  70, 20);
    EXPECT_EQ(t.wait_exit(), 1);
    EXPECT_NE(zuvo_test::read_file(dir.path() / "err.txt").find("at least 80 columns"), std::string::npos);
}

TEST(TerminalExit, ShrinkingAsksToEnlargeThenRedraws) {
    TempDir dir;
    TmuxSession t(probe_command(dir), dir.str());
    ASSERT_TRUE(t.wait_for("Press keys; q ends."));
    t.resize(60, 20);
    // Without this wait the second resize could come before the probe noticed the first, and the
    // prompt still on the screen would pass the last check.
    ASSERT_TRUE(t.wait_for("Please enlarge the terminal"));
    t.resize(80, 25);
    ASSERT_TRUE(t.wait_for("Press keys; q ends."));
    t.type("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalExit, TerminateSignalRestoresTheTerminal) {
    TempDir dir;
    TmuxSession t(probe_command(dir), dir.str());
    ASSERT_TRUE(t.wait_for("Press keys; q ends."));
    t.signal(SIGTERM);
    // The shell's convention for death by signal: 128 + 15 gives 143.
    EXPECT_EQ(t.wait_exit(), 128 + SIGTERM);
    // The alternate screen is left: the window is gone from the pane.
    EXPECT_TRUE(t.wait_gone("Key test"));
}

// The Linux console and a VT100 have no alternate screen: every way out
// clears what the program drew, and a message that follows stays readable.
TEST(TerminalExit, WithoutAnAlternateScreenEveryWayOutLeavesItClear) {
    struct Case {
        std::string way;  // a key, or "TERM" for the signal
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {{"q", {}}, {"x", {"Run-time error 1234"}}, {"TERM", {}}};
    for (const char* term : {"linux", "vt100"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(term) + ", " + c.way);
            TempDir dir;
            // The assignment stands before the command, so it sets TERM for the probe alone.
            // Standard error is not redirected, which lets the error message land in the pane.
            TmuxSession t(std::string("TERM=") + term + " " + probe_command(dir), dir.str());
            ASSERT_TRUE(t.wait_for("Press keys; q ends.")) << t.screen_text();
            if (c.way == "TERM") t.signal(SIGTERM);
            else t.type(c.way);
            // This checks that an exit status arrived, not its value: 0 after q and 210 after x
            // both pass.
            ASSERT_TRUE(t.wait_exit());
            EXPECT_EQ(t.text_lines(), c.left) << t.screen_text();
        }
    }
}

TEST(TerminalExit, ATerminalThatCannotPlaceTheCursorIsRefused) {
    TempDir dir;
    TmuxSession t("TERM=dumb " + probe_command(dir) + " 2>" + zuvo_test::shell_quote(dir.str() + "/err.txt"),
                  dir.str());
    EXPECT_EQ(t.wait_exit(), 1);
    EXPECT_EQ(zuvo_test::read_file(dir.path() / "err.txt"), "This terminal cannot place the cursor (check TERM).\n");
    // The message went to the file, so an empty pane shows that nothing was drawn before the
    // refusal.
    EXPECT_EQ(t.text_lines(), std::vector<std::string>{}) << t.screen_text();
}
