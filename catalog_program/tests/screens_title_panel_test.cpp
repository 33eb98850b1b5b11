/*
 * Drives the title panel, the side panel and the help line, then reads the screen cells back, so
 * position, padding and leftovers of earlier text are tested along with the wording. The fixture
 * opens the windows before each panel test, and the date and wrapping functions are also tested
 * alone, without a screen. Most expectations cover a full row, 19 cells in the side panel and 78
 * in the help line. The last test mixes panel writes with open menu boxes, because both draw on
 * the same screen and depend on which window is current.
 */
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "catalog_program/tests/screens_fixture.h"
#include "runtime/cp437.h"
#include "runtime/windows.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/tests/menu_trees.h"
#include "toolkit/windows/named_windows.h"

namespace cp::test {
namespace {

// A cell of the side panel's inside: screen column 60, row 4 is (0, 0).
std::string side(int row, int col, int n) { return cells(4 + row, 60 + col, n); }

class TitlePanel : public ScreensTest {
protected:
    // The base set-up has to come first: it installs the hooks, colours and error dialogs that are
    // in force when the windows open. A fatal failure here makes the test framework skip the test
    // body, so no test runs against windows that did not open.
    void SetUp() override {
        ScreensTest::SetUp();
        ASSERT_TRUE(open_title_windows());
    }
};

// The corners fix the layout: title and side panel span rows 3 to 19, meeting at columns 58 and
// 59, and the help line takes rows 20 to 23 over all 80 columns. The side panel's frame stands in
// columns 59 and 79, which leaves 19 cells inside, 60 to 78.
TEST_F(TitlePanel, WindowsAndFixedTextsOfTheSidePanel) {
    EXPECT_EQ(cells(3, 0, 59), "\xDA" + std::string(57, '\xC4') + "\xBF");
    EXPECT_EQ(cells(3, 59, 21), "\xDA" + std::string(19, '\xC4') + "\xBF");
    EXPECT_EQ(cells(19, 0, 1), "\xC0");
    EXPECT_EQ(cells(19, 79, 1), "\xD9");
    EXPECT_EQ(cells(20, 0, 80), "\xDA" + std::string(78, '\xC4') + "\xBF");
    EXPECT_EQ(cells(23, 0, 80), "\xC0" + std::string(78, '\xC4') + "\xD9");
    EXPECT_EQ(tk::current_window_name(), kInstructionWindow);

    struct Row {
        int row;
        std::string text;
    };
    // Rows 2, 5 and 8 are left out because they hold values, not fixed texts: today's date, the
    // catalog date and the subtotal, each one row below its label.
    const std::vector<Row> rows = {
        {0, ""},
        {1, "   Today's Date"},
        {3, ""},
        {4, "   Catalog Date"},
        {7, "     Subtotal"},
        {10, "Catalog built with"},
        {11, "       ZUVO"},
        {12, " Copyright Tovanel"},
        {13, "All rights reserved"},
        {14, ""},
    };
    for (const auto& r : rows) EXPECT_EQ(side(r.row, 0, 19), padded(r.text, 19)) << "row " << r.row;
}

TEST_F(TitlePanel, DatesUnderTheirLabels) {
    // The date text is 12 characters starting at inside column 3. A one-digit day keeps a leading
    // blank, so the 5 stands in column 4 while 26 starts in column 3.
    ASSERT_TRUE(show_today({1992, 3, 5}));
    ASSERT_TRUE(show_catalog_date({2026, 12, 26}));
    EXPECT_EQ(side(2, 0, 19), padded("    5 Mar. 1992", 19));
    EXPECT_EQ(side(5, 0, 19), padded("   26 Dec. 2026", 19));
    // Month 13 has no name, so the call gives false and must leave the earlier date on the panel.
    EXPECT_FALSE(show_today({1992, 13, 5}));
    EXPECT_EQ(side(2, 0, 19), padded("    5 Mar. 1992", 19));
}

TEST(DateText, DayMonthNameYear) {
    struct Case {
        int year, month, day;
        std::optional<std::string> text;
    };
    // Day and month name have fixed widths, 2 and 4, so the year starts at the same place in every
    // date. "May" is filled up with a blank, which with the separator makes two blanks before
    // 1992.
    const std::vector<Case> cases = {
        {1992, 3, 5, " 5 Mar. 1992"}, {1992, 5, 15, "15 May  1992"}, {2026, 1, 31, "31 Jan. 2026"},
        {2026, 6, 1, " 1 June 2026"}, {2026, 7, 4, " 4 July 2026"}, {2026, 9, 9, " 9 Sep. 2026"},
        {2026, 0, 1, std::nullopt},   {2026, 13, 1, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(date_text(c.year, c.month, c.day), c.text) << c.month;
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(month_name(m)->size(), 4u);
}

// An amount too long for the panel loses its "$", then its commas, and
// past that shows as "*" across the row: never cut into another number.
// One that is no finite real shows as plainly no amount, never blank nor as
// the figure before it.
TEST_F(TitlePanel, SubtotalCentredAndFitted) {
    struct Case {
        double amount;
        std::string row;
    };
    // The left margin is half the free cells, rounded down: "$1,234.50" has 9 characters, so (19 -
    // 9) / 2 = 5 blanks. With commas 1e12 needs 20 cells, without them 16, which fit.
    // 4503599627370495.50 fills all 19, and 1e16 would need 20, so it becomes stars. Infinity
    // gives 15 centred stars, which tells it from the full row of an amount that is too long.
    const std::vector<Case> cases = {
        {0.0, "       $0.00"},
        {1234.5, "     $1,234.50"},
        {239.88, "      $239.88"},
        {0.004, "       $0.00"},  // a shorter one after a longer leaves nothing behind
        {-12.5, "      -$12.50"},
        {1e12, " 1000000000000.00"},
        {327637229723627.69, "327637229723627.69"},
        {1e14, "100000000000000.00"},
        {4503599627370495.5, "4503599627370495.50"},
        {1e16, std::string(19, '*')},
        {1e20, std::string(19, '*')},
        {12.5, "      $12.50"},
        {std::numeric_limits<double>::infinity(), "  " + std::string(15, '*')},
        {1e300, std::string(19, '*')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { EXPECT_TRUE(show_subtotal(c.amount)); }), 0) << c.amount;
        EXPECT_EQ(side(8, 0, 19), padded(c.row, 19).substr(0, 19)) << c.amount;
        // The row below must stay blank and both frame cells intact, since a text one character
        // too long could wrap or overwrite the frame.
        EXPECT_EQ(side(9, 0, 19), std::string(19, ' ')) << c.amount;
        EXPECT_EQ(cells(4 + 8, 59, 1), "\xB3");
        EXPECT_EQ(cells(4 + 8, 79, 1), "\xB3");
    }
}

TEST_F(TitlePanel, TitleTextAndCatalogBytes) {
    // The newline moves to the next row, while the escape sequence and the bell are stored as
    // plain cells: the second line is 17 bytes and fills 17 cells.
    ASSERT_TRUE(show_title("Acme Tools\nSpring \x1b[2J sale\x07"));
    EXPECT_EQ(cells(4, 1, 12), "Acme Tools  ");
    // Every byte is a cell of its own; the terminal draws it as its glyph.
    EXPECT_EQ(cells(5, 1, 17), "Spring \x1b[2J sale\x07");
    // No byte may map to a control code, neither below 0x20 nor from 0x7F to 0x9F, or catalog text
    // could act on the terminal instead of being shown.
    for (int b = 0; b < 256; ++b) {
        char32_t glyph = rt::cp437_to_unicode(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(glyph >= 0x20 && (glyph < 0x7F || glyph > 0x9F)) << b;
    }
}

TEST_F(TitlePanel, HelpLineOfEveryContext) {
    struct Case {
        std::string context;
        std::string row0, row1;
    };
    const std::vector<Case> cases = {
        {"Colors", "Select colors of the windows and menus.", ""},
        {"News", "View company newsletter.", ""},
        {"Select", "Select category and items.", ""},
        {"Invoice", "Input customer data, view, or print invoice.", ""},
        {"Quit", "Press enter to save your entries and exit the program.", ""},
        {"Prepare", "Input customer data and select shipping and payment methods.", ""},
        {"View", "View the invoice to check for errors.", ""},
        {"Output", "Select whether to print invoice or send it to a file.", ""},
        {"Customer data", "Name, address, phone and fax numbers of customer.", ""},
        {"Shipping", "Select how to ship merchandise.  Press <cr> to accept selection.", ""},
        {"Payment", "When you have selected payment method then press <cr> to enter card number.", ""},
        {"Printer", "Print your invoice on the line printer.", ""},
        {"File", "Print your invoice to file \"INVOICE.TXT\"", ""},
        {"Modem", "This feature will be available on future versions of the ZUVO catalog.",
         "Requires order logger and modem."},
    };
    // Each after the two-row Modem text, so a one-row text clears the second row.
    for (const auto& c : cases) {
        ASSERT_TRUE(show_instruction(tk::Symbol("Modem")));
        ASSERT_TRUE(show_instruction(c.context));
        // Comparing all 78 columns also catches the tail of the longer Modem text behind a shorter
        // one.
        EXPECT_EQ(help_row(0), padded(c.row0, 78)) << c.context;
        EXPECT_EQ(help_row(1), padded(c.row1, 78)) << c.context;
    }
}

TEST_F(TitlePanel, HelpLineOfTheScreens) {
    struct Case {
        ScreenContext context;
        std::string row0, row1;
    };
    const std::vector<Case> cases = {
        {ScreenContext::product, "Use numeric keys to enter quantities; cursor keys for selections",
         "F1-More Info  F2-Clear Category  F3-Clear"},
        {ScreenContext::customer, "Press <cr> to cycle through fields.", "Press ESC when you are finished."},
        {ScreenContext::detail, "Press ESC to return to previous screen.", ""},
    };
    // The order matters: detail has one row and follows the two-row customer text, so its empty
    // second row shows that the old one was cleared.
    for (const auto& c : cases) {
        ASSERT_TRUE(show_instruction(c.context));
        EXPECT_EQ(help_row(0), padded(c.row0, 78));
        EXPECT_EQ(help_row(1), padded(c.row1, 78));
    }
}

// A context without a text counts as success and writes nothing. "product" and "detail" given as
// symbols are menu entries, such as category names, and must not bring up the texts of the
// ScreenContext values of the same name.
TEST_F(TitlePanel, ContextWithoutTextLeavesTheHelpLine) {
    ASSERT_TRUE(show_instruction(tk::Symbol("Select")));
    // Box entries: colours, categories (one named like a screen), methods.
    for (const char* entry : {"Window", "Screen", "Tools", "product", "detail", "s_customer", "UPS", "VISA", ""})
        ASSERT_TRUE(show_instruction(tk::Symbol(entry))) << entry;
    EXPECT_EQ(help_row(0), padded("Select category and items.", 78));
}

TEST(HelpLineWrap, SeventyEightColumns) {
    struct Case {
        std::string text, wrapped;
    };
    const std::string a77(77, 'a');
    // Exactly 78 characters stay whole. In the second case the blank at index 77 becomes the
    // newline. In the third the first line grows to 79 characters, because a word is not split. A
    // carriage return comes out as a newline.
    const std::vector<Case> cases = {
        {std::string(78, 'b'), std::string(78, 'b')},
        {a77 + " b", a77 + "\nb"},
        {a77 + "bc d", a77 + "bc\nd"},  // no blank before: broken at the next one
        {"x\r" + a77, "x\n" + a77},
        {"one\ntwo", "one\ntwo"},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_instruction(c.text), c.wrapped) << c.text;
}

TEST_F(TitlePanel, HelpLineFailsWhenClosed) {
    ASSERT_TRUE(tk::close_window(kInstructionWindow));
    EXPECT_FALSE(show_instruction(tk::Symbol("News")));
    // This still succeeds with the window closed, because "Window" has no help text and so nothing
    // has to be written.
    EXPECT_TRUE(show_instruction(tk::Symbol("Window")));
}

TEST_F(TitlePanel, RefreshRedrawsFramesInNewColours) {
    ASSERT_TRUE(show_title("Title"));
    // The second colour is the one the frames take, so the three corners must read 1C after the
    // refresh, and the texts must still be there.
    tk::set_screen_colors(0x1E, 0x1C, 0x0F);
    ASSERT_TRUE(refresh_title_panel());
    EXPECT_EQ(attrs(3, 0, 1), "1C");
    EXPECT_EQ(attrs(3, 59, 1), "1C");
    EXPECT_EQ(attrs(20, 0, 1), "1C");
    EXPECT_EQ(cells(4, 1, 5), "Title");
    EXPECT_EQ(side(1, 3, 12), "Today's Date");
}

// The panel's writes come between the menu's own: a box closed afterwards
// gives the current window back to the box beneath it, and a box stays on
// top of the panel.
TEST_F(TitlePanel, WritesLeaveTheMenuBoxesAsTheyWere) {
    tk::test::build_catalog_menu("Tools", "UPS", "VISA");
    EXPECT_EQ(error_of([] {
                  for (int code : {int('I'), int('P'), rt::key::Esc, int('O')}) ASSERT_TRUE(tk::pulldown_key(code)) << code;
              }),
              0);
    EXPECT_EQ(tk::open_path("Invoice").front().name, "Output");
    EXPECT_EQ(help_row(0), padded("Print your invoice on the line printer.", 78));
    // Two Esc close Output and Invoice, three Left go from Invoice to Colors, and Enter opens its
    // box.
    for (int code : {rt::key::Esc, rt::key::Esc, rt::key::Left, rt::key::Left, rt::key::Left, rt::key::Enter})
        tk::pulldown_key(code);
    ASSERT_EQ(tk::open_path("Colors").front().name, "Colors");
    // Screen row 3 is where the Colors box covers the title window's top frame, so a refresh that
    // drew over the box would change these cells.
    const std::string box_row = cells(3, 1, 10);
    EXPECT_NE(box_row.find("Window"), std::string::npos) << box_row;
    ASSERT_TRUE(show_subtotal(12.0));
    ASSERT_TRUE(refresh_title_panel());
    EXPECT_EQ(cells(3, 1, 10), box_row);
    // The box must still take keys after the panel's writes: Down moves its bar on to "Menu"
    // without an error.
    EXPECT_EQ(error_of([] { tk::pulldown_key(rt::key::Down); }), 0);
    EXPECT_EQ(tk::menu_current_item(tk::NodeKind::short_menu, "Colors"), "Menu");
}

}  // namespace
}  // namespace cp::test
