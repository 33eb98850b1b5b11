/*
 * Drives the card number window through key presses on a real menu tree: choosing a payment method
 * opens the window, keys edit its text, and Enter or Esc closes it and steps the menu back. The
 * fixture leaves the Payment box open before each test. Checks read the screen cells, the top
 * object, the open menu path and number_text(), which keeps the text between openings.
 */
#include <string>
#include <vector>

#include "catalog_program/tests/screens_fixture.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/tests/menu_trees.h"
#include "toolkit/windows/named_windows.h"

namespace cp::test {
namespace {

namespace key = rt::key;

// The catalog program's menu with its Payment box open, as the customer
// finds it before choosing a method.
class CardWindow : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Copies the installed hooks and replaces just the list box action, so the fixture's
        // others stay. The && keeps edit_number() from running for any box but Payment.
        tk::ProgramHooks h = tk::program_hooks();
        h.list_box_action = [](const tk::Symbol& box, const std::string&) { return box == "Payment" && edit_number(); };
        tk::install_program_hooks(h);
        tk::test::build_catalog_menu("Tools\nToys", "UPS\nMAIL", "VISA\nCheck");
        push_object(ObjectKind::pulldn);
        ASSERT_TRUE(define_number_window());
        open_payment_box();
    }
    // Walks from the Invoice menu through the Prepare box to Payment. The path lists the innermost
    // open box first, so front() shows how deep the menu is.
    void open_payment_box() {
        for (int code : {'I', 'P', 'P'}) press(code);
        ASSERT_EQ(tk::open_path("Invoice").front().name, "Payment");
    }
    // The 34 cells between the borders at columns 16 and 51.
    static std::string row_text() { return cells(11, 17, 34); }
};

TEST_F(CardWindow, OpensOverTheMenuWithItsHeadings) {
    press(key::Enter);
    ASSERT_EQ(top_object(), ObjectKind::card);
    EXPECT_TRUE(number_window_open());
    // The literals are split because a hex escape would swallow the C or E that follows as another
    // digit.
    EXPECT_EQ(cells(10, 16, 36), "\xDA\xC4" "Card or check number\xC4\xC4\xC4" "Expires" + std::string(3, '\xC4') + "\xBF");
    EXPECT_EQ(row_text(), std::string(34, ' '));
    EXPECT_EQ(cells(12, 16, 1), "\xC0");
    EXPECT_EQ(cells(12, 51, 1), "\xD9");
    EXPECT_TRUE(rt::cursor_shown());
    EXPECT_FALSE(number_text());
}

TEST_F(CardWindow, EnterAndEscBothKeepTheTextAndStepTheMenuBack) {
    for (int close : {key::Enter, key::Esc}) {
        press(key::Enter);
        ASSERT_EQ(top_object(), ObjectKind::card);
        // The second text goes in front of the first, as the cursor starts at column 0 on
        // reopening.
        press_text(close == key::Enter ? "4111 1111" : "-22 12/29");
        press(close);
        EXPECT_FALSE(number_window_open());
        EXPECT_EQ(top_object(), ObjectKind::pulldn);
        EXPECT_FALSE(rt::cursor_shown());
        // Two Esc on the menu: the Payment box and the Prepare box closed.
        auto path = tk::open_path("Invoice");
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path.front().name, "Invoice");
        EXPECT_FALSE(keys_queued());
        for (int code : {'P', 'P'}) press(code);
    }
    // The second opening started at the front of the first number.
    EXPECT_EQ(number_text(), "-22 12/294111 1111");
}

TEST_F(CardWindow, ReopensOnTheNumberWithTheCursorAtItsStart) {
    press(key::Enter);
    press_text("5500 0000 0000 0004  08/28");
    press(key::Enter);
    for (int code : {int('P'), int('P'), key::Down, key::Enter}) press(code);  // the other method
    ASSERT_TRUE(number_window_open());
    EXPECT_EQ(row_text(), padded("5500 0000 0000 0004  08/28", 34));
    EXPECT_EQ(rt::window_info().cursor_col, 0);
    press(key::F10);  // to the editor, not the menu
    EXPECT_TRUE(number_window_open());
    // Removes the first 5, which also shows that F10 left the cursor at the start.
    press(key::Del);
    press(key::Esc);
    EXPECT_EQ(number_text(), "500 0000 0000 0004  08/28");
}

TEST_F(CardWindow, ClosedWithoutTypingKeepsTheEmptyNumber) {
    press(key::Esc);  // the Payment box: no window
    EXPECT_FALSE(number_window_open());
    EXPECT_FALSE(number_text());
    // One P is enough, since Esc closed only the Payment box and left Prepare open.
    press('P');
    press(key::Enter);
    press(key::Enter);
    // An empty string, not the missing value seen before: closing the window stores the text even
    // if nothing was typed.
    EXPECT_EQ(number_text(), "");
}

TEST_F(CardWindow, KeysWithoutTheWindow) {
    EXPECT_FALSE(number_key('1'));
    // SetUp defined the window, so the definition has to be dropped before edit_number() can fail
    // for want of it.
    reset_card_window();
    EXPECT_FALSE(edit_number());  // not defined
}

}  // namespace
}  // namespace cp::test
