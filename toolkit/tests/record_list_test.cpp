/*
 * Writes, clears, scrolls and highlights rows of text columns inside a named window, and checks
 * the cells that result. Two layouts are used, one with three columns and one with four, each
 * defined and opened by a fixture helper before a test writes to it. A definition gives each
 * column a start and a width inside the frame, plus the spans that a highlight covers. Writes take
 * their layout from the named list but land in the current window, so the order in which lists are
 * opened or activated matters.
 */
#include "toolkit/lists/record_list.h"

#include "runtime/windows.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/named_windows.h"

namespace tk::test {
namespace {

const std::string kFrame(rt::kSingleFrame);

class RecordList : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        set_window_colors("Menu", 0x07, 0x07);
    }
    // The kit's Revise\Organize list, open: inside from screen (11, 3).
    void revise() {
        // Price takes inside columns 42 to 51. In the title, "Description" and 36 line cells fill
        // columns 0 to 46, so the word "Price" ends at 51, over the last digit.
        ASSERT_TRUE(define_record_list("revise_organize", 10, 2, 58, 22,
                                       "Description" + std::string(36, '\xC4') + "Price", 0, kFrame, "Menu",
                                       {{"line", 0, 40}, {"price", 42, 10}, {"del_status", 53, 3}}, {{0, 56}}));
        ASSERT_TRUE(open_record_list("revise_organize"));
    }
    // The catalog program's item list, open: inside from screen (1, 1).
    void product() {
        // The literals are split after the escape because the D of "Description" would be read as
        // one more hex digit.
        std::string title = "Qty\xC4" "Description" + std::string(35, '\xC4') + "Price" + std::string(14, '\xC4') +
                            "Extended";
        // The spans leave out column 4, the gap after qty, so a highlighted row shows a break
        // there. The second one runs from 5 to 77, the last inside column.
        ASSERT_TRUE(define_record_list("product", 0, 0, 80, 18, title, 1, "\xDA\xBF\xC3\xB4\xC4\xB3", "Menu",
                                       {{"qty", 0, 4}, {"line", 5, 40}, {"price", 46, 10}, {"ext", 63, 15}},
                                       {{0, 4}, {5, 73}}));
        ASSERT_TRUE(open_record_list("product"));
    }
    std::string revise_cell(int row, int col, int n) { return cells(3 + row, 11 + col, n); }
    std::string product_cell(int row, int col, int n) { return cells(1 + row, 1 + col, n); }
};

TEST_F(RecordList, OpensAtItsPlaceWithTitleAndColumns) {
    revise();
    EXPECT_EQ(cells(2, 10, 55), "\xDA" "Description" + std::string(36, '\xC4') + "Price\xC4\xC4");
    EXPECT_EQ(current_record_list(), "revise_organize");
    ASSERT_TRUE(write_record_row("revise_organize", 0, {"Red widget", "$1,234.50", "del"}));
    // The text fills 10 cells and 32 blanks reach column 42. The nine-character price gets one
    // blank in front, and "del" starts at 53.
    EXPECT_EQ(revise_cell(0, 0, 56), "Red widget" + std::string(32, ' ') + " $1,234.50 del");
    EXPECT_EQ(record_list_size("revise_organize")->height, 22);
}

TEST_F(RecordList, CellsWriteOnlyTheirTextAndPricesAlignRight) {
    revise();
    write_record_row("revise_organize", 1, {"A long item line of text", "$5.00", "del"});
    write_record_row("revise_organize", 1, {"abc", "$12.00", ""});
    // A shorter text leaves the tail of the old one in place: "abc" covers just "A l".
    EXPECT_EQ(revise_cell(1, 0, 24), "abcong item line of text");
    // A price is padded on the left to the full column, so nothing of the old one remains.
    EXPECT_EQ(revise_cell(1, 42, 10), "    $12.00");
    EXPECT_EQ(revise_cell(1, 53, 3), "del");  // "" writes nothing
    // Text longer than its column is cut: 40 of the 45 letters are written and the gap before the
    // price stays blank.
    write_record_field("revise_organize", "line", 2, std::string(45, 'x'));
    EXPECT_EQ(revise_cell(2, 0, 42), std::string(40, 'x') + "  ");
}

TEST_F(RecordList, LongNumbersKeepTheirDigits) {
    revise();
    struct Case {
        const char* text;
        const char* shown;
    };
    // A price that is too long loses its leading blanks, then the dollar sign, then the commas,
    // until it fits in 10 cells. "$123,456.78" fits without the sign; "-$234,567.00" must lose its
    // comma too. If the digits still do not fit, stars show instead of a cut number, while text
    // that is no price is simply cut.
    const Case cases[] = {
        {"$12,345.67", "$12,345.67"},       {"$1,234,567.89", "1234567.89"}, {"$123,456.78", "123,456.78"},
        {"$123,456,789.00", "**********"},  {"     $5.00", "     $5.00"},   {"     $1,000.00", " $1,000.00"},
        {"-$1,234,567.00", "**********"},   {"-$234,567.00", "-234567.00"},  {"not a price at all", "not a pric"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(write_record_field("revise_organize", "price", 0, c.text));
        EXPECT_EQ(revise_cell(0, 42, 10), c.shown) << c.text;
    }
}

TEST_F(RecordList, LongMoneyInOtherColumnsAlsoKeepsDigits) {
    product();
    write_record_row("product", 0, {"   2", "Gadget", "    $50.00", "$1,234,567,890.00"});
    // The 17 characters still make 16 without the sign, so the commas go too; the 13 left are set
    // to the right in 15 cells.
    EXPECT_EQ(product_cell(0, 63, 15), "  1234567890.00");
    write_record_field("product", "ext", 0, "        $100.00");
    EXPECT_EQ(product_cell(0, 63, 15), "        $100.00");
}

TEST_F(RecordList, RowsFewerOrMoreValuesThanColumns) {
    revise();
    EXPECT_TRUE(write_record_row("revise_organize", 0, {}));
    // Fewer values than columns is no failure; the remaining columns are left as they are.
    EXPECT_TRUE(write_record_row("revise_organize", 0, {"only the line"}));
    EXPECT_EQ(revise_cell(0, 42, 14), std::string(14, ' '));
    // One value too many gives false, but the three that have a column are written first.
    EXPECT_FALSE(write_record_row("revise_organize", 1, {"a", "$1.00", "del", "extra"}));
    EXPECT_EQ(revise_cell(1, 53, 3), "del");
    EXPECT_FALSE(write_record_field("revise_organize", "qty", 2, "9"));
    EXPECT_FALSE(write_record_row("nothing", 0, {"a"}));
    EXPECT_FALSE(open_record_list("nothing"));
    EXPECT_EQ(revise_cell(2, 0, 56), std::string(56, ' '));

    ASSERT_TRUE(write_record_rows("revise_organize", {{"first", "$1.00"}, {"second", "$2.00", "del"}}));
    EXPECT_EQ(revise_cell(0, 0, 6), "firstt");  // over "only the line"
    EXPECT_EQ(revise_cell(1, 0, 6), "second");
    EXPECT_EQ(revise_cell(1, 42, 14), "     $2.00 del");
    // Rows are written from the top until one fails. The second has too many values, so the third
    // never reaches the screen.
    EXPECT_FALSE(write_record_rows("revise_organize", {{"x"}, {"a", "b", "c", "d"}, {"never"}}));
    EXPECT_EQ(revise_cell(2, 0, 5), std::string(5, ' '));
}

TEST_F(RecordList, ClearingBlanksOnlyTheColumns) {
    product();
    rt::set_cursor(0, 0);
    // Fills the gaps between columns as well, to show what clearing a row leaves alone.
    rt::write_text(std::string(78, '#'));
    ASSERT_TRUE(clear_record_row("product", 0));
    // The marks that stay are the gaps: column 4, column 45 and columns 56 to 62.
    EXPECT_EQ(product_cell(0, 0, 78),
              "    #" + std::string(40, ' ') + "#" + std::string(10, ' ') + "#######" + std::string(15, ' '));
    rt::write_text("x");
    ASSERT_TRUE(clear_record_field("product", "line", 0));
    // Unlike clearing a row, this blanks the whole inside, gaps included.
    ASSERT_TRUE(clear_record_list("product"));
    EXPECT_EQ(product_cell(0, 0, 78), std::string(78, ' '));
    ASSERT_TRUE(close_record_list("product"));
    EXPECT_FALSE(clear_record_list("product"));
    EXPECT_TRUE(open_record_list("product"));  // entries outlive the window
}

TEST_F(RecordList, ScrollsByOneRowEachWay) {
    product();  // 16 rows inside
    for (int r = 0; r < 16; ++r) write_record_field("product", "qty", r, std::to_string(r));
    scroll_record_list(1);
    EXPECT_EQ(product_cell(0, 0, 2), "1 ");
    EXPECT_EQ(product_cell(14, 0, 2), "15");
    EXPECT_EQ(product_cell(15, 0, 2), "  ");
    // Scrolling back brings in a blank row: what left at the top is not kept anywhere, so the
    // caller has to write it again.
    scroll_record_list(-1);
    EXPECT_EQ(product_cell(0, 0, 2), "  ");
    EXPECT_EQ(product_cell(1, 0, 2), "1 ");
    EXPECT_EQ(product_cell(15, 0, 2), "15");
    // A count equal to the 16 inside rows leaves nothing of the old text.
    scroll_record_list(16);
    EXPECT_EQ(product_cell(15, 0, 2), "  ");
}

TEST_F(RecordList, HighlightCoversTheSpansOnly) {
    product();
    ASSERT_TRUE(highlight_record_row("product", 2, 0x70));
    // Inside row 2 is screen row 3. The -1 fills the place of a hot key colour, which these rows
    // do not have.
    EXPECT_EQ(attr_map(3, 1, 78, 0x07, -1, 0x70), "bbbb " + std::string(73, 'b'));
    EXPECT_EQ(attr_map(2, 1, 78, 0x07, -1, 0x70), std::string(78, ' '));
    write_record_row("product", 2, {"1", "Item"});
    EXPECT_EQ(attrs(3, 1, 1), "70");  // writing keeps attributes
    highlight_record_row("product", 2, 0x07);
    EXPECT_EQ(attr_map(3, 1, 78, 0x07, -1, 0x70), std::string(78, ' '));
    EXPECT_FALSE(highlight_record_row("nothing", 0, 0x70));
}

TEST_F(RecordList, ADefinitionAgainKeepsFirstPlaceAndLayout) {
    revise();
    close_record_list("revise_organize");
    // Only the new height shows: the place stays at (10, 2), and "price" still writes at column 42
    // though the new columns do not name it.
    define_record_list("revise_organize", 0, 0, 58, 10, "", 255, kFrame, "Menu", {{"line", 5, 5}}, {});
    ASSERT_TRUE(open_record_list("revise_organize"));
    EXPECT_EQ(cells(2, 10, 1), "\xDA");
    EXPECT_EQ(record_list_size("revise_organize")->height, 10);
    write_record_field("revise_organize", "price", 0, "$1.00");
    EXPECT_EQ(revise_cell(0, 42, 10), "     $1.00");
}

TEST_F(RecordList, WritesGoToTheCurrentWindow) {
    revise();
    product();
    // The text lands in the product window, the newest one, but at column 0, where the named list
    // has its "line"; product's own starts at 5. Activate a list before writing to it.
    write_record_field("revise_organize", "line", 0, "here");
    EXPECT_EQ(product_cell(0, 0, 4), "here");
    ASSERT_TRUE(activate_record_list("revise_organize"));
    EXPECT_EQ(current_record_list(), "revise_organize");
}

}  // namespace
}  // namespace tk::test
