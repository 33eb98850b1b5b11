// The seller-to-customer road on the real programs: the seller writes a
// catalog in the kit and builds it to a directory and to drive A:, the
// customer orders in the copied SHOP.EXE, quits, comes back and prints the
// invoice; then the seller reprices an item, deletes another and rebuilds,
// and the customer's next invoice follows the new catalog. An order follows
// its products through a rebuild that deletes, sorts and adds products.
#include <glob.h>

#include <cstdio>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/date.h"
#include "tests/e2e/catalog_session.h"
#include "tests/e2e/kit_screens_session.h"

namespace zuvo_test {
namespace {


std::string sp(std::size_t n) { return std::string(n, ' '); }
std::string rule(char c) { return "\t" + std::string(65, c) + "\n"; }
// The file and the printer get DOS line ends.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The scripts the seller types: tax on tax, and two shipping methods.
const std::vector<std::string> kTax = {"STATE: 8% ON PRODUCT IN CA, NV", "CITY: 10% ON STATE IN CA"};
const std::vector<std::string> kShipping = {"GROUND: $5 TO CA; $8 TO NY", "AIR: 4% ON PRODUCT TO CA"};

// The sanitizers' allocator and the preloaded clock library deadlock at
// start-up: that build runs on today's date.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFakedClock = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFakedClock = false;
#else
constexpr bool kFakedClock = true;
#endif
#else
constexpr bool kFakedClock = true;
#endif

// The date on the invoice: 14 March 2026 on the faked clock.
std::string invoice_date() {
    if (kFakedClock) return "14 Mar. 2026";
    static const char* const months[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May ", "June",
                                         "July", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
    const rt::Date d = rt::today();
    char text[16];
    std::snprintf(text, sizeof text, "%2d %4s %4d", d.day, months[d.month - 1], d.year);
    return text;
}

// The invoice's parts that both compositions share.
const std::string kLetterHead = rule('*') + "\tThe Kite Shop\n\t1 Main St.\n\tFresno, CA\n" + rule('*');
const std::string kShipTo =
    "\tShip to :\n"
    "\t\tAnn Lee\n\t\tLee Kites\n\t\t\n\t\t1 Oak Rd\n\t\tFresno, CA 93650\n\t\tPhone : 555-1234  FAX :\n\n\n";
const std::string kFooter = "\tThank you for your order.\n\tCall 555-0100.\n";
const std::string kListingHead = "\t Qty Description                     Price               Extended\n" + rule('*');
const std::string kListingEnd = "\n" + rule('*') + kFooter + "\n\t\t\t\t\t\t" + sp(12) + "Page  2 of  2\n\f\n";

// The charge lines from the money texts computed by hand: subtotals of six
// characters, tax amounts of five, totals of six.
std::string charges(const std::string& subtotal, const std::string& state, const std::string& city,
                    const std::string& shipping_line, const std::string& total) {
    return "\tSubtotal" + sp(40) + " " + sp(9) + subtotal + "\n" +
           "\tSTATE 8.00% of subtotal" + sp(25) + " " + sp(10) + state + "\n" +
           "\tCITY 10.00% of STATE" + sp(28) + " " + sp(10) + city + "\n" + shipping_line + rule('=') +
           "\tTotal" + sp(43) + " " + sp(9) + total;
}
std::string invoice(const std::string& charge_lines, const std::string& payment, const std::string& entries) {
    return kLetterHead + "\tDate : " + invoice_date() + "\n\n\n" + kShipTo + charge_lines + "\n\n\tPayment using " + payment + "\n\n" + kFooter + "\n\n" +
           sp(61) + "Page 1 of  2\n\f\n" + kListingHead + entries + kListingEnd;
}

// The invoice of the first catalog: Kite $12.50 and Field guide $8.75, AIR
// shipping, paid by check. 79.25 * 8% = 6.34, 10% of that 0.634, AIR 4% of
// 79.25 = 3.17; total 89.394.
std::string first_invoice() {
    return invoice(
    charges("$79.25", "$6.34", "$0.63",
            "\tShipping : AIR 4.00% of subtotal" + sp(16) + " " + sp(10) + "$3.17\n", "$89.39"),
    "Check : 1042",
    "\t   1 Atlas" + sp(35) + sp(5) + sp(9) + "$30.00 \n\t\t\t\t\t" + sp(4) + "$30.00\n\n"
    "\t   2 Field guide" + sp(29) + sp(5) + sp(9) + "$17.50 \n\t\t\t\t\t" + sp(5) + "$8.75\n\n"
    "\t   2 Kite" + sp(36) + sp(5) + sp(9) + "$25.00 \n\t\t\t\t\t" + sp(4) + "$12.50\n\n"
    "\t   3 Yo-yo" + sp(35) + sp(5) + sp(10) + "$6.75 \n\t\t\t\t\t" + sp(5) + "$2.25\n\n");
}

// After the rebuild: Kite at $14, Field guide gone, GROUND shipping, paid by
// card. 64.75 * 8% = 5.18, 10% of that 0.518, GROUND $5; total 75.448.
std::string second_invoice() {
    return invoice(
    charges("$64.75", "$5.18", "$0.52", "\tShipping : GROUND $5.00" + sp(25) + " " + sp(10) + "$5.00\n",
            "$75.45"),
    "VISA : 4111 1111 1111 1111",
    "\t   1 Atlas" + sp(35) + sp(5) + sp(9) + "$30.00 \n\t\t\t\t\t" + sp(4) + "$30.00\n\n"
    "\t   2 Kite" + sp(36) + sp(5) + sp(9) + "$28.00 \n\t\t\t\t\t" + sp(4) + "$14.00\n\n"
    "\t   3 Yo-yo" + sp(35) + sp(5) + sp(10) + "$6.75 \n\t\t\t\t\t" + sp(5) + "$2.25\n\n");
}

// The run time's library that fakes the clock, as the faketime command
// preloads it.
std::string faketime_library() {
    glob_t g{};
    std::string found;
    if (::glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &g) == 0 && g.gl_pathc > 0)
        found = g.gl_pathv[0];
    ::globfree(&g);
    if (found.empty() && std::filesystem::exists("/usr/lib/faketime/libfaketime.so.1"))
        found = "/usr/lib/faketime/libfaketime.so.1";
    return found;
}

class SystemRoad : public kit_screens_test::KitScreensOn<CatalogSession> {
protected:
    void SetUp() override {
        CatalogSession::SetUp();
        std::filesystem::create_directory(stick());
    }

    std::filesystem::path stick() const { return dir.path() / "stick"; }

    // With a box open on the bar: the section of the box item's key typed
    // into its editor, which Esc stores and closes.
    void write_section(const std::string& key, const std::vector<std::string>& lines) {
        step({key}, "Line 1  Col 1");
        type_lines(lines);
        escape("Line ");
    }
    // As write_section, with the script checked by F10 first.
    void write_script(const std::string& key, const std::vector<std::string>& lines, const std::string& compiled) {
        step({key}, "Line 1  Col 1");
        type_lines(lines);
        step({"F10"}, compiled);
        escape("Line ");
    }

    // Runs the action and waits until it has written the file anew and its
    // size stays put.
    template <class Action>
    bool writes_anew(const std::filesystem::path& p, Action action) {
        std::error_code ec;
        const auto before = std::filesystem::last_write_time(p, ec);
        action();
        for (int i = 0; i < 100; ++i) {
            const auto now = std::filesystem::last_write_time(p, ec);
            if (!ec && now != before) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return wait_for_file(p);
    }

    // Master > Directory to OUT, then Master > drive A:; the Master box stays
    // open.
    void build_both() {
        bool built = writes_anew(out() / "SHOP.DAT", [&] {
            step({"m", "d"}, "Directory:");
            t().type("OUT");
            step_gone({"Enter"}, "Directory:");
        });
        if (!built || !t().wait_gone("Please wait")) fail_step("the directory build did not end\n" + t().screen_text());
        if (!writes_anew(stick() / "SHOP.DAT", [&] { t().keys({"Down", "Enter"}); }) || !t().wait_gone("Please wait"))
            fail_step("the build on drive A: did not end\n" + t().screen_text());
        EXPECT_EQ(read_file(stick() / "SHOP.EXE"), file("ZUVO.PRG"));
        EXPECT_EQ(read_file(out() / "SHOP.EXE"), file("ZUVO.PRG"));
    }

    // The customer's program with the clock at 14 March 2026 and the printer
    // writing to a file.
    std::map<std::string, std::string> customer_env(const std::filesystem::path& printed) {
        std::map<std::string, std::string> env = {{"ZUVO_PRINTER", "|/bin/sh -c cat>" + printed.string()}};
        if (kFakedClock) env.insert({{"LD_PRELOAD", faketime_library()}, {"FAKETIME", "@2026-03-14 12:00:00"}});
        return env;
    }

    // Select, the category at its place in the list, its item screen. The
    // box keeps the category chosen last: PgUp goes to the first.
    void open_category(int place) {
        step({"s"}, "│Books");
        t().keys({"PPage"});
        for (int i = 0; i < place; ++i) t().keys({"Down"});
        step({"Enter"}, kTotalsLabel);
    }
    // Quantities typed on the rows from the first, Enter on the last.
    void order(int place, const std::vector<std::string>& quantities, const std::string& subtotal) {
        open_category(place);
        for (std::size_t i = 0; i < quantities.size(); ++i) {
            if (i > 0) t().keys({"Down"});
            t().type(quantities[i]);
        }
        step({"Enter"}, subtotal);
        close_category();
    }

    // Invoice > Prepare: the fields typed into the customer form (none: as
    // the earlier run left it), the shipping method and the payment at their
    // places, the number.
    void prepare_invoice(const std::vector<std::string>& fields, int shipping, int payment,
                         const std::string& number) {
        step({"i", "p", "c"}, "Press <cr> to cycle through fields.");
        for (const std::string& field : fields) {
            if (!field.empty()) t().type(field);
            t().keys({"Enter"});
        }
        t().keys({"Escape"});
        if (!t().wait_for("Select how to ship merchandise.")) fail_step("no Shipping box\n" + t().screen_text());
        for (int i = 0; i < shipping; ++i) t().keys({"Down"});
        step({"Enter"}, "VISA");
        for (int i = 0; i < payment; ++i) t().keys({"Down"});
        step({"Enter"}, "Card or check number");
        t().type(number);
        t().keys({"Enter"});
        if (!t().wait_gone("Card or check number")) fail_step("the number window stays\n" + t().screen_text());
    }

    // View, then Output > File and Output > Printer: both the invoice.
    void output_invoice(const std::filesystem::path& printed, const std::string& invoice) {
        step({"v"}, "Ship to :");
        EXPECT_NE(t().screen_text().find("Date : " + invoice_date()), std::string::npos) << t().screen_text();
        escape("Ship to :");
        const auto file = out() / "INVOICE.TXT";
        step({"o"}, "Printer");
        ASSERT_TRUE(writes_anew(file, [&] { t().keys({"f"}); })) << t().screen_text();
        EXPECT_EQ(read_file(file), crlf(invoice));
        ASSERT_TRUE(writes_anew(printed, [&] { t().keys({"p"}); })) << t().screen_text();
        EXPECT_EQ(read_file(printed), crlf(invoice));
    }
};

TEST_F(SystemRoad, FromTheSellersKitToTheCustomersInvoiceAndBack) {
    ASSERT_TRUE(!kFakedClock || !faketime_library().empty()) << "faketime is not installed";

    // The seller writes every section, three categories of products and
    // the two scripts, and builds to OUT and to drive A:.
    start({{"ZUVO_DRIVE_A", stick().string()}});
    create_catalog("SHOP");
    set_categories({"Toys", "Books", "Tools"});
    write_section("t", {"The Kite Shop", "Kites, toys and tools"});
    write_section("n", {"Spring sale:", "new kites every week."});
    const std::vector<std::pair<std::string, std::vector<std::string>>> products = {
        {"Toys", {">Kite $12.50 A red kite", ">Yo-yo $2.25 Wooden"}},
        {"Books", {">Atlas $30 World maps", ">Field guide $8.75 Birds"}},
        {"Tools", {">Hammer $15 Steel", ">Saw $9.40 Fine teeth"}}};
    for (std::size_t i = 0; i < products.size(); ++i) {
        open_product_entry(static_cast<int>(i), products[i].first);
        type_lines(products[i].second);
        escape("F10:Accept");
        escape("│Books│");
    }
    escape("Revise\\Organize");
    step({"i"}, "│Letter Head");
    write_section("l", {"The Kite Shop", "1 Main St.", "Fresno, CA"});
    write_section("f", {"Thank you for your order.", "Call 555-0100."});
    write_script("t", kTax, "Compile successful--no errors");
    write_script("s", kShipping, "Compile successful--no errors.");
    write_section("p", {"VISA", "Check"});
    escape("│Letter Head");
    build_both();
    quit_from(1);

    // The customer: credits, News, orders in two categories, Quit.
    const auto printed = dir.path() / "printed.txt";
    start_past_credits(customer_env(printed));
    EXPECT_NE(line(4).find("The Kite Shop"), std::string::npos) << t().screen_text();
    step({"n"}, "Spring sale:");
    EXPECT_NE(t().screen_text().find("new kites every week."), std::string::npos) << t().screen_text();
    escape("Spring sale:");
    // Select lists the categories in name order.
    order(2, {"2", "3"}, "$31.75");
    order(0, {"1", "2"}, "$47.50");
    ASSERT_TRUE(t().wait_for("$79.25")) << t().screen_text();
    quit_catalog();

    // Back again: the order and its subtotal are there; the customer data,
    // AIR and a check; the invoice viewed, written and printed.
    start_past_credits(customer_env(printed));
    ASSERT_TRUE(t().wait_for("$79.25")) << t().screen_text();
    open_category(0);
    ASSERT_TRUE(t().wait_for("   2 Field guide")) << t().screen_text();
    // The quantity field stands on the highlighted row.
    EXPECT_NE(line(1).find("│1    Atlas"), std::string::npos) << t().screen_text();
    EXPECT_NE(line(2).find("   2 Field guide"), std::string::npos) << t().screen_text();
    close_category();
    open_category(2);
    ASSERT_TRUE(t().wait_for("   3 Yo-yo")) << t().screen_text();
    EXPECT_NE(t().screen_text().find("$31.75"), std::string::npos) << t().screen_text();
    close_category();
    prepare_invoice({"Ann Lee", "Lee Kites", "", "1 Oak Rd", "Fresno", "ca", "93650", "555-1234"}, 1, 1, "1042");
    output_invoice(printed, first_invoice());
    quit_catalog();

    // The seller: Kite at $14 and the Field guide, the last of Books,
    // deleted in Revise\Organize; the catalog built again to both places.
    start({{"ZUVO_DRIVE_A", stick().string()}});
    step({"f", "p"}, "│SHOP");
    step({"Enter"}, "Active File : SHOP");
    escape("cLose");
    step({"c", "r"}, "│Books");
    step({"Enter"}, "F2:Sort  F3:Unsort  <cr>:Edit  Esc:Exit");
    step({"Enter"}, "Line 1  Col 1");
    t().keys({"C-y"});
    t().type(">Kite $14 A red kite");
    escape("Line 1");
    ASSERT_TRUE(t().wait_for("$14.00")) << t().screen_text();
    escape("F2:Sort");
    step({"Down", "Enter"}, "F2:Sort  F3:Unsort  <cr>:Edit  Esc:Exit");
    step({"Down", "DC"}, "$8.75 del");
    escape("F2:Sort");
    step({"Enter"}, "F2:Sort  F3:Unsort  <cr>:Edit  Esc:Exit");
    EXPECT_EQ(t().screen_text().find("Field guide"), std::string::npos) << t().screen_text();
    escape("F2:Sort");
    escape("│Books│");
    escape("Revise\\Organize");
    build_both();
    quit_from(1);

    // The customer's next start: the Field guide's order is gone, the Kite
    // is repriced, and the invoice follows; GROUND and a card this time.
    start_past_credits(customer_env(printed));
    ASSERT_TRUE(t().wait_for("$64.75")) << t().screen_text();
    open_category(0);
    ASSERT_TRUE(t().wait_for("Atlas")) << t().screen_text();
    EXPECT_EQ(t().screen_text().find("Field guide"), std::string::npos) << t().screen_text();
    close_category();
    open_category(2);
    ASSERT_TRUE(t().wait_for("$28.00")) << t().screen_text();
    EXPECT_NE(t().screen_text().find("$14.00"), std::string::npos) << t().screen_text();
    close_category();
    prepare_invoice({}, 0, 0, "4111 1111 1111 1111");
    output_invoice(printed, second_invoice());
    quit_catalog();

    // Drive A: holds the new catalog too.
    start_program("./SHOP.EXE", stick());
    ASSERT_TRUE(t().wait_for(kCatalogCredits)) << t().screen_text();
    t().keys({"F5"});
    ASSERT_TRUE(t().wait_gone(kCatalogCredits)) << t().screen_text();
    open_category(2);
    ASSERT_TRUE(t().wait_for("$14.00")) << t().screen_text();
    close_category();
    quit_catalog();
}

// The customer orders three books; the seller adds a product, deletes the
// middle one and sorts the category by name, which gives every product
// another number, and builds again. The customer's next start finds each
// quantity on its own product, at its number now, and the deleted one gone.
TEST_F(SystemRoad, AnOrderFollowsItsProductsThroughARebuild) {
    start({{"ZUVO_DRIVE_A", stick().string()}});
    create_catalog("SHOP");
    set_categories({"Books"});
    write_section("t", {"The Kite Shop"});
    write_section("n", {"Spring sale"});
    open_product_entry(0, "Books");
    type_lines({">Learning C $25 A primer", ">Atlas of the World $30 Maps", ">Hammer $15 Steel"});
    escape("F10:Accept");
    escape("│Books│");
    escape("Revise\\Organize");
    step({"i"}, "│Letter Head");
    write_section("l", {"The Kite Shop"});
    write_script("t", kTax, "Compile successful--no errors");
    write_script("s", kShipping, "Compile successful--no errors.");
    write_section("p", {"VISA"});
    escape("│Letter Head");
    build_both();
    quit_from(1);

    start_past_credits();
    order(0, {"12", "1", "2"}, "$360.00");
    ASSERT_TRUE(t().wait_for("$360.00")) << t().screen_text();
    quit_catalog();

    // The rows of Revise\Organize: from screen row 3, the line from column 11.
    auto rows_show = [&](const std::vector<std::string>& lines) {
        return t().wait_until(
            [&](const Picture& p) {
                for (std::size_t r = 0; r < lines.size(); ++r)
                    if (columns(p.row(3 + static_cast<int>(r)), 11, 18) != lines[r]) return false;
                return true;
            },
            std::chrono::seconds(5), false, "the rows in their new order");
    };
    start({{"ZUVO_DRIVE_A", stick().string()}});
    step({"f", "p"}, "│SHOP");
    step({"Enter"}, "Active File : SHOP");
    escape("cLose");
    t().keys({"c"});
    open_product_entry(0, "Books");
    type_lines({">Chalk $3 White"});
    escape("F10:Accept");
    escape("│Books│");
    escape("Revise\\Organize");
    step({"c", "r"}, "│Books");
    step({"Enter"}, "F2:Sort  F3:Unsort  <cr>:Edit  Esc:Exit");
    step({"Down", "DC"}, "$30.00 del");
    t().keys({"F2"});
    ASSERT_TRUE(rows_show({"Atlas of the World", "Chalk             ", "Hammer            "})) << t().screen_text();
    escape("F2:Sort");
    step({"Enter"}, "F2:Sort  F3:Unsort  <cr>:Edit  Esc:Exit");
    ASSERT_TRUE(rows_show({"Chalk             ", "Hammer            ", "Learning C        "})) << t().screen_text();
    escape("F2:Sort");
    escape("│Books│");
    escape("Revise\\Organize");
    build_both();
    quit_from(1);

    // Chalk is item 0 now, Hammer 1 and Learning C 2: by their numbers the
    // quantities would have been 12 Chalk, 1 Hammer and 2 Learning C.
    start_past_credits();
    ASSERT_TRUE(t().wait_for("$330.00")) << t().screen_text();
    open_category(0);
    ASSERT_TRUE(t().wait_for("  12 Learning C")) << t().screen_text();
    EXPECT_NE(line(1).find("│     Chalk"), std::string::npos) << t().screen_text();
    EXPECT_NE(line(2).find("   2 Hammer"), std::string::npos) << t().screen_text();
    EXPECT_NE(line(2).find("$30.00"), std::string::npos) << t().screen_text();
    EXPECT_NE(line(3).find("  12 Learning C"), std::string::npos) << t().screen_text();
    EXPECT_NE(line(3).find("$300.00"), std::string::npos) << t().screen_text();
    EXPECT_NE(t().screen_text().find("$330.00"), std::string::npos) << t().screen_text();
    EXPECT_EQ(t().screen_text().find("Atlas"), std::string::npos) << t().screen_text();
    close_category();
    quit_catalog();
}

}  // namespace
}  // namespace zuvo_test
