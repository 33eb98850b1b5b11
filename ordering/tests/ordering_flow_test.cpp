// Ordering through the catalog program's own menu actions and start-up, on
// a catalog the kit built: Select, the side panel, a restart, and the
// invoice viewed and written.
#include <sys/stat.h>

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

class OrderingFlow : public cp::test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ord::reset_item_screen();
        build_catalog();
        start_program();
    }
    void TearDown() override {
        ord::reset_item_screen();
        ShellTest::TearDown();
    }
    void start_program() {
        ord::install_ordering_link();
        auto failed = cp::catalog_main();
        ASSERT_FALSE(failed) << *failed;
    }
    void press(int code) { cp::route_event(*cp::top_object(), code); }
    void type(const std::string& text) {
        for (char c : text) press(static_cast<unsigned char>(c));
    }
    static bool screen_shows(const std::string& text) {
        for (int r = 0; r < rt::kScreenRows; ++r)
            if (rt::screen_row(r).find(text) != std::string::npos) return true;
        return false;
    }
    void fill_customer() {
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
    press(0x1B);
    EXPECT_EQ(cp::top_object(), cp::ObjectKind::pulldn);
    ASSERT_TRUE(cp::list_box_action("Select", "Toys"));
    type("3");
    press(0x1B);
    EXPECT_DOUBLE_EQ(ord::order_subtotal(), 36.25);
    EXPECT_TRUE(screen_shows("$36.25"));

    // A new run of the program rebuilds the subtotals from the order file.
    reset_all();
    ord::reset_item_screen();
    install_hooks();
    rt::set_current_directory(dir.str());
    start_program();
    EXPECT_DOUBLE_EQ(ord::order_subtotal(), 36.25);
    EXPECT_TRUE(screen_shows("$36.25"));
    ASSERT_TRUE(cp::list_box_action("Select", "Books"));
    EXPECT_EQ(rt::screen_row(1).substr(1, 4), "2   ");  // the quantity field, open on item 0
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
    fs::create_symlink(elsewhere, file);

    ASSERT_TRUE(cp::menu_action("File"));
    auto text = ord::invoice_text();
    ASSERT_TRUE(text);
    std::string crlf;
    for (char c : *text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(zuvo_test::read_file(file), crlf);
    EXPECT_EQ(zuvo_test::read_file(elsewhere), "keep me");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(text->find("Fresno, CA 93650"), std::string::npos);
    EXPECT_NE(text->find("Shipping : UPS $4.50"), std::string::npos);
    EXPECT_NE(text->find("Payment using VISA : 4111 1111"), std::string::npos);
    EXPECT_NE(text->find("\t   4 Pear"), std::string::npos);

    // An invoice that cannot be composed writes nothing: the file stays.
    ASSERT_TRUE(cp::list_box_action("Select", "Books"));
    press(0x1B);
    cp::set_customer_field("s_cust_state", "tx");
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

}  // namespace
