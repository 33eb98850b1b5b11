// The kit's catalog and other programs: a second kit in the same folder, an
// SQLite lock of another program on the catalog file, and a program folder
// that cannot be written.
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/kit_screens_session.h"
#include "tests/support/db_lock.h"

namespace kit_screens_test {
namespace {

using zuvo_test::HeldLock;
using zuvo_test::TmuxSession;

const std::string kInUse = "This catalog is open in";
const std::string kLocked = "Sharing violation.";
const std::string kEditing = "Line 1  Col 1";

class KitSharedCatalog : public KitScreens {
protected:
    // SHOP with every section a build needs and the products Hammer, Saw
    // and 23 more in Tools (two pages); HOME with one category.
    void make_catalogs() {
        const auto here = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        cs::set_file_location(cs::kInFile);
        auto item = [](const char* line, double price) {
            return rt::TaggedRecord{{rt::FieldText{"line", line}, rt::FieldReal{"price", price},
                                     rt::FieldText{"desc", "\n"}}};
        };
        bool made = cs::create_catalog_db("SHOP");
        for (const auto& [key, text] :
             std::vector<std::pair<const char*, const char*>>{{"Title", "My shop\n"},
                                                              {"News", "All the news\n"},
                                                              {"Letter Head", "Letter head\n"},
                                                              {"Payment", "Cash\n"},
                                                              {"Categories", "Tools\n"}})
            made = made && cs::set_catalog_setting(key, text);
        std::vector<rt::TaggedRecord> tools = {item("Hammer", 12.5), item("Saw", 4)};
        for (int i = 3; i <= 25; ++i) tools.push_back(item(("Item " + std::to_string(i)).c_str(), i));
        made = made && cs::insert_product_records("Tools", tools);
        cs::close_catalog_db();
        made = made && cs::create_catalog_db("HOME") && cs::set_catalog_setting("Categories", "Garden\n");
        cs::close_catalog_db();
        std::filesystem::current_path(here);
        if (!made) zuvo_test::fail_step("the catalogs could not be made");
    }

    // A second kit in the same folder becomes the one the steps drive; the
    // first waits in `other`.
    void start_second_kit() {
        other = std::move(session);
        start();
    }
    void switch_kit() { std::swap(session, other); }

    // With the File box open: the catalog of the oPen list at that place.
    void open_catalog(int place, const std::string& shows) {
        step({"p"}, "│HOME│");
        for (int i = 0; i < place; ++i) t().keys({"Down"});
        step({"Enter"}, shows);
    }

    // The dialog of a refusal, and no editor behind it.
    void refused(const std::vector<std::string>& keys, const std::string& message) {
        step(keys, message);
        EXPECT_EQ(t().screen_text().find(kEditing), std::string::npos) << t().screen_text();
        escape(message);
    }

    // An edit line given the text and refused with the message; the line
    // is closed again.
    void line_refused(const std::string& text, const std::string& message, const std::string& line) {
        t().type(text);
        step({"Enter"}, message);
        escape(message);
        escape(line);
    }

    std::string shop() { return file("SHOP.DBA"); }

    std::unique_ptr<TmuxSession> other;
};

// Two kits on one folder: the catalog one has open is the other's to read
// only; it is not opened, deleted or copied over, and nothing changes.
TEST_F(KitSharedCatalog, ACatalogIsOpenInOneKitAtATime) {
    make_catalogs();
    const std::string before = shop();
    start();
    step({"f"}, "cLose");
    open_catalog(1, "Active File : SHOP");

    start_second_kit();
    step({"f"}, "cLose");
    open_catalog(1, kInUse);
    EXPECT_EQ(t().screen_text().find("Active File : SHOP"), std::string::npos) << t().screen_text();
    escape(kInUse);
    escape("│HOME│");
    step({"d"}, "│HOME│");
    step({"Down", "Enter"}, kInUse);
    escape(kInUse);
    escape("│HOME│");
    // HOME copied onto SHOP.
    step({"o"}, "│HOME│");
    step({"Enter"}, "Copy to:");
    line_refused("SHOP", kInUse, "Copy to:");
    escape("│HOME│");
    step({"c"}, "File Name");
    line_refused("SHOP", "File already exists.", "File Name");
    EXPECT_EQ(shop(), before);

    // Closed in the first kit, it is the second's, and no longer the first's.
    switch_kit();
    t().keys({"l"});
    ASSERT_TRUE(t().wait_gone("Active File : SHOP")) << t().screen_text();
    switch_kit();
    open_catalog(1, "Active File : SHOP");
    switch_kit();
    open_catalog(1, kInUse);
    escape(kInUse);
    escape("│HOME│");
    // Quit lets it go.
    switch_kit();
    quit_from(1);
    switch_kit();
    open_catalog(1, "Active File : SHOP");
    quit_from(1);
    EXPECT_EQ(shop(), before);
}

// While another program keeps the catalog file locked, nothing that cannot
// be read is shown in an editor, copied or built: each is reported, and the
// stored texts stay as they were.
TEST_F(KitSharedCatalog, WhatAnotherProgramKeepsLockedIsReportedAndNotEdited) {
    make_catalogs();
    start();
    step({"f"}, "cLose");
    open_catalog(1, "Active File : SHOP");
    escape("cLose");
    step({"c", "r"}, "│Tools│");
    step({"Enter"}, "F2:Sort  F3:Unsort");
    ASSERT_TRUE(t().wait_for("Hammer")) << t().screen_text();
    const std::string path = (dir.path() / "SHOP.DBA").string();
    {
        HeldLock lock(path, HeldLock::Kind::exclusive);
        ASSERT_TRUE(lock.held());
        // The next page, then Enter on the highlighted product.
        refused({"PgDn", "PgDn"}, kLocked);
        refused({"Enter"}, kLocked);
        escape("F2:Sort");
        escape("│Tools│");
        // The sections, their list of categories and Revise\Organize.
        for (const char* item : {"t", "c", "n"}) refused({item}, kLocked);
        step({"r"}, "│Tools│");
        refused({"Enter"}, kLocked);
        EXPECT_EQ(t().screen_text().find("F2:Sort"), std::string::npos) << t().screen_text();
        escape("│Tools│");
        escape("│Title");
        step({"i"}, "│Letter Head");
        for (const char* item : {"l", "f", "t", "s", "p"}) refused({item}, kLocked);
        escape("│Letter Head");
        // A copy and a build.
        step({"f", "o"}, "│HOME│");
        step({"Down", "Enter"}, "Copy to:");
        line_refused("COPY", kLocked, "Copy to:");
        escape("│HOME│");
        escape("cLose");
        step({"m", "d"}, "Directory:");
        line_refused("OUT", kLocked, "Directory:");
        escape("drive A:");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "COPY.DBA"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "OUT" / "SHOP.DAT"));

    // A reader lets the editor open; its store waits and is refused, and
    // the text stays in the editor until the file is free.
    step({"c", "t"}, kEditing);
    ASSERT_TRUE(t().wait_for("│My shop")) << t().screen_text();
    {
        HeldLock lock(path, HeldLock::Kind::shared);
        ASSERT_TRUE(lock.held());
        t().type("Our ");
        step({"Escape"}, kLocked);
        escape(kLocked);
        EXPECT_TRUE(t().wait_for("│Our My shop")) << t().screen_text();
    }
    escape(kEditing);
    quit_from(1);

    CatalogFile db(dir.path() / "SHOP.DBA");
    EXPECT_EQ(db.section("Title"), "Our My shop\n");
    for (const char* key : {"News", "Letter Head", "Payment"}) EXPECT_NE(db.section(key), "") << key;
    EXPECT_EQ(db.section("Categories"), "Tools\n");
    EXPECT_EQ(db.section("Tax"), "(none)");
    EXPECT_EQ(db.chain("Tools").size(), 25u);
}

// A folder the user cannot write: Create tells of access (7005), not of a
// missing file. Root passes over permission bits, so there the kit runs as
// nobody.
TEST_F(KitSharedCatalog, CreateInAFolderThatCannotBeWrittenIsAccessDenied) {
    std::string as_user;
    if (geteuid() == 0) {
        if (zuvo_test::run_command("command -v setpriv").empty())
            GTEST_SKIP() << "run as root without setpriv: the kit could not be run as a user the folder refuses";
        as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0555));
    session = std::make_unique<TmuxSession>(as_user + "./ZUVO", dir.str());
    ASSERT_TRUE(t().wait_for(zuvo_test::kReady)) << t().screen_text();
    step({"f", "c"}, "File Name");
    t().type("SHOP");
    step({"Enter"}, "Error No : 7005");
    escape("Error No : 7005");
    escape("File Name");
    quit_from(1);
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "SHOP.DBA"));
}

}  // namespace
}  // namespace kit_screens_test
