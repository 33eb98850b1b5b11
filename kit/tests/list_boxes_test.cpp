// The File and Catalog list boxes over real catalog files: what oPen,
// Delete, cLose and a new catalog do to the lists and the banner.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalog_store/catalog_db/catalog_db.h"
#include "kit/catalog_link.h"
#include "kit/commands.h"
#include "kit/list_boxes.h"
#include "kit/startup.h"
#include "kit/tests/kit_fixture.h"
#include "runtime/files.h"
#include "runtime/windows.h"
#include "tests/support/temp_dir.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/windows/wait_window.h"
#include "toolkit/menus/window_layer.h"

namespace kit::test {
namespace {

namespace fs = std::filesystem;

// Drives the list boxes and menu commands against two real catalog files and checks what the
// lists, the banner and the disk show afterwards. SetUp starts the kit in a copy of the program
// folder, writes SHOP and HOME, closes each and reloads the file lists, so a test begins with two
// listed catalogs and none open. Opening a catalog fills the two category lists and the banner;
// closing it, deleting it or creating another must empty the category lists again.
class ListBoxes : public KitInItsFolder {
protected:
    void SetUp() override {
        KitInItsFolder::SetUp();
        ASSERT_EQ(kit_main(), std::nullopt);
        make_catalog("SHOP", "Books\n\n  \t\nMusic\n");
        make_catalog("HOME", "Garden\n");
        // The catalogs were made straight in the store, so the kit has not heard of them until the
        // lists are read again.
        reload_file_lists();
    }
    static void make_catalog(const std::string& name, const std::string& categories) {
        ASSERT_TRUE(cs::create_catalog_db(name));
        ASSERT_TRUE(cs::set_catalog_setting("Categories", categories));
        cs::close_catalog_db();
    }
    // The name field is eight columns wide and padded with blanks: SHOP reads as four letters and
    // four blanks, and a closed catalog as eight blanks.
    static std::string banner_name() { return rt::screen_row(23).substr(54, 8); }
};

// Of the four stored lines, the empty one and the one of blanks and a tab drop out, which leaves
// Books and Music. HOME is listed before SHOP although it was made later.
TEST_F(ListBoxes, OpenLoadsTheCategoriesWithoutBlankLines) {
    EXPECT_EQ(tk::list_box_text(kOpenList), "HOME\nSHOP\n");
    ASSERT_TRUE(list_box_action(kOpenList, "SHOP"));
    EXPECT_EQ(active_catalog_name(), "SHOP");
    EXPECT_EQ(banner_name(), "SHOP    ");
    EXPECT_EQ(tk::list_box_text(kProductEntryList), "Books\nMusic\n");
    EXPECT_EQ(tk::list_box_text(kReviseList), "Books\nMusic\n");
    // Opening a second catalog needs no cLose first; its categories replace the old ones rather
    // than joining them.
    ASSERT_TRUE(list_box_action(kOpenList, "HOME"));
    EXPECT_EQ(banner_name(), "HOME    ");
    EXPECT_EQ(tk::list_box_text(kProductEntryList), "Garden\n");
}

TEST_F(ListBoxes, DeletingTheOpenCatalogClosesItFirst) {
    ASSERT_TRUE(list_box_action(kOpenList, "SHOP"));
    ASSERT_TRUE(list_box_action(kDeleteList, "SHOP"));
    EXPECT_EQ(active_catalog_name(), std::nullopt);
    EXPECT_EQ(banner_name(), std::string(8, ' '));
    EXPECT_EQ(tk::list_box_item_count(kProductEntryList), 0);
    EXPECT_EQ(tk::list_box_item_count(kReviseList), 0);
    EXPECT_FALSE(fs::exists(program.path() / "SHOP.DBA"));
    // The three file lists must agree, or a deleted catalog could still be picked for opening or
    // copying.
    for (const auto& list : {kOpenList, kCopyList, kDeleteList}) EXPECT_EQ(tk::list_box_text(list), "HOME\n");
    EXPECT_EQ(tk::open_error_dialogs(), 0);
}

TEST_F(ListBoxes, DeletingAnotherCatalogKeepsTheOpenOne) {
    ASSERT_TRUE(list_box_action(kOpenList, "SHOP"));
    ASSERT_TRUE(list_box_action(kDeleteList, "HOME"));
    EXPECT_EQ(active_catalog_name(), "SHOP");
    EXPECT_EQ(tk::list_box_text(kProductEntryList), "Books\nMusic\n");
    EXPECT_EQ(tk::list_box_text(kDeleteList), "SHOP\n");
}

TEST_F(ListBoxes, CloseEmptiesTheCategoryLists) {
    ASSERT_TRUE(list_box_action(kOpenList, "SHOP"));
    // Menu items are matched by exact case, so CLOSE is refused and SHOP stays open.
    EXPECT_FALSE(menu_command("CLOSE"));
    EXPECT_EQ(active_catalog_name(), "SHOP");
    ASSERT_TRUE(menu_command("cLose"));
    EXPECT_EQ(active_catalog_name(), std::nullopt);
    EXPECT_EQ(banner_name(), std::string(8, ' '));
    EXPECT_EQ(tk::list_box_item_count(kProductEntryList), 0);
    // Closing with no catalog open counts as success.
    EXPECT_TRUE(menu_command("cLose"));
}

TEST_F(ListBoxes, ANewCatalogIsListedAndTheCategoriesGo) {
    ASSERT_TRUE(list_box_action(kOpenList, "SHOP"));
    ASSERT_TRUE(cs::create_catalog_db("NEW"));
    // The new catalog has no Categories setting, so the entry list that held Books and Music ends
    // up empty while the banner moves on to NEW.
    catalog_created();
    EXPECT_EQ(tk::list_box_text(kOpenList), "HOME\nNEW\nSHOP\n");
    EXPECT_EQ(tk::list_box_item_count(kProductEntryList), 0);
    EXPECT_EQ(banner_name(), "NEW     ");
}

TEST_F(ListBoxes, MissingCategoriesAreReportedForTheCategoryListsOnly) {
    EXPECT_FALSE(report_missing_categories(kOpenList));
    EXPECT_EQ(tk::open_error_dialogs(), 0);
    EXPECT_TRUE(report_missing_categories(kReviseList));
    EXPECT_EQ(tk::open_error_dialogs(), 1);
    EXPECT_EQ(top_object(), ObjectKind::error);
}

TEST_F(ListBoxes, BuildsNeedAnOpenCatalog) {
    for (const char* item : {"drive A:", "drive B:", "Directory"}) {
        EXPECT_FALSE(menu_command(item));
        EXPECT_FALSE(tk::wait_window_open());
    }
    // Each refused build leaves its own dialog open, so the count reaches three.
    EXPECT_EQ(tk::open_error_dialogs(), 3);
    EXPECT_EQ(last_reported_error(), 3030);
}

}  // namespace
}  // namespace kit::test
