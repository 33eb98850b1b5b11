// The section editors in the kit: Categories, Product Entry with its
// checker errors, the Tax and Shipping compiles.
#include "tests/e2e/kit_screens_session.h"

namespace kit_screens_test {
namespace {

TEST_F(KitScreens, CategoriesFillTheListsAndRefuseBadNames) {
    start();
    create_catalog("SHOP");
    escape("│Create");
    step({"c", "c"}, "Line 1  Col 1");
    // The Categories window opens at column 20, row 5; its text from row 7.
    type_lines({"Tools", "system"});
    step({"Escape"}, "SYSTEM, Tax and Shipping");
    step({"Enter"}, "Line 2  Col 1");
    EXPECT_TRUE(cursor_at(21, 8));
    t().keys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    t().type("Toys");
    type_lines({"", "  Tools"});
    step({"Escape"}, "This category is listed");
    step({"Enter"}, "Line 3  Col 3");
    EXPECT_TRUE(cursor_at(23, 9));
    t().keys({"End"});
    for (int i = 0; i < 7; ++i) t().keys({"BSpace"});
    escape("Line ");
    // Both category lists hold the two categories.
    step({"p"}, "│Tools│");
    EXPECT_TRUE(t().wait_for("│Toys │")) << t().screen_text();
    escape("│Tools│");
    step({"r"}, "│Tools│");
    quit_from(3);

    CatalogFile db(dir.path() / "SHOP.DBA");
    EXPECT_EQ(db.section("Categories"), "Tools\nToys\n");
}

TEST_F(KitScreens, ProductEntryStoresEveryItemWithBothIndexes) {
    start();
    create_catalog("SHOP");
    set_categories({"Tools", "Toys"});
    open_product_entry(0, "Tools");
    type_lines({">Hammer $12.50 A fine hammer", "with a wooden handle.", ">Saw $ 4", ">nail $0.05 per piece"});
    ASSERT_TRUE(t().wait_for("Line 4  Col 22")) << t().screen_text();
    step({"F10"}, "Line 1  Col 1");
    EXPECT_TRUE(t().wait_gone("Hammer")) << t().screen_text();
    EXPECT_NE(line(7).find("│ Tools "), std::string::npos) << line(7);
    // Esc on a valid text stores it and closes the editor.
    t().type(">Awl $3");
    escape("F10:Accept");
    // Esc on an empty text closes without storing.
    step({"Down", "Enter"}, "│ Toys ");
    escape("F10:Accept");
    quit_from(3);

    CatalogFile db(dir.path() / "SHOP.DBA");
    const std::vector<rt::Term> items = {product("Hammer", 12.5, " A fine hammer\nwith a wooden handle.\n"),
                                         product("Saw", 4, "\n"), product("nail", 0.05, " per piece"),
                                         product("Awl", 3, "")};
    auto chain = db.chain("Tools");
    ASSERT_EQ(chain.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(chain[i].second, items[i]) << i;
    const std::vector<std::pair<std::string, rt::Term>> numbers = {
        {"0", items[0]}, {"1", items[1]}, {"2", items[2]}, {"3", items[3]}};
    EXPECT_EQ(db.index("Tools-cnt"), numbers);
    const std::vector<std::pair<std::string, rt::Term>> lines = {
        {"AWL", items[3]}, {"HAMMER", items[0]}, {"NAIL", items[2]}, {"SAW", items[1]}};
    EXPECT_EQ(db.index("Tools-idx"), lines);
    auto chains = db.chains();
    EXPECT_EQ(std::count(chains.begin(), chains.end(), "Toys"), 0);
}

TEST_F(KitScreens, ProductEntryShowsEachCheckerErrorAtItsPlace) {
    struct Case {
        std::vector<std::string> lines;
        std::string message;
        int col, row;  // of the cursor on the screen: the text starts at (1, 8)
    };
    const Case cases[] = {
        {{"Widget $5"}, "'>' must be at the beginning of each line description.", 1, 8},
        {{">Saw $4", ">Widget 5"}, "A price must be shown at the end of this line.", 2, 9},
        {{"", "> " + std::string(40, 'W') + " $5"}, "The short description must be less than 40 characters.", 3, 9},
        {{">Widget $ -5"}, "There is an error in the price.", 11, 8},
        {{">Big $1e300"}, "There is an error in the price.", 7, 8},
    };
    start();
    create_catalog("SHOP");
    set_categories({"Tools"});
    open_product_entry(0, "Tools");
    for (const auto& c : cases) {
        type_lines(c.lines);
        step({"F10"}, c.message);
        EXPECT_TRUE(cursor_at(c.col, c.row)) << c.message;
        // The header goes with the message; Esc does not close on an error:
        // the keys after it still edit the text.
        EXPECT_EQ(line(7).find("│ Tools "), std::string::npos) << line(7);
        t().keys({"Escape", "C-q", "C-r"});
        for (std::size_t i = 0; i <= c.lines.size(); ++i) t().keys({"C-y"});
        ASSERT_TRUE(t().wait_gone(c.message)) << t().screen_text();
        EXPECT_NE(t().screen_text().find("F10:Accept"), std::string::npos) << t().screen_text();
    }
    escape("F10:Accept");
    quit_from(3);

    CatalogFile db(dir.path() / "SHOP.DBA");
    auto chains = db.chains();
    EXPECT_EQ(std::count(chains.begin(), chains.end(), "Tools"), 0);
}

TEST_F(KitScreens, TaxAndShippingCompileOnF10) {
    start();
    create_catalog("SHOP");
    escape("│Create");
    // Invoicing > Tax: the window at (0, 6), its text from row 8.
    step({"i", "t"}, "F10:Find Errors");
    t().type("TAX: 5% ON PRODUCT IN CA");
    step({"F10"}, "Compile successful--no errors");
    EXPECT_TRUE(cursor_at(1, 8));
    EXPECT_EQ(t().screen_text().find("no errors."), std::string::npos);
    t().keys({"C-q", "C-d"});
    ASSERT_TRUE(t().wait_gone("Compile successful")) << t().screen_text();
    t().keys({"BSpace", "BSpace"});
    t().type("CX");
    step({"F10"}, "This is not a valid provence or state abbreviation.");
    EXPECT_TRUE(cursor_at(23, 8));
    // Esc stores the source all the same.
    escape("F10:Find Errors");

    // Invoicing > Shipping: the window at (0, 7), its text from row 9.
    step({"s"}, "F10:Find Errors");
    t().type("UPS: $5 TO CA");
    step({"F10"}, "Compile successful--no errors.");
    EXPECT_TRUE(cursor_at(1, 9));
    t().keys({"Home"});
    t().type("A: $1 TO CA; ");
    step({"F10"}, "Bad text format.");
    EXPECT_TRUE(cursor_at(1, 9));
    escape("F10:Find Errors");
    quit_from(2);

    CatalogFile db(dir.path() / "SHOP.DBA");
    EXPECT_EQ(db.section("Tax"), "TAX: 5% ON PRODUCT IN CX");
    EXPECT_EQ(db.section("Shipping"), "A: $1 TO CA; UPS: $5 TO CA");
}

}  // namespace
}  // namespace kit_screens_test
