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
    std::string shop_path() { return (dir.path() / "SHOP.DBA").string(); }

    // A kit with SHOP open, at the bar with no box open.
    void open_shop() {
        start();
        step({"f"}, "cLose");
        open_catalog(1, "Active File : SHOP");
        escape("cLose");
    }

    // From the bar: Revise\Organize of Tools, its first page shown.
    void open_tools() {
        step({"c", "r"}, "│Tools│");
        step({"Enter"}, "F2:Sort  F3:Unsort");
        if (!t().wait_for("Hammer")) zuvo_test::fail_step("no products\n" + t().screen_text());
    }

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
    // Also while the file is locked, as in the middle of the first kit's
    // commit: the second is refused at once and reads nothing.
    {
        HeldLock lock(shop_path(), HeldLock::Kind::exclusive);
        ASSERT_TRUE(lock.held());
        open_catalog(1, kInUse);
        escape(kInUse);
        escape("│HOME│");
    }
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
// be read is shown: Revise\Organize neither pages, nor edits, nor opens.
TEST_F(KitSharedCatalog, ReviseOrganizeUnderALockShowsNothingItCannotRead) {
    make_catalogs();
    const std::string before = shop();
    open_shop();
    open_tools();
    {
        HeldLock lock(shop_path(), HeldLock::Kind::exclusive);
        ASSERT_TRUE(lock.held());
        // The next page, then Enter on the highlighted product.
        refused({"PgDn", "PgDn"}, kLocked);
        refused({"Enter"}, kLocked);
        escape("F2:Sort");
        escape("│Tools│");
        step({"r"}, "│Tools│");
        refused({"Enter"}, kLocked);
        EXPECT_EQ(t().screen_text().find("F2:Sort"), std::string::npos) << t().screen_text();
    }
    EXPECT_EQ(shop(), before);
}

// Each section's editor under the lock: reported, not opened on a text that
// could not be read; it opens once the lock is gone.
struct SectionCase {
    std::string name;
    std::string box;        // its key on the bar
    std::string box_shows;  // what shows once the box is open
    std::string item;       // the section's key in the box
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class KitSharedCatalogSection : public KitSharedCatalog, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(KitSharedCatalogSection, UnderALockItIsReportedAndNotOpened) {
    const SectionCase& c = GetParam();
    make_catalogs();
    const std::string before = shop();
    open_shop();
    step({c.box}, c.box_shows);
    {
        HeldLock lock(shop_path(), HeldLock::Kind::exclusive);
        ASSERT_TRUE(lock.held());
        refused({c.item}, kLocked);
    }
    EXPECT_EQ(shop(), before);
    step({c.item}, kEditing);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, KitSharedCatalogSection,
    ::testing::Values(SectionCase{"Title", "c", "│Title", "t"}, SectionCase{"Categories", "c", "│Title", "c"},
                      SectionCase{"News", "c", "│Title", "n"}, SectionCase{"LetterHead", "i", "│Letter Head", "l"},
                      SectionCase{"Footer", "i", "│Letter Head", "f"}, SectionCase{"Tax", "i", "│Letter Head", "t"},
                      SectionCase{"Shipping", "i", "│Letter Head", "s"},
                      SectionCase{"Payment", "i", "│Letter Head", "p"}),
    [](const ::testing::TestParamInfo<SectionCase>& p) { return p.param.name; });

// Nor is a catalog copied or built from what could not be read.
TEST_F(KitSharedCatalog, UnderALockACopyAndABuildMakeNothing) {
    make_catalogs();
    open_shop();
    {
        HeldLock lock(shop_path(), HeldLock::Kind::exclusive);
        ASSERT_TRUE(lock.held());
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
}

// A reader lets the editor open; its store waits and is refused, and the
// text stays in the editor until the file is free.
TEST_F(KitSharedCatalog, UnderAReaderAStoreIsRefusedAndTheTextStaysInTheEditor) {
    make_catalogs();
    open_shop();
    step({"c", "t"}, kEditing);
    ASSERT_TRUE(t().wait_for("│My shop")) << t().screen_text();
    {
        HeldLock lock(shop_path(), HeldLock::Kind::shared);
        ASSERT_TRUE(lock.held());
        t().type("Our ");
        step({"Escape"}, kLocked);
        escape(kLocked);
        EXPECT_TRUE(t().wait_for("│Our My shop")) << t().screen_text();
    }
    escape("│Our My shop");
    quit_from(1);

    CatalogFile db(dir.path() / "SHOP.DBA");
    EXPECT_EQ(db.section("Title"), "Our My shop\n");
    for (const char* key : {"News", "Letter Head", "Payment"}) EXPECT_NE(db.section(key), "") << key;
    EXPECT_EQ(db.section("Categories"), "Tools\n");
    EXPECT_EQ(db.section("Tax"), "(none)");
    EXPECT_EQ(db.chain("Tools").size(), 25u);
}

// A product edited in Revise\Organize whose store a lock refuses stays in
// its editor, revised; Esc stores it once the lock is gone.
TEST_F(KitSharedCatalog, AProductEditThatALockRefusedStaysInTheEditor) {
    make_catalogs();
    open_shop();
    open_tools();
    step({"Enter"}, kEditing);
    ASSERT_TRUE(t().wait_for("│>Hammer")) << t().screen_text();
    t().keys({"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    t().type("13.75");
    ASSERT_TRUE(t().wait_for("$13.75")) << t().screen_text();
    {
        HeldLock lock(shop_path(), HeldLock::Kind::exclusive);
        ASSERT_TRUE(lock.held());
        step({"Escape"}, kLocked);
        escape(kLocked);
        EXPECT_TRUE(t().wait_for(kEditing)) << t().screen_text();
        EXPECT_TRUE(t().wait_for("│>Hammer $13.75")) << t().screen_text();
    }
    escape(kEditing);
    ASSERT_TRUE(t().wait_for("F2:Sort  F3:Unsort")) << t().screen_text();
    EXPECT_TRUE(t().wait_for("$13.75")) << t().screen_text();
    escape("F2:Sort");
    quit_from(2);

    CatalogFile db(dir.path() / "SHOP.DBA");
    const auto keys = db.index("Tools-cnt");
    ASSERT_EQ(keys.size(), 25u);
    const auto* hammer = std::get_if<rt::TaggedRecord>(&keys.front().second);
    ASSERT_TRUE(hammer);
    EXPECT_EQ(std::get<rt::FieldText>(hammer->fields.at(0)).value, "Hammer");
    EXPECT_EQ(std::get<rt::FieldReal>(hammer->fields.at(1)).value, 13.75);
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
