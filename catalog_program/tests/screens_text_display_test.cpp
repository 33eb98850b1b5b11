/*
 * Checks the read-only text window that opens over the title panel and the menu. Keys pass through
 * the fixture's press to the newest object, the display while it is open. Moving keys scroll,
 * other keys tried leave the text alone, and Esc closes the window. Closing must also bring back
 * the help line and cursor state of whatever lies beneath.
 */
#include <string>
#include <vector>

#include "catalog_program/tests/screens_fixture.h"
#include "runtime/key_help.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/tests/menu_trees.h"
#include "toolkit/windows/named_windows.h"

namespace cp::test {
namespace {

namespace key = rt::key;

// Numbered lines let a test tell from the screen which part of the text is in view.
std::string long_text(int lines) {
    std::string t;
    for (int i = 1; i <= lines; ++i) t += "Line " + std::to_string(i) + "\n";
    return t;
}

class TextDisplay : public ScreensTest {
protected:
    // The menu is built because the Esc test moves its bar to get different help texts. The
    // panel's windows must be open for the display to cover them and for the help line to be
    // written.
    void SetUp() override {
        ScreensTest::SetUp();
        tk::test::build_catalog_menu("Tools", "UPS", "VISA");
        ASSERT_TRUE(open_title_windows());
        push_object(ObjectKind::pulldn);
        ASSERT_TRUE(define_display());
    }
    // Row 0 is the first row inside the frame, which is screen row 1.
    static std::string text_row(int row) { return cells(1 + row, 1, 78); }
};

TEST_F(TextDisplay, ShowsTheTextReadOnlyInItsWindow) {
    // Switched on beforehand so that the check further down proves the display turns it off.
    rt::set_key_help(true);
    ASSERT_TRUE(show_display_text("Spring news\nAll tools 10% off."));
    EXPECT_EQ(top_object(), ObjectKind::display);
    // The title is centred over 78 inner columns: 78 - 7 = 71 is left, split into 35 and 36.
    EXPECT_EQ(cells(0, 0, 80), "\xDA" + std::string(35, '\xC4') + "Details" + std::string(36, '\xC4') + "\xBF");
    EXPECT_EQ(cells(19, 0, 1), "\xC0");
    EXPECT_EQ(text_row(0), padded("Spring news", 78));
    EXPECT_EQ(text_row(1), padded("All tools 10% off.", 78));
    // The editor's message on the window's bottom row, not on the key-help line.
    EXPECT_EQ(text_row(17), padded("Use cursor keys to move about text.", 78));
    EXPECT_FALSE(rt::key_help_shown());
    EXPECT_TRUE(rt::cursor_shown());
    EXPECT_EQ(help_row(0), padded("Press ESC to return to previous screen.", 78));
    // Only one display can be open; a second request is refused while the first stays.
    EXPECT_FALSE(show_display_text("a second one"));
}

TEST_F(TextDisplay, KeysLeaveTheTextAndFunctionKeysDoNothing) {
    ASSERT_TRUE(show_display_text("Alpha\nBeta"));
    // Enter, Backspace, Del, Tab and 'x' would change an editable text; here the rows must stay as
    // they were and no error dialog may appear.
    for (int code : {key::F1, key::ShiftF1, key::F2, key::F3, key::F10, key::CtrlF3, int('x'), key::Enter,
                     key::Backspace, key::Del, key::Tab})
        press(code);
    EXPECT_EQ(top_object(), ObjectKind::display);
    EXPECT_EQ(text_row(0), padded("Alpha", 78));
    EXPECT_EQ(text_row(1), padded("Beta", 78));
    EXPECT_EQ(tk::open_error_dialogs(), 0);
}

TEST_F(TextDisplay, LongTextMovesWithPgDnAndDown) {
    ASSERT_TRUE(show_display_text(long_text(60)));
    EXPECT_EQ(text_row(0), padded("Line 1", 78));
    press(key::PgDn);
    press(key::PgDn);
    EXPECT_NE(text_row(0), padded("Line 1", 78));
    press(key::CtrlPgDn);
    // The cursor is already at the end of the text, so further Downs must not scroll the last line
    // out of view.
    for (int i = 0; i < 5; ++i) press(key::Down);
    std::string screen;
    for (int r = 0; r < 18; ++r) screen += text_row(r);
    // The line may stand on any row; its exact place is left open.
    EXPECT_NE(screen.find("Line 60"), std::string::npos);
    press(key::CtrlPgUp);
    EXPECT_EQ(text_row(0), padded("Line 1", 78));
}

TEST_F(TextDisplay, EscGivesTheHelpLineBackToWhatLiesBeneath) {
    struct Case {
        std::vector<int> menu_keys;  // moves of the bar before the display opens
        bool item_list;
        std::string help;
        bool cursor;
    };
    // The cases share one menu, so each starts where the one before left the bar. In the second,
    // 'I' opens the Invoice box and Down goes on to its View entry, whose help text is then
    // expected.
    const std::vector<Case> cases = {
        {{'N'}, false, "View company newsletter.", false},
        {{'I', key::Down}, false, "View the invoice to check for errors.", false},
        {{}, true, "Use numeric keys to enter quantities; cursor keys for selections", true},
    };
    for (const auto& c : cases) {
        for (int code : c.menu_keys) tk::pulldown_key(code);
        // Pushed before the display opens, so that the item list is the object Esc finds beneath
        // it. The list needs its own help text and a visible cursor.
        if (c.item_list) push_object(ObjectKind::product);
        ASSERT_TRUE(show_display_text("Text"));
        press(key::Esc);
        EXPECT_FALSE(display_open());
        EXPECT_EQ(help_row(0), padded(c.help, 78));
        EXPECT_EQ(rt::cursor_shown(), c.cursor);
        // The title panel shows again where the display was.
        EXPECT_EQ(cells(3, 0, 1), "\xDA");
        // Taken off again so that the menu is the top object, as it was at the start of the case.
        if (c.item_list) remove_object(ObjectKind::product);
        EXPECT_EQ(top_object(), ObjectKind::pulldn);
        // The cursor is put back on, so a hidden cursor in the next case can only come from
        // closing the display.
        rt::show_cursor(true);
    }
}

}  // namespace
}  // namespace cp::test
