// Ordering and the invoice in a real terminal, on a catalog the kit built:
// quantities in two categories, the category and side-panel subtotals, a
// restart, the customer data, View, File and Printer.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/catalog_session.h"

namespace zuvo_test {
namespace {


class CatalogOrdering : public CatalogSession {
protected:
    void SetUp() override {
        CatalogSession::SetUp();
        CatalogContents contents;
        contents.categories = {{"Books", {{"Pear", 2.5}, {"Fig", 1.25}}}, {"Toys", {{"Kite", 10.0}}}};
        contents.tax = "STATE: 5 % ON PRODUCT IN CA\n";
        // Letter head and footer as the seller wrote them, start included.
        contents.letter_head = "\nThe Kite Shop\n1 Main St.\n";
        contents.footer = "  Thanks for shopping.\n";
        build_catalog(contents);
    }
    // Select, a category by its place in the list, the item screen.
    void open_category(int place) {
        step({"s"}, "Books");
        for (int i = 0; i < place; ++i) t().keys({"Down"});
        step({"Enter"}, kTotalsLabel);
    }
};

TEST_F(CatalogOrdering, QuantitiesAndSubtotalsOutliveARestart) {
    start_past_credits();
    open_category(0);
    EXPECT_NE(line(1).find("Pear"), std::string::npos) << t().screen_text();
    t().type("2");
    t().keys({"Down"});
    t().type("1");
    t().keys({"Enter"});
    ASSERT_TRUE(wait_subtotal("$6.25")) << t().screen_text();
    EXPECT_NE(line(18).find("Books"), std::string::npos) << t().screen_text();
    EXPECT_NE(line(1).find("$5.00"), std::string::npos) << t().screen_text();
    close_category();
    ASSERT_TRUE(t().wait_for("$6.25")) << t().screen_text();  // the side panel
    open_category(1);
    t().type("3");
    close_category();
    ASSERT_TRUE(t().wait_for("$36.25")) << t().screen_text();
    quit_catalog();

    start_past_credits();
    ASSERT_TRUE(t().wait_for("$36.25")) << t().screen_text();
    open_category(0);
    ASSERT_TRUE(t().wait_for("$6.25")) << t().screen_text();
    EXPECT_NE(line(2).find("   1 Fig"), std::string::npos) << t().screen_text();
    close_category();
    quit_catalog();
}

TEST_F(CatalogOrdering, InvoiceViewedWrittenAndPrinted) {
    const auto printed = dir.path() / "printed.txt";
    start_past_credits({{"ZUVO_PRINTER", "|dd of=" + printed.string() + " status=none"}});
    open_category(0);
    t().type("4");
    close_category();
    ASSERT_TRUE(t().wait_for("$10.00")) << t().screen_text();

    prepare_invoice({" Ann Lee", "", "", "1 Oak Rd", "Fresno", "ca", "93650", "555-1234"}, "4111 1111 1111 1111");

    step({"v"}, "Ship to :");
    EXPECT_NE(t().screen_text().find("Fresno, CA 93650"), std::string::npos) << t().screen_text();
    escape("Ship to :");

    // The Invoice box is still open, as the card window left it.
    step({"o"}, "Printer");
    t().keys({"f"});
    const auto file = out() / "INVOICE.TXT";
    ASSERT_TRUE(wait_for_file(file)) << t().screen_text();
    const std::string text = out_file("INVOICE.TXT");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string first_page =
        "\t" + std::string(65, '*') + "\r\n\t\r\n\tThe Kite Shop\r\n\t1 Main St.\r\n\t" + std::string(65, '*') + "\r\n";
    EXPECT_EQ(text.substr(0, first_page.size()), first_page);
    for (const std::string& part : std::vector<std::string>{
         "\tShip to :\r\n\t\t Ann Lee\r\n\t\t\r\n\t\t\r\n\t\t1 Oak Rd\r\n\t\tFresno, CA 93650\r\n"
          "\t\tPhone : 555-1234  FAX :\r\n\r\n\r\n",
          "\tSubtotal" + std::string(40, ' ') + " " + std::string(9, ' ') + "$10.00\r\n",
          "\tSTATE 5.00% of subtotal" + std::string(25, ' ') + " " + std::string(10, ' ') + "$0.50\r\n",
          "\tShipping : UPS $4.50" + std::string(28, ' ') + " " + std::string(10, ' ') + "$4.50\r\n",
          "\tTotal" + std::string(43, ' ') + " " + std::string(9, ' ') + "$15.00\r\n\r\n",
          std::string("\tPayment using VISA : 4111 1111 1111 1111\r\n\r\n\t  Thanks for shopping.\r\n\r\n\r\n"),
          std::string(61, ' ') + "Page 1 of  2\r\n\f\r\n",
          "\t   4 Pear" + std::string(36, ' ') + "     " + std::string(9, ' ') + "$10.00 \r\n\t\t\t\t\t     $2.50\r\n",
          "\t  Thanks for shopping.\r\n\r\n\t\t\t\t\t\t            Page  2 of  2\r\n\f\r\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n---\n" << text;
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << text;  // every line ends in CR LF

    t().keys({"p"});
    ASSERT_TRUE(wait_for_file(printed)) << t().screen_text();
    EXPECT_EQ(read_file(printed), text);
    quit_catalog();
}

// A customer in CA, the first shipping method, a card: the invoice that
// Output > File writes ("" when none came).
class CatalogInvoiceFile : public CatalogSession {
protected:
    std::string invoice_file() {
        prepare_invoice({"Ann Lee", "", "", "1 Oak Rd", "Fresno", "ca", "93650", "555-1234"}, "4111");
        std::filesystem::remove(out() / "INVOICE.TXT");
        step({"o"}, "Printer");
        t().keys({"f"});
        if (!wait_for_file(out() / "INVOICE.TXT")) return "";
        return out_file("INVOICE.TXT");
    }
};

// 1001 crowns at $999,999.99: a subtotal of ten digits. The totals row
// keeps the category's name and its label and shows the whole amount; the
// invoice's amounts keep their columns.
class CatalogTenDigits : public CatalogInvoiceFile {
protected:
    void SetUp() override {
        CatalogInvoiceFile::SetUp();
        CatalogContents contents;
        contents.categories = {{"Crowns", {{"Crown", 999999.99}}}};
        contents.shipping = "UPS: $4.50 TO CA;\n";
        build_catalog(contents);
    }
};

TEST_F(CatalogTenDigits, TheTotalsRowAndTheInvoiceShowTheWholeAmount) {
    start_past_credits();
    step({"s"}, "Crowns");
    step({"Enter"}, kTotalsLabel);
    t().type("1001");
    step({"Enter"}, "$1,000,999,989.99");
    std::string row = "Crowns" + std::string(24, ' ') + kTotalsLabel;
    row += std::string(78 - row.size() - 17, ' ') + "$1,000,999,989.99";
    EXPECT_EQ(columns(line(18), 1, 78), row) << t().screen_text();
    escape(kTotalsLabel);
    t().keys({"Escape"});
    const std::string text = invoice_file();
    ASSERT_FALSE(text.empty()) << t().screen_text();
    for (const std::string& part : std::vector<std::string>{
             "\tSubtotal" + std::string(39, ' ') + "$1,000,999,989.99\r\n",
             "\tShipping : UPS $4.50" + std::string(28, ' ') + " " + std::string(10, ' ') + "$4.50\r\n",
             "\tTotal" + std::string(42, ' ') + "$1,000,999,994.49\r\n",
             "\t1001 Crown" + std::string(38, ' ') + "$1,000,999,989.99 \r\n\t\t\t\t" + std::string(7, ' ') +
                 "$999,999.99\r\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n---\n" << text;
    quit_catalog();
}

// A catalog built elsewhere with prices past what the kit takes: one of each
// ordered makes the subtotal infinite. Every amount it makes shows as stars,
// plainly no amount, never blank nor as the figure shown before; an amount
// too long for its place loses its "$" and commas, or shows as stars too.
class CatalogPastTheLargestReal : public CatalogInvoiceFile {
protected:
    void SetUp() override {
        CatalogInvoiceFile::SetUp();
        CatalogContents contents;
        contents.categories = {{"Gold", {{"Bar", 327637229723627.69}}},
                               {"Stars", {{"Sun", 1.7976931348623157e308}, {"Moon", 1e300}}}};
        contents.tax = "STATE: 5 % ON PRODUCT IN CA\n";
        build_catalog(contents);
    }
    // Waits until the screen row, from the column on, shows the text.
    bool row_shows(int row, int col, const std::string& text) {
        return t().wait_until(
            [&](const Picture& p) { return columns(p.row(row), col, static_cast<int>(text.size())) == text; },
            std::chrono::seconds(5), false, "row " + std::to_string(row) + " showing " + text);
    }
};

TEST_F(CatalogPastTheLargestReal, AnInfiniteSubtotalShowsAsStarsEverywhere) {
    const std::string stars(15, '*');
    // The side panel's subtotal, its interior from column 60 of row 12.
    start_past_credits();
    step({"s"}, "Gold");
    step({"Enter"}, kTotalsLabel);
    t().type("1");
    t().keys({"Enter"});
    // The extended cell of 15 and the totals row: too long even without
    // "$" and commas.
    ASSERT_TRUE(row_shows(1, 64, stars)) << t().screen_text();
    close_category();
    EXPECT_EQ(columns(line(12), 60, 19), "327637229723627.69 ") << t().screen_text();

    step({"s"}, "Stars");
    t().keys({"Down"});
    step({"Enter"}, "Moon");
    t().type("1");
    t().keys({"Down"});
    t().type("1");
    t().keys({"Enter"});
    ASSERT_TRUE(row_shows(2, 64, stars)) << t().screen_text();
    EXPECT_EQ(columns(line(1), 64, 15), stars) << t().screen_text();
    EXPECT_EQ(columns(line(18), 79 - 15, 15), stars) << t().screen_text();
    close_category();
    EXPECT_EQ(columns(line(12), 60, 19), "  " + stars + "  ") << t().screen_text();

    const std::string text = invoice_file();
    ASSERT_FALSE(text.empty()) << t().screen_text();
    for (const std::string label : {"Subtotal", "STATE 5.00% of subtotal", "Total"})
        EXPECT_NE(text.find("\t" + label + std::string(49 - label.size(), ' ') + stars + "\r\n"), std::string::npos)
            << label << "\n---\n" << text;
    // Each item is listed, its finite amount whole; an amount longer than
    // the line pushes it on, never over the item's quantity and line.
    EXPECT_NE(text.find("\t   1 Bar" + std::string(34, ' ') + "$327,637,229,723,627.69 \r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\t   1 Sun $179,769,313,486,231,570,"), std::string::npos) << text;
    EXPECT_NE(text.find("\t   1 Moon $1,000,000,000,000,000,"), std::string::npos) << text;
    quit_catalog();
}

}  // namespace
}  // namespace zuvo_test
