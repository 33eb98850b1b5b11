// Ordering through the catalog program's own menu actions and start-up, on
// a catalog the kit built: Select, the side panel, a restart, and the
// invoice viewed and written.
#include <sys/stat.h>

#include <bit>
#include <cstdint>
#include <random>

#include "catalog_program/menu_actions.h"
#include "catalog_program/screens/error_messages.h"
#include "catalog_program/screens/title_panel.h"
#include "catalog_program/tests/shell_fixture.h"
#include "ordering/invoice.h"
#include "ordering/item_screen.h"
#include "ordering/link.h"
#include "runtime/windows.h"

namespace {

namespace fs = std::filesystem;

// Runs the catalog program in process on a kit-built catalog and drives ordering as a user would,
// through menu actions and key codes. Set-up clears the item screen's state, builds the catalog,
// installs the ordering link and then runs the program's start-up, in that order, so a test body
// begins in a running program. Keys go to whichever object is on top when they are pressed, so a
// list or field has to be opened before anything is typed. Results are read from the screen rows,
// the ordering sums, the invoice text and the files on disk.
class OrderingFlow : public cp::test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ord::reset_item_screen();
        build_catalog();
        start_program();
    }
    // A new run of the program on the files as they are.
    void restart() {
        // Unlike SetUp, this builds no catalog, so what the earlier run left on disk is what the
        // new run reads.
        reset_all();
        ord::reset_item_screen();
        install_hooks();
        rt::set_current_directory(dir.str());
        start_program();
    }
    void TearDown() override {
        ord::reset_item_screen();
        ShellTest::TearDown();
    }
    void start_program() {
        ord::install_ordering_link();
        auto failed = cp::catalog_main();
        // A failed ASSERT returns from this helper only; the calling test goes on, with the
        // failure recorded.
        ASSERT_FALSE(failed) << *failed;
    }
    void press(int code) { cp::route_event(*cp::top_object(), code); }
    void type(const std::string& text) {
        // The cast keeps a character above 0x7F from becoming a negative key code where char is
        // signed.
        for (char c : text) press(static_cast<unsigned char>(c));
    }
    static bool screen_shows(const std::string& text) {
        // Each row is searched by itself, so a text that runs over two rows is not found.
        for (int r = 0; r < rt::kScreenRows; ++r)
            if (rt::screen_row(r).find(text) != std::string::npos) return true;
        return false;
    }
    void fill_customer() {
        // The state is in lower case with a zip behind it on purpose: the invoice test expects
        // "Fresno, CA 93650" from it.
        const std::pair<const char*, const char*> fields[] = {
            {"s_cust_name", "Ann Lee"}, {"s_cust_company", ""},     {"s_cust_mailstop", ""},
            {"s_cust_address", "1 Oak"}, {"s_cust_city", "Fresno"}, {"s_cust_state", "ca 93650"},
            {"s_cust_zip", "93650"},     {"s_cust_phone", "555"},   {"s_cust_fax", ""}};
        for (const auto& [f, t] : fields) cp::set_customer_field(f, t);
    }
    void type_number(const std::string& number) {
        ASSERT_TRUE(cp::list_box_action("Payment", "VISA"));
        type(number);
        press(0x0D);
    }
};

TEST_F(OrderingFlow, SelectOrdersAndTheOrderOutlivesARestart) {
    ASSERT_TRUE(cp::list_box_action("Select", "Books"));
    EXPECT_EQ(cp::top_object(), cp::ObjectKind::product);
    type("2");
    press(0x106);
    type("1");
    // Esc leaves the second field without Enter; its 1 must count all the same, as the row check
    // after the restart shows.
    press(0x1B);
    EXPECT_EQ(cp::top_object(), cp::ObjectKind::pulldn);
    ASSERT_TRUE(cp::list_box_action("Select", "Toys"));
    type("3");
    press(0x1B);
    // Books give $6.25 (checked below) and three of the first toy the other $30.00.
    EXPECT_DOUBLE_EQ(ord::order_subtotal(), 36.25);
    EXPECT_TRUE(screen_shows("$36.25"));

    // A new run of the program rebuilds the subtotals from the order file.
    restart();
    EXPECT_DOUBLE_EQ(ord::order_subtotal(), 36.25);
    EXPECT_TRUE(screen_shows("$36.25"));
    ASSERT_TRUE(cp::list_box_action("Select", "Books"));
    EXPECT_EQ(rt::screen_row(1).substr(1, 4), "2   ");  // the quantity field, open on item 0
    // A field that is not open shows its quantity at the right of its four columns, the open one
    // at the left.
    EXPECT_EQ(rt::screen_row(2).substr(1, 4), "   1");
    EXPECT_EQ(rt::screen_row(18).substr(64, 15), "          $6.25");
}

TEST_F(OrderingFlow, FileWritesTheInvoiceWholeInPlace) {
    ASSERT_TRUE(cp::list_box_action("Select", "Books"));
    type("4");
    press(0x1B);
    fill_customer();
    type_number("4111 1111");
    const fs::path file = fs::path(program_dir) / "INVOICE.TXT";
    const fs::path elsewhere = dir.path() / "elsewhere.txt";
    zuvo_test::write_file(elsewhere, "keep me");
    // The invoice's name is a link to another file: writing must replace the link, not follow it,
    // so "keep me" has to survive.
    fs::create_symlink(elsewhere, file);

    ASSERT_TRUE(cp::menu_action("File"));
    auto text = ord::invoice_text();
    ASSERT_TRUE(text);
    std::string crlf;
    // The text in memory ends its lines with LF, the file with CR LF; the rest must match byte for
    // byte.
    for (char c : *text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(zuvo_test::read_file(file), crlf);
    EXPECT_EQ(zuvo_test::read_file(elsewhere), "keep me");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The file holds the payment number, so only its owner may read or write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(text->find("Fresno, CA 93650"), std::string::npos);
    EXPECT_NE(text->find("Shipping : UPS $4.50"), std::string::npos);
    EXPECT_NE(text->find("Payment using VISA : 4111 1111"), std::string::npos);
    EXPECT_NE(text->find("\t   4 Pear"), std::string::npos);

    // An invoice that cannot be composed writes nothing: the file stays.
    ASSERT_TRUE(cp::list_box_action("Select", "Books"));
    press(0x1B);
    cp::set_customer_field("s_cust_state", "tx");
    // Takes off the errors reported so far, so that the check below sees only what File reports.
    reported();
    EXPECT_FALSE(cp::menu_action("File"));
    EXPECT_EQ(reported(), std::vector<int>{cp::kErrNoShippingCharge});
    EXPECT_EQ(zuvo_test::read_file(file), crlf);
}

TEST_F(OrderingFlow, ViewShowsTheInvoice) {
    fill_customer();
    type_number("77");
    ASSERT_TRUE(cp::menu_action("View"));
    EXPECT_EQ(cp::top_object(), cp::ObjectKind::display);
    EXPECT_TRUE(screen_shows("Ship to :"));
}

// The same order gives the same sums and the same invoice however it was
// typed and after a restart: prices and rates whose charges fall on a half
// cent, quantities typed, replaced, zeroed and cleared in three categories.
class SameOrderSameInvoice : public OrderingFlow {
protected:
    // Calls ShellTest::SetUp and not OrderingFlow's, which would build the default catalog and
    // start the program on it.
    void SetUp() override {
        ShellTest::SetUp();
        ord::reset_item_screen();
        cp::test::CatalogContents contents;
        contents.categories["Art"] = {{"Pen", 0.10}, {"Lamp", 19.99}};
        contents.categories["Books"] = {{"Pear", 10.30}, {"Pen", 0.10}, {"Lamp", 19.99}};
        contents.categories["Toys"] = {{"Kite", 10.30}, {"Ball", 0.10}};
        contents.tax = "SALES: 5% ON PRODUCT IN NY;\nCITY: 7.25% ON PRODUCT IN NY\n";
        contents.shipping = "UPS: $4.50 TO NY;\n";
        build_catalog(contents);
        // Must agree with the contents above: sums() asks for these names, and GeneratedOrders
        // draws item numbers below these counts.
        categories = {{"Art", 2}, {"Books", 3}, {"Toys", 2}};
        start_run();
    }
    void start_run() {
        start_program();
        // Every run gets the same customer and payment number again, so two invoices can differ
        // only through the order.
        fill_customer();
        cp::set_customer_field("s_cust_state", "ny");
        type_number("1234");
        open.reset();
    }

    enum class What { quantity, zero, clear, clear_category, clear_order };
    struct Step {
        std::string category;
        int item = 0;
        What what = What::quantity;
        int qty = 0;
        int leave = 0x0D;  // Enter, Down or Up
    };

    void apply(const Step& step) {
        // An empty optional differs from any name, so the first step of a run opens its list
        // without an Esc.
        if (open != step.category) {
            if (open) press(0x1B);
            ASSERT_TRUE(cp::list_box_action("Select", step.category));
            open = step.category;
        }
        while (ord::list_state()->current < step.item) press(0x106);
        while (ord::list_state()->current > step.item) press(0x105);
        // Each press takes one character away; four presses empty the field at its full width,
        // whatever it held.
        auto clear_field = [&] {
            for (int i = 0; i < 4; ++i) press(0x11B);
        };
        switch (step.what) {
            case What::quantity:
                clear_field();
                type(std::to_string(step.qty));
                press(step.leave);
                break;
            case What::zero:
                clear_field();
                type("0");
                press(step.leave);
                break;
            case What::clear:
                clear_field();
                press(step.leave);
                break;
            case What::clear_category: press(0x141); break;
            case What::clear_order: press(0x13E); break;
        }
    }

    // Subtotals are kept as bits, so a difference in the last place shows even where the printed
    // amounts agree.
    struct Sums {
        std::map<std::string, std::uint64_t> categories;  // the bits of each subtotal
        std::uint64_t order = 0;
        std::string invoice;
    };
    Sums sums() {
        Sums out;
        for (const auto& [category, items] : categories)
            out.categories[category] = std::bit_cast<std::uint64_t>(ord::category_subtotal(category).value_or(0.0));
        out.order = std::bit_cast<std::uint64_t>(ord::order_subtotal());
        out.invoice = ord::invoice_text().value_or("no invoice");
        return out;
    }

    // Runs the steps from an empty order; after each, the sums and the
    // invoice of the run are those of a fresh start on that order file.
    void run_and_restart(const std::vector<Step>& steps) {
        const fs::path order = fs::path(program_dir) / "SHOP.ORD";
        std::vector<Sums> seen;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            apply(steps[k]);
            seen.push_back(sums());
            // The order file is copied while the program runs and the list may still be open, so
            // each step must have reached the file by now.
            fs::copy_file(order, dir.path() / ("order" + std::to_string(k)), fs::copy_options::overwrite_existing);
        }
        EXPECT_TRUE(reported().empty());
        for (std::size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE("after step " + std::to_string(k));
            reset_all();
            fs::copy_file(dir.path() / ("order" + std::to_string(k)), order, fs::copy_options::overwrite_existing);
            restart_run();
            const Sums fresh = sums();
            EXPECT_EQ(fresh.categories, seen[k].categories);
            EXPECT_EQ(fresh.order, seen[k].order);
            EXPECT_EQ(fresh.invoice, seen[k].invoice);
        }
        // The next run starts from an empty order.
        reset_all();
        fs::remove(order);
        restart_run();
    }
    // The caller runs reset_all first, and changes the order file between the two calls.
    void restart_run() {
        rt::remove_all_windows();
        ord::reset_item_screen();
        install_hooks();
        rt::set_current_directory(dir.str());
        start_run();
    }

    std::vector<std::pair<std::string, int>> categories;  // name, items
    std::optional<std::string> open;                      // the category whose list is open
};

TEST_F(SameOrderSameInvoice, OneItemRetyped) {
    // 5 on $10.30, then 1 in its place: 5% of $10.30 is half a cent over
    // $0.51, and the invoice says $0.52 in the run as after a restart.
    run_and_restart({{"Books", 0, What::quantity, 5}, {"Books", 0, What::quantity, 1}});
    ASSERT_TRUE(cp::list_box_action("Select", "Books"));
    type("5");
    press(0x0D);
    // One press is enough here, as the field holds the single digit 5.
    press(0x11B);
    type("1");
    press(0x0D);
    auto text = ord::invoice_text();
    ASSERT_TRUE(text);
    // The amount is set to the right of 15 columns: ten blanks and the five characters of $0.52.
    EXPECT_NE(text->find("SALES 5.00% of subtotal" + std::string(25, ' ') + " " + std::string(10, ' ') + "$0.52"),
              std::string::npos)
        << *text;
}

TEST_F(SameOrderSameInvoice, GeneratedOrders) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Gives 0 to n - 1. The generator's sequence is fixed by the standard, and a plain
        // remainder keeps the orders the same with every library, which a distribution would not.
        auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::vector<Step> steps;
        for (int i = 0; i < 14; ++i) {
            const auto& [category, items] = categories[static_cast<std::size_t>(below(3))];
            Step step{category, below(items)};
            const int kind = below(20);
            // Of 20 kinds, 13 type a quantity, 3 a zero, 2 clear the field, 1 clears the category
            // and 1 the order.
            step.what = kind < 13 ? What::quantity
                        : kind < 16 ? What::zero
                        : kind < 18 ? What::clear
                        : kind < 19 ? What::clear_category
                                    : What::clear_order;
            // An odd kind gives 1 to 12, an even one 1 to 5: kind 7 may type two digits, kind 8
            // may not. The number is drawn even for steps that don't use it, so each step takes
            // five draws.
            step.qty = 1 + below(kind % 2 ? 12 : 5);
            step.leave = std::vector<int>{0x0D, 0x106, 0x105}[static_cast<std::size_t>(below(3))];
            steps.push_back(step);
        }
        run_and_restart(steps);
    }
}

}  // namespace
