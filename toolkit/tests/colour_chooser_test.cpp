/*
 * Runs choose_color on key codes queued beforehand, because the call returns only once Enter or
 * Esc has been read. The results are checked directly. The sample windows are gone by then, so
 * their look is checked on the screen that the headless backend presented before the last key.
 */
#include "toolkit/dialogs/colour_chooser.h"

#include "runtime/keys.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/named_windows.h"

namespace tk::test {
namespace {

using Colour = ToolkitTest;

TEST_F(Colour, KeyWalkGivesTheAttributeTried) {
    struct Case {
        const char* part;
        std::vector<int> colours;
        std::vector<int> keys;
        int expected;
    };
    using namespace rt::key;
    // Each part starts from its own entry of the list: Screen from the first, Frame from the
    // second, Highlight and Menu bar from the third. Left and Right change the background digit,
    // Up and Down the foreground one: 0x07 with Right twice is 0x27, and Down makes it 0x28. Esc
    // gives back the starting value.
    const Case cases[] = {
        {"Screen", {0x07, 0x07}, {Right, Right, Down, Enter}, 0x28},
        {"Screen", {0x07, 0x07}, {Right, Esc}, 0x07},
        {"Frame", {0x17, 0x1E}, {Up, Up, Enter}, 0x1C},
        {"Menu bar", {0x07, 0x07, 0x70}, {Left, Enter}, 0x60},
        {"Highlight", {0x07, 0x07, 0x0F}, {Down, Enter}, 0x0F},     // foreground 15 is the edge
        {"Screen", {0x00, 0x07}, {Up, Left, Enter}, 0x00},          // edges of foreground and background
        {"Screen", {0x70, 0x07}, {Right, Enter}, 0x70},             // never into the blink bit
        {"Screen", {0x90, 0x07}, {Right, Left, Enter}, 0x80},       // a blinking one comes down
        {"Screen", {0x07, 0x07}, {'x', F1, Down, Enter}, 0x08},     // other keys are ignored
    };
    for (const auto& c : cases) {
        // The framework runs the set-up once per test, so each case after the first needs this
        // call to start afresh.
        SetUp();
        for (int k : c.keys) keys->type_code(k);
        EXPECT_EQ(choose_color(c.part, c.colours), c.expected) << c.part << " " << c.colours[0];
        EXPECT_EQ(rt::current_window(), rt::kWholeScreen);
        EXPECT_FALSE(rt::window_exists(kChooserWindow));
        EXPECT_FALSE(rt::window_exists(kChooserSampleWindow));
    }
}

// Screen takes two colours, Highlight and Menu bar three; one too few, one too many or an unknown
// part fails. Row 10 is where a sample window would have its top.
TEST_F(Colour, WrongPartsOrListsFailAndDrawNothing) {
    EXPECT_FALSE(choose_color("Screen", {7}));
    EXPECT_FALSE(choose_color("Highlight", {7, 7}));
    EXPECT_FALSE(choose_color("Menu bar", {7, 7, 7, 7}));
    EXPECT_FALSE(choose_color("Colour", {7, 7}));
    EXPECT_EQ(rt::screen_row(10), std::string(80, ' '));
}

// The screen presented just before the last key: the samples as the user
// saw them, next to the palette window.
std::string presented(rt::HeadlessBackend& keys, int row, int c0, int n) {
    std::string s;
    for (int c = c0; c < c0 + n; ++c) s += static_cast<char>(keys.last_presented().cells[row][c].ch);
    return s;
}
int presented_attr(rt::HeadlessBackend& keys, int row, int col) {
    return keys.last_presented().cells[row][col].attr;
}

TEST_F(Colour, SampleWindowsAndTheirTexts) {
    // A window of the caller's own, to show at the end that it is current again after four
    // choosers.
    rt::make_window(5, 0x07, 0x07, "", 0, 0, 3, 10, true, 255, rt::kSingleFrame);

    // Down turns 0x17 into 0x18, which the sample shows, though Esc then returns 0x17.
    keys->type_codes({rt::key::Down, rt::key::Esc});
    EXPECT_EQ(choose_color("Screen", {0x17, 0x1E}), 0x17);
    EXPECT_EQ(presented(*keys, 10, 40, 30),
              "\xDA\xC4<cr>-accept ; <esc>-abort\xC4\xC4\xBF");
    EXPECT_EQ(presented(*keys, 13, 48, 12), "Screen color");
    EXPECT_EQ(presented_attr(*keys, 13, 48), 0x18);  // the Down tried
    EXPECT_EQ(presented_attr(*keys, 10, 40), 0x1E);
    EXPECT_EQ(presented(*keys, 4, 4, 26).find(" Color selection "), 4u);

    keys->type_codes({rt::key::Esc});
    EXPECT_EQ(choose_color("Frame", {0x17, 0x1E}), 0x1E);
    EXPECT_EQ(presented(*keys, 10, 49, 11), "Frame Color");
    EXPECT_EQ(presented(*keys, 13, 41, 25), "<cr>-accept ; <esc>-abort");

    keys->type_codes({rt::key::Esc});
    EXPECT_EQ(choose_color("Highlight", {0x17, 0x1E, 0x0F}), 0x0F);
    EXPECT_EQ(presented(*keys, 12, 46, 3), "\xDA\xC4\xBF");
    // A hex escape runs on as long as hex digits follow; H and i are none, so each \xB3 ends where
    // it should.
    EXPECT_EQ(presented(*keys, 13, 46, 17), "\xB3H\xB3ighlight color");
    EXPECT_EQ(presented_attr(*keys, 13, 47), 0x0F);
    EXPECT_EQ(presented_attr(*keys, 12, 46), 0x17);  // the sample's frame in the first colour
    EXPECT_EQ(presented_attr(*keys, 13, 49), 0x17);

    keys->type_codes({rt::key::Esc});
    EXPECT_EQ(choose_color("Menu bar", {0x17, 0x1E, 0x70}), 0x70);
    EXPECT_EQ(presented(*keys, 13, 42, 26), "       Menu bar           ");
    EXPECT_EQ(presented_attr(*keys, 13, 42), 0x17);  // blank frame in the first colour
    // The bar fills columns 43 to 66, the 26 columns of the sample less one of frame on either
    // side.
    EXPECT_EQ(presented_attr(*keys, 13, 43), 0x70);
    EXPECT_EQ(presented_attr(*keys, 13, 66), 0x70);
    EXPECT_EQ(presented_attr(*keys, 13, 67), 0x17);

    EXPECT_EQ(rt::current_window(), 5);
    EXPECT_EQ(cells(10, 40, 30), std::string(30, ' '));
}

}  // namespace
}  // namespace tk::test
