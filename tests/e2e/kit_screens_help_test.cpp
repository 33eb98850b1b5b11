// The help viewer and the help index in the kit, over the menu, a section
// editor and the Revise\Organize list.
#include "tests/e2e/kit_screens_session.h"

namespace kit_screens_test {
namespace {

const std::string kViewerMessage = "Use cursor keys to move about text.";
const std::string kIndexText = "<cr> to view information.";

TEST_F(KitScreens, HelpViewerAndIndexOverTheMenu) {
    start();
    // F1 on the highlighted item of the File box: its topic.
    step({"f", "F1"}, "Create starts a new catalog.");
    EXPECT_TRUE(t().wait_for(kViewerMessage));
    EXPECT_NE(line(3).find("Help"), std::string::npos) << line(3);
    // The first key takes the message away; the text cannot be changed.
    t().type("x");
    ASSERT_TRUE(t().wait_gone(kViewerMessage)) << t().screen_text();
    EXPECT_TRUE(t().wait_for("Create starts a new catalog."));
    escape("Create starts a new catalog.");
    EXPECT_FALSE(t().cursor_visible());

    // Shift-F1: the index; Enter shows a topic over it, Esc goes back.
    step({"S-F1"}, kIndexText);
    EXPECT_NE(line(4).find("Catalog"), std::string::npos) << line(4);
    step({"Enter"}, "The Catalog menu holds");
    escape("The Catalog menu holds");
    EXPECT_TRUE(t().wait_for(kIndexText));
    escape(kIndexText);
    EXPECT_FALSE(t().cursor_visible());
    // The menu has the keys again.
    step({"Escape", "m"}, "drive A:");
    quit_from(2);
}

TEST_F(KitScreens, HelpOverAnEditorGivesItTheKeysBack) {
    start();
    create_catalog("SHOP");
    escape("│Create");
    step({"c", "t"}, "Line 1  Col 1");
    step({"S-F1"}, kIndexText);
    step({"Enter"}, kViewerMessage);
    escape(kViewerMessage);
    escape(kIndexText);
    EXPECT_TRUE(t().cursor_visible());
    // F1 in the editor is the edit object's own key help, with the
    // section's help file behind it.
    step({"F1"}, "Keys  (F1: TITLE.HLP  Esc: back)");
    step({"F1"}, "Type the catalog's title as your customers");
    escape("Type the catalog's title");
    t().type("My shop");
    escape("Line 1");
    quit_from(2);

    CatalogFile db(dir.path() / "SHOP.DBA");
    EXPECT_EQ(db.section("Title"), "My shop");
}

TEST_F(KitScreens, HelpOverReviseOrganize) {
    catalog_with({">Saw $4"});
    step({"r", "Enter"}, "F2:Sort");
    step({"F1"}, "Revise\\Organize lists the stored products");
    escape("Revise\\Organize lists");
    step({"S-F1"}, kIndexText);
    escape(kIndexText);
    // The list has the keys again.
    step({"DC"}, "$4.00 del");
    escape("F2:Sort");
    quit_from(2);
}

}  // namespace
}  // namespace kit_screens_test
