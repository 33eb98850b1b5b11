// Keyboard layout files: the shipped layouts, the format and the errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "runtime/files.h"
#include "runtime/error.h"
#include "runtime/headless.h"
#include "runtime/layout.h"
#include "runtime/system.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rt;

// The layouts are read from the source tree here, independent of the current directory that the
// fixture changes.
const std::filesystem::path kLayouts = std::filesystem::path(ZUVO_SOURCE_DIR) / "runtime" / "layouts";

// Collects the codes without their keys. Several keys may give one code, and the set keeps it
// once, so layouts with quite different keys can be compared by what they make reachable.
std::set<int> codes_of(const KeyBindings& b) {
    std::set<int> codes;
    for (const auto& [keys, code] : b.all()) codes.insert(code);
    return codes;
}

// Gives each test an empty temporary directory as the current one, so bare file names lead there.
// TearDown returns to the old directory before the fixture's members are destroyed, and with them
// the temporary directory.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_ = &start_headless();
        old_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override { std::filesystem::current_path(old_dir_); }
    HeadlessBackend* headless_ = nullptr;
    zuvo_test::TempDir dir_;
    std::filesystem::path old_dir_;
};

TEST_F(LayoutTest, WordStarFileGivesTheDefaultBindings) {
    // The copy in the program folder, found case-blind.
    std::filesystem::current_path(ZUVO_DIST_DIR);
    // Emptying the table first makes sure that the bindings compared below come from the file and
    // not from an earlier setup.
    key_bindings().clear();
    load_keyboard_layout("wordstar.cfg");
    EXPECT_EQ(key_bindings().all(), KeyBindings::wordstar().all());
}

TEST_F(LayoutTest, EveryShippedLayoutBindsEveryCodeTheScreensUse) {
    const std::set<int> wanted = codes_of(KeyBindings::wordstar());
    for (const char* name : {"WORDSTAR.CFG", "SPRINT.CFG", "MULTMATE.CFG"}) {
        SCOPED_TRACE(name);
        auto text = zuvo_test::read_file(kLayouts / name);
        auto b = parse_keyboard_layout(text);
        ASSERT_TRUE(b);
        EXPECT_EQ(codes_of(*b), wanted);
        // Enter, Tab and Esc stay plain characters.
        for (KeyToken t : {KeyToken{0x0D}, KeyToken{0x09}, KeyToken{0x1B}}) {
            EXPECT_FALSE(b->single(t));
            // A prefix is held until the next key arrives, so a layout that made Enter, Tab or Esc
            // a prefix would delay it even without binding it alone.
            EXPECT_FALSE(b->is_prefix(t));
        }
    }
}

TEST_F(LayoutTest, LoadingReplacesTheBindings) {
    // A comment may stand on its own line or behind an entry. The typed plain x completes the pair
    // written as ^K ^X, and E is the fifth letter, so the unbound ^E reads as 0x05. Up gives no
    // code at all, which is why five typed keys lead to three reads.
    zuvo_test::write_file(dir_.path() / "MINE.CFG", "# only two\nF10 0x155\n^K ^X   0x106  # down\n");
    load_keyboard_layout("MINE.CFG");
    headless_->type_key(phys::F(10));
    headless_->type_key(ctrl_key('K'));
    headless_->type_key('x');
    headless_->type_key(phys::Up);
    headless_->type_key(ctrl_key('E'));
    EXPECT_EQ(read_key(), 0x155);
    EXPECT_EQ(read_key(), 0x106);
    // Up has no binding now; ^E is its own character.
    EXPECT_EQ(read_key(), 0x05);
}

TEST_F(LayoutTest, FormatAcceptsBothWaysOfWritingPairs) {
    auto a = parse_keyboard_layout("^K^D 0x155\n");
    auto b = parse_keyboard_layout("  ^K ^D\t0x155   \r\n\n# comment\n");
    // The code may be decimal: 341 = 256 + 5 * 16 + 5 = 0x155. The plain d is stored as ^D, so all
    // three tables are equal.
    auto c = parse_keyboard_layout("^Kd 341");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->all(), b->all());
    EXPECT_EQ(a->all(), c->all());
    EXPECT_EQ(a->pair(ctrl_key('K'), ctrl_key('D')), 0x155);
}

TEST_F(LayoutTest, TextsThatAreNotLayouts) {
    // One bad line spoils the whole text, even after a good one, and a text without a single
    // binding is refused too. 0x10000 is one past what 16 bits hold. 4294967297 is 2^32 + 1, which
    // would wrap round to 1 in 32 bits and pass for Shift-F1 if the number were not checked for
    // overflow.
    for (const char* text : {"", "# nothing but a comment\n", "start_window_colors(7,7)\r\n", "Up\n", "Up 0x105 0x106\n",
                             "Nokey 0x105\n", "Up x105\n", "Up 0x10000\n", "Up 0\n", "^A ^B ^C 0x105\n",
                             "Up 0x105\nbroken line here\n",
                             // numbers too large are no key and no code
                             "F99999999999 0x155\n", "F25 0x155\n", "Shift-F4294967297 0x155\n",
                             "Up 99999999999999999999\n", "Up 0x99999999999999999\n", "0x999999999999999999 0x155\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_keyboard_layout(text));
    }
}

TEST_F(LayoutTest, ErrorsKeepTheBindings) {
    // This is a copy of the table, so it keeps the old state whatever the loads below do.
    const auto before = key_bindings().all();
    EXPECT_EQ(trap([] { load_keyboard_layout("NOSUCH.CFG"); }), kLayoutNotFound);
    EXPECT_EQ(key_bindings().all(), before);
    // The first line is a valid binding. It must not reach the table in use, so the whole file has
    // to be parsed before anything is replaced.
    zuvo_test::write_file(dir_.path() / "BAD.CFG", "Up 0x105\nthis is no layout\n");
    EXPECT_EQ(trap([] { load_keyboard_layout("BAD.CFG"); }), kNotALayout);
    EXPECT_EQ(key_bindings().all(), before);
    zuvo_test::write_file(dir_.path() / "BIG.CFG", std::string(70000, '#'));
    EXPECT_EQ(trap([] { load_keyboard_layout("BIG.CFG"); }), kNotALayout);
    EXPECT_EQ(key_bindings().all(), before);
}

TEST_F(LayoutTest, FoundInTheProgramDirectoryToo) {
    zuvo_test::TempDir program_dir;
    zuvo_test::write_file(program_dir.path() / "Mine.cfg", "F10 0x155\n");
    set_program_path((program_dir.path() / "ZUVO").string());
    // The error is caught and kept as a value, so the program path is set back before the
    // expectations run and does not reach later tests.
    auto error = trap([&] { load_keyboard_layout("MINE.CFG"); });
    set_program_path("");
    EXPECT_FALSE(error);
    EXPECT_EQ(key_bindings().all().size(), 1u);
}

TEST_F(LayoutTest, ReadingStopsAtCtrlZ) {
    // 0x1A ends the text as in DOS files; read on, the words behind it would be refused as a bad
    // line. The escape stops after two digits because "t" is not a hexadecimal digit.
    zuvo_test::write_file(dir_.path() / "Z.CFG", "F10 0x155\n\x1Athis is not read\n");
    EXPECT_FALSE(trap([] { load_keyboard_layout("Z.CFG"); }));
}

}  // namespace
