/*
 * Drives the customer form by key presses and checks its windows, its stored fields and the test
 * of the state. The fixture's press hands a code to the newest object, so the same call reaches
 * the form, or the error dialog while that lies above it. Typed texts stay in the form until Esc
 * finds an accepted state. Then they are stored, the windows close and a key is queued for the
 * menu. The state check itself is also tried directly, without a screen.
 */
#include <string>
#include <vector>

#include "catalog_program/tests/screens_fixture.h"
#include "runtime/editor.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/windows/named_windows.h"

namespace cp::test {
namespace {

namespace key = rt::key;

// Blanks and tabs before the state are skipped, case does not matter, and the first word alone
// counts: "ca 94110" passes on "ca". That word must match as a whole, so "CAL" and "ca94110" fail.
// The accepted set is the program's own, not the postal list: "PQ" passes while "QC" does not, so
// do not swap in another table.
TEST(StateCheck, AcceptedAndRefused) {
    struct Case {
        std::string text;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"CA", true},  {" ca", true},   {"ca 94110", true}, {"DA", true},  {"KA", true},  {"MO", true},
        {"PQ", true},  {"LB", true},    {"dc", true},       {"PR", true},  {"VI", true},  {"YT", true},
        {"\tny", true}, {"DE", false},  {"KS", false},      {"QC", false}, {"", false},   {"   ", false},
        {"C A", false}, {"CAL", false}, {"ca94110", false}, {"XX", false}, {"1CA", false},
    };
    // The quotes in the message make the blank and empty cases visible when one fails.
    for (const auto& c : cases) EXPECT_EQ(accepted_state(c.text), c.accepted) << '"' << c.text << '"';
}

// The form at the start-up's place over the title panel and a menu object.
class CustomerForm : public ScreensTest {
protected:
    // The base set-up comes first because it resets the object list; the menu object pushed here
    // must outlive that. It is also what the tests expect on top once the form has closed.
    void SetUp() override {
        ScreensTest::SetUp();
        ASSERT_TRUE(open_title_windows());
        push_object(ObjectKind::pulldn);
        ASSERT_TRUE(define_customer_form());
    }
    // Enter cycles through the fields, so the loop reaches the state field from any other one. It
    // needs an open form, since it ends only when that field becomes active. The text is typed in
    // addition to whatever the field already holds.
    void fill_state(std::string_view state) {
        while (active_customer_field() != kCustState) press(key::Enter);
        press_text(state);
    }
    // The inside of a field's one text row.
    static std::string field_row(int col, int row, int width) { return cells(row + 1, col + 1, width - 2); }
};

TEST_F(CustomerForm, OpensNineEmptyFieldsWithTheirTitles) {
    ASSERT_TRUE(run_customer_form());
    EXPECT_EQ(top_object(), ObjectKind::customer);
    EXPECT_EQ(active_customer_field(), kCustName);
    // The form covers the help line's right part.
    EXPECT_EQ(help_row(0).substr(0, 44), padded("Press <cr> to cycle through fields.", 44));
    // Places are screen cells counted from 0 and width includes both frame columns; title_pos
    // counts from the first column inside the frame.
    struct Window {
        int col, row, width, title_pos;
        std::string title;
    };
    // A title at position p starts at inner column p of the top line.
    auto top = [](const Window& w) {
        // The count becomes unsigned, so a title must fit inside its frame: title_pos plus its
        // length may not exceed width - 2. For "ST" with width 5 that leaves 5 - 2 - 0 - 2 = 1
        // line character behind the title.
        auto line = [](int n) { return std::string(static_cast<std::size_t>(n), '\xC4'); };
        int length = static_cast<int>(w.title.size());
        std::string out = "\xDA";
        out += line(w.title_pos);
        out += w.title;
        out += line(w.width - 2 - w.title_pos - length);
        return out + "\xBF";
    };
    // Windows in one row touch without a gap: 45 + 14 = 59 and 59 + 5 = 64, and the row ends at 64
    // + 13 = 77, just as the 32 wide ones do at 45 + 32.
    const std::vector<Window> windows = {
        {45, 6, 32, 1, "Name"}, {45, 9, 32, 1, "Company"}, {45, 12, 32, 1, "Mail Stop"},
        {45, 15, 32, 1, "Address"}, {45, 18, 14, 1, "City"}, {59, 18, 5, 0, "ST"},
        {64, 18, 13, 1, "Zip"}, {45, 21, 16, 1, "Phone"}, {61, 21, 16, 1, "FAX"},
    };
    for (const auto& w : windows) {
        EXPECT_EQ(cells(w.row, w.col, w.width), top(w)) << w.title;
        EXPECT_EQ(field_row(w.col, w.row, w.width), std::string(static_cast<std::size_t>(w.width - 2), ' '));
    }
    EXPECT_TRUE(rt::cursor_shown());
    // The current window must be the first field's, although eight others are opened with it;
    // otherwise typing would land in the wrong place.
    auto wi = rt::window_info();
    EXPECT_EQ(wi.col, 45);
    EXPECT_EQ(wi.row, 6);
}

// An empty state counts as invalid, so Esc raises the dialog instead of closing the form. Nothing
// is stored and no key is queued for the menu in that case.
TEST_F(CustomerForm, EmptyStateIsRefusedAndTheFormStays) {
    ASSERT_TRUE(run_customer_form());
    press_text("Ann");
    press(key::Esc);
    EXPECT_EQ(top_object(), ObjectKind::error);
    EXPECT_EQ(tk::open_error_dialogs(), 1);
    EXPECT_FALSE(keys_queued());
    EXPECT_FALSE(customer_field(kCustName));
    // Esc on the dialog: the field that was active stays so.
    press(key::Esc);
    EXPECT_EQ(top_object(), ObjectKind::customer);
    EXPECT_EQ(active_customer_field(), kCustName);
    // The new letter lands behind "Ann", which shows that both the text and the cursor came
    // through the dialog unchanged.
    press_text("e");
    EXPECT_EQ(field_row(45, 6, 32).substr(0, 5), "Anne ");
}

// Enter on the dialog differs from Esc: it moves the form to the state field, even though Zip was
// active when the form was refused.
TEST_F(CustomerForm, OkOnInvalidStateGoesToTheStateField) {
    ASSERT_TRUE(run_customer_form());
    fill_state("DE");
    press(key::Enter);  // on to Zip
    EXPECT_EQ(active_customer_field(), kCustZip);
    press(key::Esc);
    ASSERT_EQ(top_object(), ObjectKind::error);
    press(key::Enter);  // OK
    EXPECT_EQ(top_object(), ObjectKind::customer);
    EXPECT_EQ(active_customer_field(), kCustState);
    // Going back puts the cursor behind the old text, so two Backspaces remove "DE" before the new
    // state is typed.
    press(key::Backspace);
    press(key::Backspace);
    press_text("da");
    press(key::Esc);
    EXPECT_FALSE(customer_form_open());
    // The state is stored as typed; the check ignores case but does not rewrite the text.
    EXPECT_EQ(customer_field(kCustState), "da");
}

TEST_F(CustomerForm, AcceptedFormStoresTheTextsAndMovesTheMenuOn) {
    ASSERT_TRUE(run_customer_form());
    // One text for each field in form order, the last one empty. The blank in " da" must survive,
    // since the check skips it without trimming the stored text.
    const std::vector<std::string> texts = {"Ann Lee", "Acme", "MS 4", "1 Main St", "Dover", " da", "19901",
                                            "302-555-0100", ""};
    for (const auto& t : texts) {
        press_text(t);
        press(key::Enter);
    }
    // Nine Enters from the first field have gone once round the nine fields.
    EXPECT_EQ(active_customer_field(), kCustName);
    // Neither key may alter a field; the comparison of the stored texts below would show it.
    press(key::F1);
    press(key::Up);
    press(key::Esc);
    EXPECT_FALSE(customer_form_open());
    EXPECT_EQ(top_object(), ObjectKind::pulldn);
    EXPECT_FALSE(rt::cursor_shown());
    // The queued key is taken out here and not routed, so the menu has not moved yet and the help
    // line still shows the text for customer data.
    EXPECT_EQ(take_queued_keys(), std::vector<int>{'S'});
    EXPECT_EQ(help_row(0), padded("Name, address, phone and fax numbers of customer.", 78));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto pair = customer_field_pair(i);
        ASSERT_TRUE(pair);
        EXPECT_EQ(pair->first, customer_fields()[i]);
        EXPECT_EQ(pair->second, texts[i]);
    }
    // An index past the last field gives an empty result, which lets a caller step through the
    // pairs until none comes.
    EXPECT_FALSE(customer_field_pair(texts.size()));
    // The windows are gone and the panel beneath shows again.
    EXPECT_EQ(cells(6, 45, 13), std::string(13, ' '));
    // The lower left corner of the state window stood in this cell (18 + 2 = 20); now the help
    // window's top line shows again.
    EXPECT_EQ(cells(20, 59, 1), "\xC4");
}

TEST_F(CustomerForm, StartEntriesInAnyOrderGoToTheirFields) {
    set_customer_field(kCustZip, "10001");
    set_customer_field(kCustName, "Bo");
    set_customer_field(kCustState, "NY");
    // Setting a field again drops its old entry and appends the new one, so the stored order
    // becomes Zip, State, Name.
    set_customer_field(kCustName, "Bob");
    EXPECT_EQ(customer_field(kCustName), "Bob");
    EXPECT_EQ(customer_field_pair(0)->first, kCustZip);
    EXPECT_EQ(customer_field_pair(2)->first, kCustName);
    EXPECT_FALSE(customer_field(kCustFax));
    ASSERT_TRUE(run_customer_form());
    EXPECT_EQ(field_row(45, 6, 32), padded("Bob", 30));
    EXPECT_EQ(field_row(59, 18, 5), "NY ");
    EXPECT_EQ(field_row(64, 18, 13), padded("10001", 11));
    EXPECT_EQ(field_row(45, 9, 32), std::string(30, ' '));
    // The cursor stands behind the name.
    EXPECT_EQ(rt::window_info().cursor_col, 3);
    // "NY" is accepted, so this Esc closes the form without a dialog.
    press(key::Esc);
    EXPECT_FALSE(customer_form_open());
    // Form order after the form has closed once.
    EXPECT_EQ(customer_field_pair(0)->first, kCustName);
    EXPECT_EQ(customer_field_pair(8)->first, kCustFax);
    // A closed form stores untouched fields too, as empty texts; before it ran, this field had no
    // entry at all.
    EXPECT_EQ(customer_field(kCustFax), "");
}

TEST_F(CustomerForm, NineEntersComeBackAndUpDownStayInTheField) {
    ASSERT_TRUE(run_customer_form());
    press(key::Enter);
    press(key::Enter);
    ASSERT_EQ(active_customer_field(), kCustMailstop);
    for (int i = 0; i < 9; ++i) press(key::Enter);
    EXPECT_EQ(active_customer_field(), kCustMailstop);
    // Down and Up between the two letters must move neither to another field nor within the text,
    // or "ab" would not come out.
    press_text("a");
    press(key::Down);
    press(key::Up);
    press_text("b");
    EXPECT_EQ(active_customer_field(), kCustMailstop);
    EXPECT_EQ(field_row(45, 12, 32).substr(0, 3), "ab ");
}

TEST_F(CustomerForm, OpeningAndClosingLeavesNothingBehind) {
    // A valid state from the start lets each Esc below close the form at once.
    set_customer_field(kCustState, "CA");
    const auto before = rt::screen_image();
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(run_customer_form());
        press(key::Esc);
        ASSERT_FALSE(customer_form_open());
        // Each accepted close queues a key for the menu; taking it keeps the rounds independent of
        // each other.
        take_queued_keys();
    }
    EXPECT_EQ(objects_on_screen(), std::vector<ObjectKind>{ObjectKind::pulldn});
    const auto after = rt::screen_image();
    for (std::size_t r = 0; r < 20; ++r) EXPECT_EQ(after.cells[r], before.cells[r]) << r;  // above the help line
    // Still room for windows: none was left open.
    ASSERT_TRUE(run_customer_form());
}

// Without an open form both calls report false, so a caller can tell that nothing took the
// request.
TEST_F(CustomerForm, ReturnToStateFieldOnlyWhileOpen) {
    EXPECT_FALSE(return_to_state_field());
    EXPECT_FALSE(customer_form_key('a'));
}

}  // namespace
}  // namespace cp::test
