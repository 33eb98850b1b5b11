/*
 * Checks the texts for error numbers and the one number whose lookup also acts on the screen.
 * Fetching the text for 3036 closes the wait window; the other numbers tried leave it open. The
 * fixture puts a plain window beneath, so the tests can see which window is current after the
 * close. The lookup runs both directly and through the error dialog.
 */
#include <string>
#include <vector>

#include "catalog_program/tests/screens_fixture.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/windows/wait_window.h"

namespace cp::test {
namespace {

// Numbers without a text of their own, zero and negative ones included, give "Error no : " and the
// number. 3033 lies just below the run 3034 to 3039 and must still fall back.
TEST(ErrorTexts, TableAndFallback) {
    struct Case {
        int code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {10, "Check printer."},
        {3034, "No customer data."},
        {3035, "Invalid state name."},
        {3036, "No check or credit card numbers. Select Invoice\\Prepare"},
        {3037, "No shipping charge for this state and shipping method."},
        {3038, "The customer's state, zip, phone or fax cannot be read. Select Invoice\\Prepare"},
        {3039, "The order is in use by another program. Try again."},
        {1301, "Error no : 1301"},
        {1, "Error no : 1"},
        {0, "Error no : 0"},
        {-7, "Error no : -7"},
        {3033, "Error no : 3033"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_text_catalog(c.code), c.text);
}

class WaitAndErrors : public ScreensTest {
protected:
    // The wait window is placed by the name "invoice" at column 33, row 11, so its inside begins
    // at row 12, column 34. "under" is opened first and becomes current again when the wait window
    // closes.
    void SetUp() override {
        ScreensTest::SetUp();
        tk::define_wait_position("invoice", 33, 11);
        tk::define_window("under", 40, 10, "\xDA\xBF\xC0\xD9\xC4\xB3", "", 255, tk::kWindowColours);
        ASSERT_TRUE(tk::open_window("under", 0, 0));
    }
};

// The close happens during the text lookup itself, before any dialog is drawn.
TEST_F(WaitAndErrors, NoPaymentNumberClosesTheWaitWindow) {
    ASSERT_TRUE(tk::open_wait_window("invoice"));
    EXPECT_EQ(error_text_catalog(3036), "No check or credit card numbers. Select Invoice\\Prepare");
    EXPECT_FALSE(tk::wait_window_open());
    EXPECT_EQ(cells(12, 34, 11), std::string(11, ' '));
    EXPECT_EQ(tk::current_window_name(), "under");
}

TEST_F(WaitAndErrors, NoPaymentNumberWithoutWaitWindowGivesItsTextAndNoError) {
    // error_of gives 0 when the call raised no error; closing a wait window that is not open must
    // not turn into a second error.
    EXPECT_EQ(error_of([] { EXPECT_EQ(error_text_catalog(3036).substr(0, 9), "No check "); }), 0);
    // Through the dialog too: its text, not a failure.
    ASSERT_TRUE(tk::report_error(3036));
    // All 25 rows are joined because the dialog's place does not matter here. The words sought
    // must still stand together on one row.
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += rt::screen_row(r);
    EXPECT_NE(screen.find("No check or credit card"), std::string::npos);
    EXPECT_EQ(tk::current_window_name().has_value(), true);
}

TEST_F(WaitAndErrors, ClosingAClosedWaitWindowDoesNothing) {
    ASSERT_TRUE(tk::open_wait_window("invoice"));
    // This first lookup closes the window; the two calls below then meet a closed one, once
    // directly and once through the lookup.
    error_text_catalog(3036);
    const auto before = rt::screen_image();
    EXPECT_EQ(error_of([] { tk::close_wait_window(); }), 0);
    EXPECT_EQ(error_of([] { error_text_catalog(3036); }), 0);
    const auto after = rt::screen_image();
    for (std::size_t r = 0; r < 25; ++r) EXPECT_EQ(after.cells[r], before.cells[r]) << r;
    EXPECT_EQ(tk::current_window_name(), "under");
}

TEST_F(WaitAndErrors, OtherNumbersLeaveTheWaitWindowOpen) {
    ASSERT_TRUE(tk::open_wait_window("invoice"));
    // Covers numbers with their own text and, with 1301, the fallback.
    for (int code : {3034, 10, 3035, 1301}) error_text_catalog(code);
    EXPECT_TRUE(tk::wait_window_open());
}

}  // namespace
}  // namespace cp::test
