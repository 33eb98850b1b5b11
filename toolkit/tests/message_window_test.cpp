/*
 * Defines message windows with a row of buttons, shows them and moves the highlight with the arrow
 * keys, checking labels, attributes and the chosen button. A definition is stored under a name and
 * the later calls find it by that name, so it has to succeed before the window can be shown. The
 * highlighted button belongs to the definition and not to the open window. Defining also needs the
 * menu colours, which the fixture sets first.
 */
#include "toolkit/dialogs/message_window.h"

#include "runtime/keys.h"
#include "runtime/windows.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/menus/window_layer.h"

namespace tk::test {
namespace {

const std::string kFrame(rt::kSingleFrame);

class MessageWindow : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        set_menus_colors(0x07, 0x07, 0x0F, 0x70);
    }
    void define_retry_abort() {
        // The window starts at column 25, row 6, and is 30 by 8, so its last inner row is 6 + 8 -
        // 2 = 12, where the buttons are. Button offsets count from the first inner column, 26,
        // which puts "ABORT" at 33.
        ASSERT_TRUE(define_message_window("retry_abort", 25, 6, 30, 8, kFrame,
                                          {{"RETRY", 0, 5}, {"ABORT", 7, 5}}, "Menu"));
    }
    // Attributes of the button row: b for the highlighted button.
    std::string buttons() { return attr_map(12, 26, 12, 0x07, -1, 0x70); }
    // The result is dereferenced unchecked, so kind has to be defined.
    Symbol choice(const Symbol& kind = "retry_abort") { return *message_window_choice(kind); }
};

TEST_F(MessageWindow, ShowsLabelsAndTheFirstButtonHighlighted) {
    define_retry_abort();
    EXPECT_EQ(cells(6, 0, 80), std::string(80, ' '));  // defining draws nothing
    ASSERT_TRUE(show_message_window("retry_abort"));
    EXPECT_EQ(cells(6, 25, 30), "\xDA" + std::string(28, '\xC4') + "\xBF");
    EXPECT_EQ(cells(12, 25, 30), "\xB3" "RETRY  ABORT" + std::string(16, ' ') + "\xB3");
    EXPECT_EQ(buttons(), "bbbbb       ");
    ASSERT_TRUE(write_message_window("retry_abort", 0, 0, "Drive is\nnot ready."));
    EXPECT_EQ(cells(7, 26, 10), "Drive is  ");
    // The line break in the text starts a new row at the window's first inner column.
    EXPECT_EQ(cells(8, 26, 10), "not ready.");
}

TEST_F(MessageWindow, ArrowsWrapAroundBothWays) {
    define_retry_abort();
    show_message_window("retry_abort");
    struct Step {
        int code;
        const char* label;
        const char* marks;
    };
    // With two buttons a step either way reaches the other one, so each arrow swaps them.
    const Step walk[] = {
        {rt::key::Right, "ABORT", "       bbbbb"}, {rt::key::Right, "RETRY", "bbbbb       "},
        {rt::key::Left, "ABORT", "       bbbbb"},  {rt::key::Up, "RETRY", "bbbbb       "},
        {rt::key::Down, "ABORT", "       bbbbb"},
    };
    for (const auto& s : walk) {
        EXPECT_TRUE(message_window_key("retry_abort", s.code)) << s.code;
        EXPECT_EQ(choice(), s.label) << s.code;
        EXPECT_EQ(buttons(), s.marks) << s.code;
    }
    // The braces turn 'a' into an int, because a braced list in a for loop needs one type. These
    // keys are refused and leave the highlight where it was.
    for (int code : {rt::key::Enter, rt::key::Esc, int{'a'}, 0x150}) {
        EXPECT_FALSE(message_window_key("retry_abort", code)) << code;
        EXPECT_EQ(choice(), "ABORT");
        EXPECT_EQ(buttons(), "       bbbbb");
    }
}

TEST_F(MessageWindow, HighlightSurvivesClosing) {
    define_retry_abort();
    show_message_window("retry_abort");
    message_window_key("retry_abort", rt::key::Right);
    ASSERT_TRUE(close_message_window("retry_abort"));
    EXPECT_EQ(cells(12, 25, 30), std::string(30, ' '));
    ASSERT_TRUE(show_message_window("retry_abort"));
    EXPECT_EQ(buttons(), "       bbbbb");
    EXPECT_EQ(choice(), "ABORT");
}

TEST_F(MessageWindow, OneButtonStaysHighlighted) {
    ASSERT_TRUE(define_message_window("OK", 25, 6, 30, 8, kFrame, {{"OK", 0, 5}}, "Menu"));
    show_message_window("OK");
    for (int code : {rt::key::Up, rt::key::Down, rt::key::Left, rt::key::Right}) {
        EXPECT_TRUE(message_window_key("OK", code));
        EXPECT_EQ(choice("OK"), "OK");
        // The highlight covers the two letters of the label, not the 5 given as the button's
        // width.
        EXPECT_EQ(attrs(12, 26, 3), "70 70 07");
    }
}

TEST_F(MessageWindow, LaterMenuColoursChangeAllButTheHighlight) {
    define_retry_abort();
    set_menus_colors(0x1F, 0x1E, 0x0E, 0x4F);
    show_message_window("retry_abort");
    // Text and frame take the colours in force when the window is shown, but the highlight keeps
    // the 0x70 in force when it was defined.
    EXPECT_EQ(attrs(12, 26, 6), "70 70 70 70 70 1F");
    EXPECT_EQ(attrs(6, 25, 1), "1E");
    message_window_key("retry_abort", rt::key::Right);
    EXPECT_EQ(attrs(12, 26, 1), "1F");
}

TEST_F(MessageWindow, DefinitionsThatCannotBeShown) {
    // A message without buttons is refused, so the name stays unknown to the show call.
    EXPECT_FALSE(define_message_window("none", 0, 0, 30, 8, kFrame, {}, "Menu"));
    EXPECT_FALSE(show_message_window("none"));
    EXPECT_FALSE(show_message_window("never"));
    EXPECT_FALSE(message_window_key("never", rt::key::Right));
    EXPECT_FALSE(message_window_choice("never"));
    EXPECT_EQ(rt::screen_row(0), std::string(80, ' '));

    // This drops the colours from SetUp, so the definition that worked in the one-button test now
    // fails.
    reset_toolkit();  // menu colours never set
    EXPECT_FALSE(define_message_window("OK", 25, 6, 30, 8, kFrame, {{"OK", 0, 5}}, "Menu"));
    EXPECT_FALSE(show_message_window("OK"));
}

}  // namespace
}  // namespace tk::test
