// The item selection screen on a catalog the kit built, after the catalog
// program's own start-up, on the headless screen.

#include <chrono>
#include <cmath>

#include "catalog_program/menu_actions.h"
#include "catalog_program/screens/customer_form.h"
#include "catalog_program/screens/error_messages.h"
#include "catalog_program/screens/title_panel.h"
#include "catalog_program/tests/shell_fixture.h"
#include "ordering/item_rows.h"
#include "ordering/item_screen.h"
#include "ordering/link.h"
#include "runtime/database.h"
#include "runtime/windows.h"
#include "tests/support/db_lock.h"
#include "toolkit/windows/named_windows.h"

namespace {

using cp::test::CatalogContents;

constexpr int kUp = 0x105, kDown = 0x106, kPgUp = 0x111, kPgDn = 0x112, kCtrlPgUp = 0x113, kCtrlPgDn = 0x114;
constexpr int kEnter = 0x0D, kEsc = 0x1B, kF1 = 0x150, kF2 = 0x141, kF3 = 0x13E, kBackspace = 0x11B;

std::string row_text(int row, int col, int n) { return rt::screen_row(row).substr(col, n); }

class ItemScreen : public cp::test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ord::reset_item_screen();
    }
    void TearDown() override {
        ord::reset_item_screen();
        ShellTest::TearDown();
    }

    void start(const CatalogContents& contents = cp::test::default_catalog()) {
        build_catalog(contents);
        ord::install_ordering_link();
        auto failed = cp::catalog_main();
        ASSERT_FALSE(failed) << *failed;
    }
    void press(int code) { ord::item_list_key(code); }
    void type(const std::string& digits) {
        for (char c : digits) press(static_cast<unsigned char>(c));
    }
    // The category subtotal cell of "total" (screen row 18, from column 64).
    static std::string subtotal_cell() { return row_text(18, 64, 15); }
    // Columns of one item row of "product": qty, line, price, ext.
    static std::string qty_cell(int row) { return row_text(row + 1, 1, 4); }
    static std::string line_cell(int row) { return row_text(row + 1, 6, 40); }
    static std::string ext_cell(int row) { return row_text(row + 1, 64, 15); }
    static bool screen_shows(const std::string& text) {
        for (int r = 0; r < rt::kScreenRows; ++r)
            if (rt::screen_row(r).find(text) != std::string::npos) return true;
        return false;
    }
    static std::optional<cp::OrderEntry> stored(const std::string& category, int item) {
        auto r = cp::read_order_item(category, item);
        return r ? cp::order_entry(*r) : std::nullopt;
    }
};

TEST_F(ItemScreen, OpensOnTheFirstItemWithItsWindows) {
    start();
    ASSERT_TRUE(ord::run_item_list("Books"));
    EXPECT_EQ(cp::top_object(), cp::ObjectKind::product);
    EXPECT_EQ(row_text(0, 0, 17), "\xDA\xC4Qty\xC4" "Description");
    EXPECT_EQ(row_text(17, 0, 1), "\xC3");
    EXPECT_EQ(row_text(18, 1, 5), "Books");
    EXPECT_EQ(row_text(18, 31, 28), "Subtotal for this category =");
    EXPECT_EQ(subtotal_cell(), std::string(15, ' '));  // no amount until the first commit
    EXPECT_EQ(line_cell(0).substr(0, 4), "Pear");
    EXPECT_EQ(row_text(1, 47, 10), "     $2.50");
    EXPECT_EQ(ext_cell(0), std::string(15, ' '));
    EXPECT_EQ(ord::category_subtotal("Books"), 0.0);
    auto s = ord::list_state();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->last, 2);
}

TEST_F(ItemScreen, CategoryWithoutItemsDoesNotOpen) {
    CatalogContents contents = cp::test::default_catalog();
    contents.categories["Empty"] = {};
    start(contents);
    EXPECT_FALSE(ord::run_item_list("Nothing"));
    EXPECT_FALSE(ord::list_state());
    EXPECT_NE(cp::top_object(), cp::ObjectKind::product);
    EXPECT_EQ(reported(), std::vector<int>{1});
}

// Type, replace, zero, F2, Esc on a typed row, F3: the subtotal after each.
TEST_F(ItemScreen, CommitTable) {
    start();
    ASSERT_TRUE(ord::run_item_list("Books"));  // Pear 2.50, Fig 1.25, Plum 4.00
    struct Step {
        const char* what;
        std::vector<int> keys;
        double subtotal;
        std::string cell;
        std::vector<std::pair<int, int>> stored;  // item, quantity
    };
    auto digits = [](const char* d) {
        std::vector<int> k;
        for (; *d; ++d) k.push_back(*d);
        return k;
    };
    auto cat = [](std::vector<int> a, std::vector<int> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Step steps[] = {
        {"type 3 on Pear, Down", cat(digits("3"), {kDown}), 7.5, "          $7.50", {{0, 3}}},
        {"replace by 2 on Pear", {kUp, kBackspace, '2', kEnter}, 5.0, "          $5.00", {{0, 2}}},
        {"type 4 on Fig, Enter", {kDown, '4', kEnter}, 10.0, "         $10.00", {{0, 2}, {1, 4}}},
        {"zero on Fig", {kBackspace, '0', kDown}, 5.0, "          $5.00", {{0, 2}}},
        {"type 1 on Plum, Enter", {'1', kEnter}, 9.0, "          $9.00", {{0, 2}, {2, 1}}},
        {"F2", {kF2}, 0.0, "          $0.00", {}},
        {"type 5 on Plum", {'5', kEnter}, 20.0, "         $20.00", {{2, 5}}},
        {"F3", {kF3}, 0.0, "          $0.00", {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        for (int k : step.keys) press(k);
        EXPECT_DOUBLE_EQ(*ord::category_subtotal("Books"), step.subtotal);
        EXPECT_EQ(subtotal_cell(), step.cell);
        for (int item = 0; item < 3; ++item) {
            auto e = stored("Books", item);
            auto want = std::find_if(step.stored.begin(), step.stored.end(), [&](auto p) { return p.first == item; });
            if (want == step.stored.end()) {
                EXPECT_FALSE(e) << item;
            } else {
                ASSERT_TRUE(e) << item;
                EXPECT_EQ(e->qty, want->second);
            }
        }
    }
    // Esc stores the row typed last and the title panel gets the order subtotal.
    type("7");
    press(kEsc);
    EXPECT_FALSE(ord::list_state());
    EXPECT_EQ(stored("Books", 2)->qty, 7);
    EXPECT_DOUBLE_EQ(ord::order_subtotal(), 28.0);
    EXPECT_NE(cp::top_object(), cp::ObjectKind::product);
}

TEST_F(ItemScreen, ExtendedCellsAndAReplacedRecordKeepsItsPlace) {
    cp::test::CatalogContents contents;
    contents.categories["Gifts"] = {{"Candle", 19.99}, {"Clock", 1234.5}, {"Free map", 0.0}};
    start(contents);
    ASSERT_TRUE(ord::run_item_list("Gifts"));
    press(kDown);
    type("1");
    press(kUp);  // Clock stored first
    type("12");
    press(kEnter);
    EXPECT_EQ(ext_cell(0), "        $239.88");
    EXPECT_EQ(stored("Gifts", 0)->ext, 12 * 19.99);
    press(kDown);
    EXPECT_EQ(ext_cell(1), "      $1,234.50");
    press(kBackspace);
    type("2");
    press(kDown);  // replaced in place
    auto records = cp::ordered_entries("Gifts");
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].item, 1);
    EXPECT_EQ((*records)[0].qty, 2);
    type("3");  // a free item is stored with 0.0 and shows blanks until reloaded
    press(kEnter);
    EXPECT_EQ(stored("Gifts", 2)->qty, 3);
    EXPECT_EQ(ext_cell(2), std::string(15, ' '));
    press(kCtrlPgUp);
    EXPECT_EQ(ext_cell(2), "          $0.00");
    EXPECT_EQ(qty_cell(2), "   3");
}

TEST_F(ItemScreen, MovesThroughAPageOfSixteenRows) {
    cp::test::CatalogContents contents;
    std::vector<std::pair<std::string, double>> items;
    for (int i = 0; i < 40; ++i) items.push_back({"Item " + std::to_string(i), 1.0});
    contents.categories["Many"] = items;
    start(contents);
    ASSERT_TRUE(ord::run_item_list("Many"));
    struct Step {
        int key, top, current;
        const char* first_line;
    };
    const Step steps[] = {
        {kUp, 0, 0, "Item 0"},        {kPgUp, 0, 0, "Item 0"},     {kPgDn, 0, 15, "Item 0"},
        {kPgDn, 16, 31, "Item 16"},   {kPgDn, 24, 39, "Item 24"},  {kPgDn, 24, 39, "Item 24"},
        {kDown, 24, 39, "Item 24"},   {kCtrlPgUp, 0, 0, "Item 0"}, {kCtrlPgDn, 24, 39, "Item 24"},
        {kPgUp, 24, 24, "Item 24"},   {kPgUp, 8, 8, "Item 8"},     {kPgUp, 0, 0, "Item 0"},
        {kPgDn, 0, 15, "Item 0"},     {kDown, 1, 16, "Item 1"},    {kUp, 1, 15, "Item 1"},
        {kPgUp, 1, 1, "Item 1"},      {kUp, 0, 0, "Item 0"},
    };
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(n++);
        press(s.key);
        auto st = ord::list_state();
        ASSERT_TRUE(st);
        EXPECT_EQ(st->top, s.top);
        EXPECT_EQ(st->current, s.current);
        EXPECT_EQ(line_cell(0).substr(0, std::string(s.first_line).size()), s.first_line);
        // The highlight: columns 0-3 and 5-77 of the current row, column 4 not.
        int row = st->current - st->top + 1;
        int bar = rt::screen_cell(row, 1).attr;
        EXPECT_EQ(rt::screen_cell(row, 78).attr, bar);
        EXPECT_NE(rt::screen_cell(row, 5).attr, bar);
    }
}

TEST_F(ItemScreen, ShortCategoryKeys) {
    start();
    ASSERT_TRUE(ord::run_item_list("Books"));
    press(kPgDn);
    EXPECT_EQ(ord::list_state()->current, 2);
    press(kCtrlPgUp);
    EXPECT_EQ(ord::list_state()->current, 0);
    type("9");
    press(kCtrlPgDn);  // all on one page: nothing changes, the digit stays typed
    EXPECT_EQ(ord::list_state()->current, 0);
    EXPECT_FALSE(stored("Books", 0));
    press(kEnter);
    EXPECT_EQ(stored("Books", 0)->qty, 9);
}

TEST_F(ItemScreen, DetailsOnF1) {
    start();
    ASSERT_TRUE(ord::run_item_list("Books"));
    type("2");
    press(kF1);
    EXPECT_EQ(cp::top_object(), cp::ObjectKind::display);
    EXPECT_FALSE(stored("Books", 0));  // nothing committed
    EXPECT_EQ(ord::list_state()->current, 0);
}

TEST(ItemRows, DetailText) {
    rt::TaggedRecord widget{{rt::FieldText{"line", "Widget"}, rt::FieldReal{"price", 1234.5},
                             rt::FieldText{"desc", "Blue\nLarge"}}};
    EXPECT_EQ(ord::item_detail_text(widget), "Widget\t\t$1,234.50\n" + std::string(65, '\xCD') + "\nBlue\nLarge");
    rt::TaggedRecord other{{rt::FieldReal{"price", 1.0}, rt::FieldText{"line", "x"}, rt::FieldText{"desc", ""}}};
    EXPECT_FALSE(ord::item_detail_text(other));
}

TEST(ItemRows, CellTexts) {
    struct Case {
        rt::Field value;
        std::string text;
    };
    const Case cases[] = {
        {rt::FieldInt{"qty", 12}, "  12"},
        {rt::FieldText{"line", "Pear"}, "Pear"},
        {rt::FieldReal{"price", 1234.5}, " $1,234.50"},
        {rt::FieldReal{"price", 0.0}, "     $0.00"},
        {rt::FieldReal{"ext", 239.88}, "        $239.88"},
        {rt::FieldReal{"ext", 1234.5}, "      $1,234.50"},
        {rt::FieldReal{"ext", -0.001}, "          $0.00"},
        {rt::FieldText{"desc", "x"}, ""},
        {rt::FieldInt{"row", 3}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ord::item_field_text(c.value), c.text);
    EXPECT_EQ(ord::extended_text(0.0), std::string(15, ' '));
    EXPECT_EQ(ord::quantity_text(0), "");
    EXPECT_EQ(ord::quantity_text(40), "40");
    EXPECT_EQ(ord::quantity_of_text(""), 0);
    EXPECT_EQ(ord::quantity_of_text(" -3 "), -3);
    EXPECT_FALSE(ord::quantity_of_text("3a"));
}

// The order subtotal is the sum of the entries as it stands, however small:
// a $0.004 order is not taken for none.
TEST(Subtotals, SetKeepsOneEntryAndTheSumIsTheEntries) {
    ord::reset_item_screen();
    EXPECT_EQ(ord::order_subtotal(), 0.0);
    EXPECT_FALSE(std::signbit(ord::order_subtotal()));
    ord::set_category_subtotal("A", 0.1);
    ord::set_category_subtotal("B", 0.2);
    ord::set_category_subtotal("A", 0.3);
    ASSERT_EQ(ord::prod_subtotals().size(), 2u);
    EXPECT_EQ(ord::prod_subtotals()[1].category, "A");
    EXPECT_DOUBLE_EQ(ord::order_subtotal(), 0.5);
    ord::set_category_subtotal("A", 0.004);
    ord::set_category_subtotal("B", 0.0);
    EXPECT_EQ(ord::order_subtotal(), 0.004);
    ord::reset_item_screen();
}

// Amounts of ten digits and more on the totals row: the name, the label and
// the whole amount, which moves left as far as it needs, the label before
// it; the name gives way first. One longer than the row is never cut into
// another number.
TEST_F(ItemScreen, TheTotalsRowShowsLongAmountsWhole) {
    const std::string jewels = "Jewels of every kingdom and empire";  // 34 characters
    cp::test::CatalogContents contents;
    contents.categories["Crowns"] = {{"Crown", 999999.99}};
    contents.categories[jewels] = {{"Orb", 9999999999.99}};
    contents.categories["Stars"] = {{"Star", 1e200}};  // the largest price the kit takes
    start(contents);
    auto row = [](const std::string& name, std::size_t label_at, const std::string& amount) {
        std::string r = name.substr(0, label_at);
        r.resize(label_at, ' ');
        r += "Subtotal for this category =";
        r.resize(78 - amount.size(), ' ');
        return r + amount;
    };
    struct Case {
        const char* category;
        const char* qty;
        std::string shown;
    };
    const Case cases[] = {
        {"Crowns", "1001", row("Crowns", 30, "$1,000,999,989.99")},
        {jewels.c_str(), "1", row(jewels, 30, "$9,999,999,999.99")},
        {jewels.c_str(), "9999", row(jewels, 27, "$99,989,999,999,900.00")},
        // Longer than the row even without "$" and commas: stars beside the label.
        {"Stars", "1", row("Stars", 0, std::string(49, '*'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qty);
        const bool first = !ord::category_subtotal(c.category);
        ASSERT_TRUE(ord::run_item_list(c.category));
        if (first) {
            EXPECT_EQ(row_text(18, 1, 78), row(c.category, 30, ""));  // no amount before the first commit
        }
        press(kBackspace);
        press(kBackspace);
        press(kBackspace);
        press(kBackspace);
        type(c.qty);
        press(kEnter);
        EXPECT_EQ(row_text(18, 1, 78), c.shown);
        press(kEsc);
    }
}

// Ordering and clearing items of unrounded prices leaves no residue.
TEST_F(ItemScreen, ClearedItemsLeaveNoResidue) {
    cp::test::CatalogContents contents;
    contents.categories["Odd"] = {{"A", 0.1}, {"B", 0.2}, {"C", 0.7}};
    start(contents);
    ASSERT_TRUE(ord::run_item_list("Odd"));
    type("3");
    press(kDown);
    type("3");
    press(kDown);
    type("3");
    press(kEnter);
    EXPECT_EQ(subtotal_cell(), "          $3.00");
    for (int i = 0; i < 3; ++i) {
        press(kBackspace);
        press(i < 2 ? kUp : kEnter);
    }
    EXPECT_EQ(*ord::category_subtotal("Odd"), 0.0);
    EXPECT_EQ(subtotal_cell(), "          $0.00");
}

// Another program holds a lock on the order file: exclusive (an SQLite
// shell after BEGIN EXCLUSIVE and a SELECT: no read, no write) or shared (a
// backup reading it: reads go on, writes do not). Each refused step waits
// about two seconds, reports that the order is in use, and changes nothing.
class LockedOrderFile : public ItemScreen {
protected:
    using Kind = zuvo_test::HeldLock::Kind;
    void lock(Kind kind) {
        holder_.emplace(in_program_dir("SHOP.ORD"), kind);
        ASSERT_TRUE(holder_->held());
    }
    void unlock() { holder_.reset(); }
    void TearDown() override {
        unlock();
        ItemScreen::TearDown();
    }
    // The dialog of the refusal is on top; Esc closes it.
    void expect_in_use() {
        EXPECT_EQ(reported(), std::vector<int>{cp::kErrOrderInUse});
        ASSERT_EQ(cp::top_object(), cp::ObjectKind::error);
        EXPECT_TRUE(screen_shows("The order is in use by"));
        cp::route_event(cp::ObjectKind::error, kEsc);
    }
    std::optional<zuvo_test::HeldLock> holder_;
};

TEST_F(LockedOrderFile, AFailedCommitKeepsTheTypedQuantityAndLeavingAgainRetries) {
    start();
    ASSERT_TRUE(ord::run_item_list("Books"));
    type("3");
    press(kEnter);  // Pear 3 = 7.50 stored
    for (Kind kind : {Kind::exclusive, Kind::shared}) {
        SCOPED_TRACE(kind == Kind::exclusive ? "exclusive" : "shared");
        reported();
        lock(kind);
        press(kBackspace);
        type("4");
        press(kDown);
        expect_in_use();
        EXPECT_EQ(cp::top_object(), cp::ObjectKind::product);
        // The highlight stays, the field holds what was typed, the amount
        // and the subtotal are what the file holds.
        EXPECT_EQ(ord::list_state()->current, 0);
        EXPECT_EQ(qty_cell(0), "4   ");
        EXPECT_EQ(ext_cell(0), "          $7.50");
        EXPECT_EQ(*ord::category_subtotal("Books"), 7.5);
        EXPECT_EQ(subtotal_cell(), "          $7.50");
        unlock();
        press(kDown);  // the lock is gone: stored now
        EXPECT_TRUE(reported().empty());
        EXPECT_EQ(ord::list_state()->current, 1);
        EXPECT_EQ(stored("Books", 0)->qty, 4);
        EXPECT_EQ(ext_cell(0), "         $10.00");
        EXPECT_EQ(*ord::category_subtotal("Books"), 10.0);
        press(kUp);
        press(kBackspace);
        type("3");
        press(kEnter);
        EXPECT_EQ(stored("Books", 0)->qty, 3);
    }
}

TEST_F(LockedOrderFile, NothingIsReadOrShownThatTheFileCannotGive) {
    start();
    ASSERT_TRUE(ord::run_item_list("Books"));
    type("3");
    press(kDown);
    press(kEsc);
    reported();
    lock(Kind::exclusive);
    // Opening a category: nothing opens.
    EXPECT_FALSE(ord::run_item_list("Books"));
    EXPECT_FALSE(ord::list_state());
    expect_in_use();
    EXPECT_NE(cp::top_object(), cp::ObjectKind::product);
    unlock();
    ASSERT_TRUE(ord::run_item_list("Books"));
    EXPECT_EQ(qty_cell(0), "3   ");
    press(kDown);
    lock(Kind::exclusive);
    // A move whose new row cannot be read stays where it is.
    press(kUp);
    expect_in_use();
    EXPECT_EQ(ord::list_state()->current, 1);
    EXPECT_EQ(qty_cell(0), "   3");
    // Esc on a row with nothing new to store closes without the file.
    press(kEsc);
    EXPECT_TRUE(reported().empty());
    EXPECT_FALSE(ord::list_state());
    EXPECT_DOUBLE_EQ(ord::order_subtotal(), 7.5);
}

TEST_F(LockedOrderFile, ClearingAndEscapeUnderALock) {
    start();
    ASSERT_TRUE(ord::run_item_list("Books"));
    type("3");
    press(kEnter);
    reported();
    lock(Kind::shared);
    press(kBackspace);
    type("2");
    for (int key : {kF2, kF3}) {
        press(key);  // refused: the records, the subtotal and what was typed stay
        expect_in_use();
        EXPECT_EQ(*ord::category_subtotal("Books"), 7.5);
        EXPECT_EQ(ext_cell(0), "          $7.50");
        EXPECT_EQ(qty_cell(0), "2   ");
        EXPECT_TRUE(cp::order_file_open());
    }
    // Esc that cannot store keeps the screen open once; the next Esc tries
    // again and closes it.
    press(kEsc);
    expect_in_use();
    EXPECT_TRUE(ord::list_state());
    EXPECT_EQ(qty_cell(0), "2   ");
    press(kEsc);
    expect_in_use();
    EXPECT_FALSE(ord::list_state());
    EXPECT_EQ(cp::top_object(), cp::ObjectKind::pulldn);
    unlock();
    EXPECT_EQ(stored("Books", 0)->qty, 3);
    EXPECT_DOUBLE_EQ(ord::order_subtotal(), 7.5);
    ASSERT_TRUE(ord::run_item_list("Books"));
    press(kF2);
    EXPECT_TRUE(reported().empty());
    EXPECT_FALSE(stored("Books", 0));
    EXPECT_EQ(*ord::category_subtotal("Books"), 0.0);
}

// Invoice > View and Output > File while the order file is locked: one
// wait, then the dialog; nothing is composed.
TEST_F(LockedOrderFile, TheInvoiceWaitsOnceForALockedOrder) {
    start();
    for (const auto& [field, text] : std::vector<std::pair<tk::Symbol, std::string>>{
             {cp::kCustName, "Ann Lee"}, {cp::kCustAddress, "1 Oak Rd"}, {cp::kCustCity, "Fresno"},
             {cp::kCustState, "CA"}, {cp::kCustZip, "93650"}})
        cp::set_customer_field(field, text);
    ASSERT_TRUE(ord::run_item_list("Books"));
    type("3");
    press(kEsc);
    reported();
    lock(Kind::exclusive);
    for (const char* action : {"View", "File"}) {
        SCOPED_TRACE(action);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(cp::menu_action(action));
        const auto waited = std::chrono::steady_clock::now() - began;
        EXPECT_GE(waited, std::chrono::milliseconds(1500));
        EXPECT_LT(waited, std::chrono::milliseconds(3500));  // two waits take four seconds
        expect_in_use();
        EXPECT_FALSE(std::filesystem::exists(in_program_dir("INVOICE.TXT")));
    }
}

// The order file went missing behind the program's back: F3 makes it
// again, and the subtotals match the empty file.
TEST_F(ItemScreen, FailedWholeClearLeavesAWorkingFile) {
    start();
    ASSERT_TRUE(ord::run_item_list("Books"));
    type("2");
    press(kEnter);
    ord::set_category_subtotal("Toys", 10.0);
    std::filesystem::remove(in_program_dir("SHOP.ORD"));
    reported();
    press(kF3);
    EXPECT_EQ(reported(), std::vector<int>{});  // the order is cleared in a new file
    EXPECT_TRUE(cp::order_file_open());
    EXPECT_FALSE(stored("Books", 0));
    EXPECT_EQ(ord::order_subtotal(), 0.0);
    EXPECT_EQ(qty_cell(0), "    ");
    press(kDown);
    type("1");
    press(kEnter);  // the file takes orders again
    EXPECT_EQ(stored("Books", 1)->qty, 1);
    EXPECT_DOUBLE_EQ(*ord::category_subtotal("Books"), 1.25);
    EXPECT_TRUE(std::filesystem::exists(in_program_dir("SHOP.ORD")));
}

// The screen works on its own window whatever was made current in between.
TEST_F(ItemScreen, MakesItsWindowCurrentFirst) {
    start();
    ASSERT_TRUE(ord::run_item_list("Books"));
    tk::activate_window(cp::kInstructionWindow);
    type("2");
    tk::activate_window(cp::kInstructionWindow);
    press(kDown);
    EXPECT_EQ(qty_cell(0), "   2");
    EXPECT_EQ(ext_cell(0), "          $5.00");
    EXPECT_EQ(stored("Books", 0)->qty, 2);
}

}  // namespace
