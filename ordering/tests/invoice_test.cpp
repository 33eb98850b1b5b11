/*
 * Checks the composed invoice, its charges and its listing pages against texts written out by
 * hand. The InvoiceText tests fill a Shop, pass its sources to compose_invoice and look at the
 * returned text or the reported errors; the Charges and ListingPages tests run single steps,
 * mostly on a store of their own. Layouts are spelled out here again instead of being taken from
 * the code under test, so a changed tab, blank or column shows up as a difference.
 */
#include <gtest/gtest.h>

#include "catalog_program/screens/error_messages.h"
#include "ordering/charges.h"
#include "ordering/invoice.h"
#include "ordering/invoice_store.h"
#include "ordering/listing.h"
#include "ordering/tests/invoice_fixture.h"

namespace {

using namespace ord_test;

// One listed entry: "\t" qty(4) " " line + pad to 40, five blanks, the
// extended money text in 15, " ", newline, five tabs, the price in 10.
std::string entry(std::string qty4, std::string line, std::size_t line_pad, std::string ext15, std::string price10) {
    // The caller works out line_pad as 40 less the length of the line: "Book 0" has 6 characters
    // and takes 34.
    return "\t" + qty4 + " " + line + sp(line_pad) + sp(5) + ext15 + " \n\t\t\t\t\t" + price10 + "\n\n";
}
// Written out separately from the literal in listing_page of the listing code; a change to the
// header has to be made in both.
const std::string kHeader = "\t Qty Description                     Price               Extended\n";
const std::string kStarLine = "\t" + std::string(65, '*') + "\n";

// The first page around its pieces: the letter head's lines, the ship-to
// lines, the charge lines (no newline after the Total), the payment method
// and number, the footer's lines and the page count as "%2d".
std::string first_page(const std::string& head, const std::string& ship_to, const std::string& charges,
                       const std::string& payment, const std::string& footer, const std::string& pages) {
    // The caller passes the page count already padded to two places, such as " 3".
    return kStarLine + head + kStarLine + "\tDate : 26  Dec 2026\n\n\n\tShip to :\n" + ship_to + "\n\n" + charges +
           "\n\n\tPayment using " + payment + "\n\n" + footer + "\n\n" + sp(61) + "Page 1 of " + pages + "\n\f\n";
}
// A listing page of these entries, with its footer and page line.
std::string listing_page(const std::string& entries, const std::string& footer, const std::string& page_line) {
    return kHeader + kStarLine + entries + "\n" + kStarLine + footer + "\n\t\t\t\t\t\t" + sp(12) + page_line + "\n\f\n";
}

// Letter head with a blank first line, Tax on tax, three Shipping charges
// (one on the base of an earlier statement), a Footer of three lines that
// starts with blanks and 18 items: two listing pages.
Shop full_shop() {
    Shop s;
    // The newline in front must survive as an empty line, while the blank line and the blanks at
    // the end must go.
    s.sections["Letter Head"] = "\nACME Supply\n  12 Main St\n\n  ";
    s.sections["Footer"] = "  Thank you!\n\nCall 555-0000\n \n";
    // For Georgia and a subtotal of 100.00, STATE gives 4.00 and COUNTY 1% of that, 0.04. OTHER
    // names only Texas and must leave no line.
    s.scripts["Tax"] = {{"STATE", {to({percent(4.0)}, {"GEORGIA", "GA"})}},
                        {"COUNTY", {to({percent_of(1.0, "STATE")}, {"GEORGIA", "GA", "TEXAS", "TX"})}},
                        {"OTHER", {to({dollars(3.0)}, {"TEXAS", "TX"})}}};
    // GROUND is not the chosen method, so it prints no charge, yet its 4.00 is the base of the
    // last UPS charge: 10% of it is 0.40. The second UPS description is for California and does
    // not apply.
    s.scripts["Shipping"] = {
        {"GROUND", {to({dollars(4.0)}, {"GEORGIA", "GA"})}},
        {"UPS",
         {to({dollars(5.0), percent(2.0), percent_of(10.0, "GROUND")}, {"GEORGIA", "GA", "FLORIDA", "FL"}),
          to({dollars(9.0)}, {"CALIFORNIA", "CA"})}}};
    // Typed with a leading blank and in lower case; the invoice has to print and match it as GA.
    s.fill_customer(" ga");
    s.categories = {"Books", "Tools"};
    for (int i = 0; i < 10; ++i) {
        // Quantity 2 at 2.50 gives the extended amount of 5.00, set by hand in the order record.
        s.products[{"Books", i}] = product("Book " + std::to_string(i), 2.5);
        s.orders["Books"].push_back(ordered(i, 2, 5.0));
    }
    s.orders["Books"].push_back(ordered(20, 1, 1.0));  // no such item: left out
    for (int i = 0; i < 6; ++i) s.products[{"Tools", i}] = product("Tool " + std::to_string(i), 2.5);
    s.products[{"Tools", 6}] = product("Big saw", 10.0);
    s.products[{"Tools", 7}] = product("Drill", 10.0);
    // Item 7 stands before items 0 to 6, which shows that the listing keeps the order of the
    // records and does not sort by item number.
    s.orders["Tools"].push_back(ordered(7, 1, 10.0));  // entered first
    for (int i = 0; i < 7; ++i) s.orders["Tools"].push_back(i < 6 ? ordered(i, 2, 5.0) : ordered(6, 1, 10.0));
    // The sum of the listed items: 10 Books at 5.00, the Drill at 10.00, six Tools at 5.00 and the
    // Big saw at 10.00. The 1.00 of the item without a product is not in it.
    s.subtotal = 100.0;
    s.payment = "VISA";
    s.number = "4111 1111 1111 1111 12/28";
    return s;
}

TEST(InvoiceText, FullInvoiceByteForByte) {
    Shop shop = full_shop();
    auto text = ord::compose_invoice(shop.sources());
    ASSERT_TRUE(text);
    EXPECT_TRUE(shop.reported.empty());

    // The empty line inside the footer stays as a lone tab; the blank line at its end is gone.
    std::string footer = "\t  Thank you!\n\t\n\tCall 555-0000\n";
    // Each charge line has its label padded to 48 columns, a blank and the amount right-aligned in
    // 15. The amounts add up to 100.00 + 4.00 + 0.04 + 5.00 + 2.00 + 0.40 = 111.44.
    std::string first = first_page(
        "\t\n\tACME Supply\n\t  12 Main St\n",
        "\t\tAnn Lee\n\t\tLee Co\n\t\t\n\t\t1 Oak Rd\n\t\tAtlanta, GA 30301\n\t\tPhone : 555-1234  FAX :\n",
        "\tSubtotal" + sp(40) + " " + sp(8) + "$100.00\n"
        "\tSTATE 4.00% of subtotal" + sp(25) + " " + sp(10) + "$4.00\n"
        "\tCOUNTY 1.00% of STATE" + sp(27) + " " + sp(10) + "$0.04\n"
        "\tShipping : UPS $5.00" + sp(28) + " " + sp(10) + "$5.00\n"
        "\tShipping : UPS 2.00% of subtotal" + sp(16) + " " + sp(10) + "$2.00\n"
        "\tShipping : UPS 10.00% of GROUND" + sp(17) + " " + sp(10) + "$0.40\n"
        "\t" + rule('=') + "\n"
        "\tTotal" + sp(43) + " " + sp(8) + "$111.44",
        "VISA : 4111 1111 1111 1111 12/28", footer, " 3");

    // Extended amounts fill 15 columns and prices 10, so the blanks in front depend on the length
    // of the money text.
    std::string five = sp(10) + "$5.00", ten = sp(9) + "$10.00";
    std::string p250 = sp(5) + "$2.50", p10 = sp(4) + "$10.00";
    // Page 2 takes 17 entries: ten Books, the Drill and six Tools. The Big saw is the 18th and
    // stands alone on page 3.
    std::string entries2;
    for (int i = 0; i < 10; ++i) entries2 += entry("   2", "Book " + std::to_string(i), 34, five, p250);
    entries2 += entry("   1", "Drill", 35, ten, p10);
    for (int i = 0; i < 6; ++i) entries2 += entry("   2", "Tool " + std::to_string(i), 34, five, p250);
    std::string page2 = listing_page(entries2, footer, "Page  2 of  3");
    std::string page3 = listing_page(entry("   1", "Big saw", 33, ten, p10), footer, "Page  3 of  3");

    // Compares the first page by itself as well, so that a difference there is shown without the
    // listing pages around it.
    EXPECT_EQ(text->substr(0, first.size()), first);
    EXPECT_EQ(*text, first + page2 + page3);
}

// No Tax script, no Footer, a check number, a state typed with its zip.
TEST(InvoiceText, PlainInvoiceByteForByte) {
    Shop s;
    s.sections["Letter Head"] = "Zed's Goods";
    // POST has no states in its description, but it is not the chosen method and must not show up.
    s.scripts["Shipping"] = {{"FEDEX", {to({dollars(12.5)}, {"CALIFORNIA", "CA"})}},
                             {"POST", {to({dollars(3.0)}, {})}}};
    // The state field carries a zip of its own. The address line must take only CA from it and the
    // zip from the zip field, 93650.
    s.customer = {{"s_cust_name", "Bo"},      {"s_cust_company", ""},       {"s_cust_mailstop", ""},
                  {"s_cust_address", "9 Elm"}, {"s_cust_city", "Fresno"},   {"s_cust_state", "ca 90210"},
                  {"s_cust_zip", "93650"},     {"s_cust_phone", ""},        {"s_cust_fax", ""}};
    s.categories = {"Gifts"};
    s.products[{"Gifts", 0}] = product("Grand clock", 1234.5);
    s.products[{"Gifts", 3}] = product("Candle set", 19.99);
    // Item 3 is ordered before item 0 and is listed first. The quantity 1000 fills all four places
    // of its column.
    s.orders["Gifts"] = {ordered(3, 12, 12 * 19.99), ordered(0, 1000, 1234500.0)};
    s.subtotal = 12 * 19.99 + 1234500.0;
    s.shipping = "FEDEX";
    s.payment = "Check";
    s.number = "1042";

    auto text = ord::compose_invoice(s.sources());
    ASSERT_TRUE(text);
    // Without a Tax script the shipping line follows the subtotal directly, and 1,234,739.88 +
    // 12.50 gives the total of 1,234,752.38. The missing footer leaves nothing between the rule of
    // stars and the page line.
    std::string expected =
        first_page("\tZed's Goods\n", "\t\tBo\n\t\t\n\t\t\n\t\t9 Elm\n\t\tFresno, CA 93650\n\t\tPhone :   FAX :\n",
                   "\tSubtotal" + sp(40) + " " + sp(2) + "$1,234,739.88\n"
                   "\tShipping : FEDEX $12.50" + sp(25) + " " + sp(9) + "$12.50\n"
                   "\t" + rule('=') + "\n"
                   "\tTotal" + sp(43) + " " + sp(2) + "$1,234,752.38",
                   "Check : 1042", "", " 2") +
        listing_page(entry("  12", "Candle set", 30, sp(8) + "$239.88", sp(4) + "$19.99") +
                         entry("1000", "Grand clock", 29, sp(2) + "$1,234,500.00", " $1,234.50"),
                     "", "Page  2 of  2");
    EXPECT_EQ(*text, expected);
}

// Amounts of ten digits and more keep the right edge of their column: they
// take the blanks before them, a long item line gives way, and a price
// longer than its field takes the last tab's place.
TEST(InvoiceText, AmountsOfTenDigitsKeepTheirColumns) {
    Shop s;
    s.sections["Letter Head"] = "Crown Jewels";
    // The empty list of states puts no limit on the description: it is charged for GA here, as is
    // the UPS one below.
    s.scripts["Tax"] = {{"LUXURY", {to({percent(200.0)}, {})}}};
    s.scripts["Shipping"] = {{"UPS", {to({dollars(5.0)}, {})}}};
    s.fill_customer("GA");
    s.categories = {"Regalia"};
    const std::string long_line = "The Imperial State Crown, with 2,868 diamonds";  // 45 characters
    s.products[{"Regalia", 0}] = product("Crown", 999999.99);
    s.products[{"Regalia", 1}] = product(long_line, 999999.99);
    // 1001 * 999,999.99 is 1,000,999,989.99 and 9999 * 999,999.99 is 9,998,999,900.01, both 17
    // characters long in money form and so wider than the 15 of their column.
    s.orders["Regalia"] = {ordered(0, 1001, 1001 * 999999.99), ordered(1, 9999, 9999 * 999999.99)};
    s.subtotal = 1001 * 999999.99 + 9999 * 999999.99;
    auto text = ord::compose_invoice(s.sources());
    ASSERT_TRUE(text);
    // Eleven characters do not fit the usual 10, so one of the five tabs goes and the field grows
    // to 18: 7 blanks and the price.
    const std::string price = "\t\t\t\t" + sp(7) + "$999,999.99\n";
    // Looks for single lines and not the whole text, as only the columns matter here. The long
    // item line is cut to 42 characters so that a blank remains before the amount: 5 + 42 + 1 + 17
    // is the full width of 65.
    for (const std::string& part : std::vector<std::string>{
             "\tSubtotal" + sp(38) + "$10,999,999,890.00\n",
             "\tLUXURY 200.00% of subtotal" + sp(20) + "$21,999,999,780.00\n",
             "\tShipping : UPS $5.00" + sp(28) + " " + sp(10) + "$5.00\n",
             "\tTotal" + sp(41) + "$32,999,999,675.00",
             "\t1001 Crown" + sp(38) + "$1,000,999,989.99 \n" + price,
             "\t9999 " + long_line.substr(0, 42) + " $9,998,999,900.01 \n" + price,
         })
        EXPECT_NE(text->find(part), std::string::npos) << part << "\n---\n" << *text;
}

// Only what stands at the end of the letter head, the ship-to block and the
// footer goes: empty lines and blanks at their start stay.
TEST(InvoiceText, SectionsKeepTheirStart) {
    Shop s;
    s.sections["Letter Head"] = "\nTax Test Shop\n \t\n";
    s.sections["Footer"] = "  Thanks\n\n";
    s.fill_customer("NY");
    s.customer["s_cust_name"] = " Lead Blank";
    // The fax ends the ship-to block, so its trailing blanks and newline are what the trimming has
    // to remove; the blank before the name has to stay.
    s.customer["s_cust_fax"] = "555-9  \n";
    s.categories = {"Gifts"};
    s.products[{"Gifts", 0}] = product("Candle", 2.0);
    s.orders["Gifts"] = {ordered(0, 1, 2.0)};
    s.subtotal = 2.0;

    auto text = ord::compose_invoice(s.sources());
    ASSERT_TRUE(text);
    std::string footer = "\t  Thanks\n";
    // With neither a Tax nor a Shipping script the composition still succeeds, although a method
    // is chosen, and an empty line stands between the subtotal and the rule.
    std::string expected =
        first_page("\t\n\tTax Test Shop\n",
                   "\t\t Lead Blank\n\t\tLee Co\n\t\t\n\t\t1 Oak Rd\n\t\tAtlanta, NY 30301\n\t\tPhone : 555-1234  FAX : 555-9\n",
                   "\tSubtotal" + sp(40) + " " + sp(10) + "$2.00\n\n\t" + rule('=') + "\n\tTotal" + sp(43) + " " + sp(10) +
                       "$2.00",
                   "VISA : 1234", footer, " 2") +
        listing_page(entry("   1", "Candle", 34, sp(10) + "$2.00", sp(5) + "$2.00"), footer, "Page  2 of  2");
    EXPECT_EQ(*text, expected);
}

TEST(InvoiceText, NoOrderedItemEndsWithTheFirstPage) {
    Shop s = full_shop();
    // The records in orders stay, but they are reached only through the categories, so nothing is
    // listed. The invoice then ends with page 1 of 1.
    s.categories.clear();
    auto text = ord::compose_invoice(s.sources());
    ASSERT_TRUE(text);
    std::string tail = sp(61) + "Page 1 of  1\n\f\n";
    ASSERT_GE(text->size(), tail.size());
    EXPECT_EQ(text->substr(text->size() - tail.size()), tail);
}

// Every way a composition fails says why, and leaves nothing for the next.
TEST(InvoiceText, FailuresReportTheirReason) {
    struct Case {
        const char* what;
        void (*change)(Shop&);
        int error;
    };
    // Each change is one departure from full_shop, which composes without an error as it is. An
    // erased fax or zip field is an error, while the empty fax that full_shop already has is not.
    // In the last shipping case GROUND no longer gives a charge for Georgia, so the 10% of GROUND
    // in UPS has no base.
    const Case cases[] = {
        {"no customer data", [](Shop& s) { s.customer.clear(); }, cp::kErrNoCustomerData},
        {"blank name", [](Shop& s) { s.customer["s_cust_name"] = "  "; }, cp::kErrNoCustomerData},
        {"blank state", [](Shop& s) { s.customer["s_cust_state"] = " "; }, cp::kErrCustomerAddress},
        {"no fax field", [](Shop& s) { s.customer.erase("s_cust_fax"); }, cp::kErrCustomerAddress},
        {"no zip field", [](Shop& s) { s.customer.erase("s_cust_zip"); }, cp::kErrCustomerAddress},
        {"method without a statement", [](Shop& s) { s.shipping = "MULE"; }, cp::kErrNoShippingCharge},
        {"no method highlighted", [](Shop& s) { s.shipping.reset(); }, cp::kErrNoShippingCharge},
        {"state without a shipping description", [](Shop& s) { s.customer["s_cust_state"] = "tx"; },
         cp::kErrNoShippingCharge},
        {"a dollar charge on a named base",
         [](Shop& s) { s.scripts["Shipping"][1].descriptions[0].charges.push_back({1.0, rt::ChargeKind::dollor, "GROUND"}); },
         cp::kErrNoShippingCharge},
        {"a base statement without a charge for the state",
         [](Shop& s) { s.scripts["Shipping"][0].descriptions[0].states = {"TEXAS", "TX"}; }, cp::kErrNoShippingCharge},
        {"no payment number", [](Shop& s) { s.number.reset(); }, cp::kErrNoPaymentNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new shop for each case, so that no change or reported code carries over to the next.
        Shop s = full_shop();
        c.change(s);
        EXPECT_FALSE(ord::compose_invoice(s.sources()));
        // Compares the whole list: the reason must be reported once, with no second error after
        // it.
        EXPECT_EQ(s.reported, std::vector<int>{c.error});
        // The program's own store must be empty again after a failure, as the next composition
        // uses it too.
        EXPECT_FALSE(ord::invoice_store().section_entry("Letter Head"));
        EXPECT_FALSE(ord::invoice_store().current_page_count());
    }
}

TEST(InvoiceText, OrderFileThatCannotBeReadFailsTheInvoice) {
    Shop s = full_shop();
    s.orders_readable = false;
    EXPECT_FALSE(ord::compose_invoice(s.sources()));
    EXPECT_TRUE(s.reported.empty());  // the order store reports its own error
}

TEST(InvoiceText, NextCompositionRepeatsNothingOfAFailedOne) {
    Shop s = full_shop();
    // Composing fails for want of the payment number; the same shop then succeeds once it has one.
    s.number.reset();
    EXPECT_FALSE(ord::compose_invoice(s.sources()));
    s.number = "77";
    auto text = ord::compose_invoice(s.sources());
    ASSERT_TRUE(text);
    // The first and the last place found are the same when the text occurs only once; a letter
    // head or page line left over from the failed attempt would set them apart.
    EXPECT_EQ(text->find("ACME Supply"), text->rfind("ACME Supply"));
    EXPECT_EQ(text->find("Page 1 of  3"), text->rfind("Page 1 of  3"));
    EXPECT_NE(text->find("Payment using VISA : 77\n"), std::string::npos);
}

TEST(InvoiceText, ThousandsOfItemsComposeWhole) {
    Shop s = full_shop();
    // Books and Tools keep their records but are no longer ordered categories, so only the 5000
    // Bulk items are listed.
    s.categories = {"Bulk"};
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        s.products[{"Bulk", i}] = product("Bulk item " + std::to_string(i), 1.0);
        s.orders["Bulk"].push_back(ordered(i, 1, 1.0));
    }
    auto text = ord::compose_invoice(s.sources());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Bulk item 4999"), std::string::npos);
    // Rounds up as invoice_page_count does: 5016 / 17 is 295, and the first page makes 296. Three
    // digits overrun the two places of the page line, so no padding blank is expected.
    int pages = 1 + (n + 16) / 17;
    EXPECT_NE(text->find("Page 1 of " + std::to_string(pages)), std::string::npos);
    EXPECT_NE(text->find("Page " + std::to_string(pages) + " of " + std::to_string(pages) + "\n\f\n"),
              std::string::npos);
}

// A charge that cannot be computed (a fixed amount on a named base, a
// percent of a name that gave no charge) ends its description: the charges
// before it stay, those after it are skipped, the next description and
// statement go on. In Shipping it fails the step.
TEST(Charges, UncomputableChargeEndsItsDescription) {
    // A fixed amount has no use for a base, so a name on it makes the charge uncomputable, whether
    // or not that name gave a charge.
    const rt::Charge fixed_on_name{1.0, rt::ChargeKind::dollor, std::string("STATE")};
    Shop s;
    s.fill_customer("GA");
    s.subtotal = 100.0;
    // STATE gives 4.00, then stops at the fixed amount and skips the 2.00; its second description
    // still adds 1.50. CITY refers to a name that gave nothing, so its 9.00 is skipped as well,
    // and LAST goes on with 0.25.
    s.scripts["Tax"] = {{"STATE", {to({percent(4.0), fixed_on_name, dollars(2.0)}, {"GA"}), to({dollars(1.5)}, {"GA"})}},
                        {"CITY", {to({percent_of(10.0, "NOPE"), dollars(9.0)}, {})}},
                        {"LAST", {to({dollars(0.25)}, {"GA"})}}};
    s.scripts["Shipping"] = {{"UPS", {to({dollars(5.0)}, {"GA"})}}};
    ord::InvoiceStore store;
    ASSERT_TRUE(ord::compute_charges(store, s.sources()));
    using C = ord::InvoiceCharge;
    EXPECT_EQ(store.charges(), (std::vector<C>{{"Subtotal", "Subtotal", "Subtotal", 100.0},
                                               {"Tax", "STATE", "STATE 4.00% of subtotal", 4.0},
                                               {"Tax", "STATE", "STATE $1.50", 1.5},
                                               {"Tax", "LAST", "LAST $0.25", 0.25},
                                               {"Shipping", "UPS", "UPS $5.00", 5.0}}));
    EXPECT_TRUE(store.section_entry("charge"));

    // The same charge now stands in the chosen shipping method, where it fails the step and does
    // not just end the description.
    s.scripts["Shipping"] = {{"UPS", {to({dollars(5.0), fixed_on_name, dollars(7.0)}, {"GA"})}}};
    ord::InvoiceStore failed;
    EXPECT_FALSE(ord::compute_charges(failed, s.sources()));
    // The "charge" text is missing after the failure, but the charges computed so far stay: the
    // subtotal, three of Tax and the 5.00 of UPS. The 7.00 after the bad charge is not among them.
    EXPECT_FALSE(failed.section_entry("charge"));
    ASSERT_EQ(failed.charges().size(), 5u);
    EXPECT_EQ(failed.charges().back(), (C{"Shipping", "UPS", "UPS $5.00", 5.0}));
}

// Page counts and page lines by the number of listed items.
TEST(ListingPages, PageCounts) {
    struct Case {
        int items, count;
        std::vector<std::string> page_lines;
        int last_page_entries;
    };
    // The count includes the first page, which lists no items. 17 items just fill page 2, the 18th
    // opens page 3, and 35 make pages of 17, 17 and 1.
    const Case cases[] = {
        {0, 1, {}, 0},
        {17, 2, {"Page  2 of  2"}, 17},
        {18, 3, {"Page  2 of  3", "Page  3 of  3"}, 1},
        {35, 4, {"Page  2 of  4", "Page  3 of  4", "Page  4 of  4"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        ord::InvoiceStore store;
        // The "<" marks the start of an entry and occurs nowhere else on a page, so the entries
        // can be counted further down.
        for (int i = 0; i < c.items; ++i) store.append_section("line", "<" + std::to_string(i) + ">");
        store.append_section("Footer", "\tF\n");
        ASSERT_TRUE(ord::build_listing_pages(store));
        EXPECT_EQ(store.current_page_count(), c.count);
        // Both kinds of entry are used up on the way; anything left would get into a later listing
        // built on the same store.
        EXPECT_FALSE(store.section_entry("line"));
        EXPECT_FALSE(store.section_entry("page"));
        // The entry has to exist for 0 items too, where it is empty and the loop below finds no
        // page.
        std::string listing = *store.section_entry("listing");
        std::vector<std::string> pages;
        // Cuts the listing after each form feed line. The three characters of the mark stay with
        // their page, so the check of its tail can include them.
        for (std::size_t at = 0; at < listing.size();) {
            std::size_t end = listing.find("\n\f\n", at);
            ASSERT_NE(end, std::string::npos);
            pages.push_back(listing.substr(at, end + 3 - at));
            at = end + 3;
        }
        // Has to stop the test on a difference, since page_lines is indexed by page below.
        ASSERT_EQ(pages.size(), c.page_lines.size());
        for (std::size_t p = 0; p < pages.size(); ++p) {
            std::string tail = "\tF\n\n\t\t\t\t\t\t" + sp(12) + c.page_lines[p] + "\n\f\n";
            EXPECT_EQ(pages[p].substr(pages[p].size() - tail.size()), tail);
            EXPECT_EQ(pages[p].substr(0, kHeader.size() + kStarLine.size()), kHeader + kStarLine);
        }
        if (!pages.empty()) {
            int entries = 0;
            for (std::size_t at = pages.back().find('<'); at != std::string::npos; at = pages.back().find('<', at + 1))
                ++entries;
            EXPECT_EQ(entries, c.last_page_entries);
        }
    }
}

TEST(ListingPages, PageTenAndOnFillsTheField) {
    ord::InvoiceStore store;
    // 170 items fill ten listing pages, so with the first page the count is 11 and both forms of
    // the page number occur: " 9" padded and "11" without a blank.
    for (int i = 0; i < 17 * 10; ++i) store.append_section("line", "x");
    // The entry is needed even when empty; build_listing_pages fails without one.
    store.append_section("Footer", "");
    ASSERT_TRUE(ord::build_listing_pages(store));
    std::string listing = *store.section_entry("listing");
    EXPECT_NE(listing.find("Page  9 of 11\n"), std::string::npos);
    EXPECT_NE(listing.find("Page 11 of 11\n\f\n"), std::string::npos);
}

TEST(ListingPages, FooterAndSectionLines) {
    EXPECT_EQ(ord::footer_text(std::nullopt), "");
    // Only blanks, tabs and newlines: no token, so not even a lone tab line comes out.
    EXPECT_EQ(ord::footer_text(" \t\n "), "");
    // The empty first line and the blanks before "a" stay, while everything after "b" goes,
    // including the blanks on its own line.
    EXPECT_EQ(ord::footer_text("\n  a\nb  \n\n"), "\t\n\t  a\n\tb\n");
    EXPECT_EQ(ord::footer_text("  Thanks"), "\t  Thanks\n");
}

}  // namespace
