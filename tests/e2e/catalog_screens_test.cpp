// The catalog program's credits, text display, customer form and card or
// check number window in a terminal.
#include <string>
#include <vector>

#include "tests/e2e/catalog_session.h"

namespace catalog_screens_test {
namespace {

using zuvo_test::columns;

const std::string kCredits = zuvo_test::kCatalogCredits;

// The news: more lines than the display shows at once.
std::string news_text() {
    std::string t;
    for (int i = 1; i <= 40; ++i) t += "News line " + std::to_string(i) + "\n";
    return t;
}

class CatalogScreens : public zuvo_test::CatalogSession {
protected:
    void SetUp() override {
        CatalogSession::SetUp();
        zuvo_test::CatalogContents contents;
        // A title with bytes that a terminal would take as commands.
        contents.title = "The Kite Shop \x1b[7m\x07\n";
        contents.news = news_text();
        build_catalog(contents);
    }
    // The two rows of the help line.
    std::string help_line() { return line(21) + "\n" + line(22); }
};

TEST_F(CatalogScreens, CreditsTakeTheWholeKeyAndLeaveTheMenuAsItWas) {
    // An arrow and a function key send several bytes; Enter and Esc mean
    // something to the menu. None of them reaches it.
    for (const std::string key : {"Up", "F12", "Enter", "Escape"}) {
        start_catalog();
        EXPECT_EQ(columns(line(22), 43, 25), kCredits);
        EXPECT_NE(t().screen_text().find("Tovanel"), std::string::npos);
        t().keys({key});
        ASSERT_TRUE(t().wait_gone(kCredits)) << key << "\n" << t().screen_text();
        ASSERT_TRUE(t().wait_for("Select colors of the windows and menus.")) << key << "\n" << t().screen_text();
        // The title's control bytes show as their glyphs.
        EXPECT_NE(line(4).find("The Kite Shop \u2190[7m\u2022"), std::string::npos) << line(4);
        // No box opened: the Colors box would show its Window item.
        EXPECT_EQ(t().screen_text().find("Window"), std::string::npos) << key << "\n" << t().screen_text();
        // The menu takes the next key as usual.
        t().keys({"Right"});
        ASSERT_TRUE(t().wait_for("View company newsletter.")) << key << "\n" << t().screen_text();
        quit_catalog();
    }
}

TEST_F(CatalogScreens, NewsInTheTextDisplay) {
    start_past_credits();
    t().keys({"n"});
    ASSERT_TRUE(t().wait_for("Details")) << t().screen_text();
    EXPECT_NE(line(1).find("News line 1 "), std::string::npos);
    EXPECT_NE(help_line().find("Press ESC to return to previous screen."), std::string::npos);
    EXPECT_NE(line(18).find("Use cursor keys to move about text."), std::string::npos);
    step({"F1", "x", "Enter", "PgDn"}, "News line 18");
    EXPECT_NE(line(1).find("News line 18"), std::string::npos) << t().screen_text();
    EXPECT_NE(line(0).find("Details"), std::string::npos);
    escape("Details");
    ASSERT_TRUE(t().wait_for("View company newsletter.")) << t().screen_text();
    EXPECT_NE(line(4).find("The Kite Shop"), std::string::npos);
    quit_catalog();
}

TEST_F(CatalogScreens, CustomerFormCardNumberAndRestart) {
    const std::string card = "4111 1111 1111 1111  12/29";
    start_past_credits();
    step({"i", "p", "c"}, "Press <cr> to cycle through fields.");
    ASSERT_TRUE(t().wait_for("Mail Stop")) << t().screen_text();
    t().type("Ann Lee");
    for (int i = 0; i < 5; ++i) t().keys({"Enter"});
    t().type("DE");
    t().keys({"Escape"});
    ASSERT_TRUE(t().wait_for("Invalid state name.")) << t().screen_text();
    // OK puts the cursor into the ST field again.
    t().keys({"Enter"});
    ASSERT_TRUE(t().wait_gone("Invalid state name.")) << t().screen_text();
    t().keys({"BSpace", "BSpace"});
    t().type(" ca");
    t().keys({"Escape"});
    // Accepted: the form closes and the menu moves on to Shipping.
    ASSERT_TRUE(t().wait_for("Select how to ship merchandise.")) << t().screen_text();
    ASSERT_TRUE(t().wait_gone("Mail Stop")) << t().screen_text();
    EXPECT_NE(t().screen_text().find("UPS"), std::string::npos);
    // A shipping method, then a payment method opens the card window.
    step({"Enter"}, "VISA");
    step({"Enter"}, "Card or check number");
    EXPECT_NE(line(10).find("Expires"), std::string::npos);
    t().type(card);
    step({"Enter"}, "View");
    ASSERT_TRUE(t().wait_gone("Card or check number")) << t().screen_text();
    // The invoice shows the number.
    step({"v"}, "Details");
    step({"PgDn"}, card);
    escape("Details");
    quit_catalog();

    // Only the customer data is kept, and nowhere the number.
    const std::string cfg = out_file("SHOP.CFG");
    EXPECT_NE(cfg.find("start_cust_data(\"s_cust_name\",\"Ann Lee\")\r\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("start_cust_data(\"s_cust_state\",\" ca\")\r\n"), std::string::npos) << cfg;
    for (const std::string& digits : {std::string("4111"), card})
        for (const std::string& where : {cfg, out_file("SHOP.ORD"), errors()})
            EXPECT_EQ(where.find(digits), std::string::npos);

    // The next run: the form's texts are back, the number is not.
    start_past_credits();
    step({"i", "p", "c"}, "Ann Lee");
    // The ST field's three columns, scrolled so the cursor fits behind " ca".
    EXPECT_NE(columns(line(19), 60, 3).find("ca"), std::string::npos) << t().screen_text();
    t().keys({"Escape"});
    ASSERT_TRUE(t().wait_for("Select how to ship merchandise.")) << t().screen_text();
    t().keys({"Escape"});
    ASSERT_TRUE(t().wait_gone("UPS")) << t().screen_text();
    t().keys({"Escape"});
    step({"v"}, "No check or credit card");
    EXPECT_EQ(t().screen_text().find("Details"), std::string::npos);
    t().keys({"Enter"});
    ASSERT_TRUE(t().wait_gone("No check or credit card")) << t().screen_text();
    quit_catalog();
}

// Texts longer than their fields: after Backspace, Left and Home/End the
// cursor stays in view with the text before it.
TEST_F(CatalogScreens, LongTextsStayInViewInTheFormAndTheCardWindow) {
    const std::string name = "Annabel Leontyne Price-Wellington the Third";  // 43 in 30 columns
    start_past_credits();
    step({"i", "p", "c"}, "Press <cr> to cycle through fields.");
    ASSERT_TRUE(t().wait_for("Mail Stop")) << t().screen_text();
    t().type(name);
    // The Name field: columns 46 to 75 of row 7.
    const std::vector<FieldView> form = {
        {{}, name.substr(14) + " ", 75},
        {std::vector<std::string>(18, "BSpace"), name.substr(0, 25) + "     ", 71},
        {std::vector<std::string>(20, "Left"), name.substr(0, 25) + "     ", 51},
        {{"End"}, name.substr(0, 25) + "     ", 71},
    };
    for (const auto& v : form) expect_field_view(v, 7, 46);
    for (int i = 0; i < 5; ++i) t().keys({"Enter"});
    t().type("CA");
    t().keys({"Escape"});
    ASSERT_TRUE(t().wait_for("Select how to ship merchandise.")) << t().screen_text();
    step({"Enter"}, "VISA");
    step({"Enter"}, "Card or check number");
    // The card window: columns 17 to 50 of row 11.
    const std::string card = "4111 1111 1111 1111 1111 1111 1111 1111";  // 39 in 34 columns
    t().type(card);
    const std::vector<FieldView> number = {
        {{}, card.substr(6) + " ", 50},
        {std::vector<std::string>(10, "BSpace"), card.substr(0, 29) + "     ", 46},
        {{"Home"}, card.substr(0, 29) + "     ", 17},
    };
    for (const auto& v : number) expect_field_view(v, 11, 17);
    step({"Enter"}, "View");
    quit_catalog();
}

}  // namespace
}  // namespace catalog_screens_test
