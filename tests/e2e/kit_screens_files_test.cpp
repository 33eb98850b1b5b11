// The edit lines of the kit: Create, cOpy and the Directory build, with
// their refusals and the RETRY of a build on a drive that is not ready.
#include <filesystem>

#include "tests/e2e/kit_screens_session.h"

namespace kit_screens_test {
namespace {

class KitScreensFiles : public KitScreens {
protected:
    // The sections a build needs, typed into the open catalog; the bar is
    // left with no box open.
    void write_required_sections() {
        escape("│Create");
        const std::pair<std::vector<std::string>, std::string> sections[] = {
            {{"c", "t"}, "My shop"}, {{"n"}, "All the news"}, {{"Escape", "i", "l"}, "Letter head"}, {{"p"}, "Cash"}};
        for (const auto& [keys, text] : sections) {
            for (const auto& k : keys) {
                if (k == "Escape") escape("│Title");
                else t().keys({k});
            }
            if (!t().wait_for("Line 1  Col 1")) zuvo_test::fail_step("no section editor\n" + t().screen_text());
            t().type(text);
            escape("Line 1");
        }
        escape("│Letter Head");
    }
};

TEST_F(KitScreensFiles, CreateRefusesLongAndExistingNames) {
    start();
    step({"f", "c"}, "File Name");
    t().type("ABCDEFGHI");
    step({"Enter"}, "File name limited to 8");
    escape("File name limited");
    EXPECT_TRUE(t().wait_for("│ABCDEFGHI")) << t().screen_text();
    step({"BSpace", "Enter"}, "Active File : ABCDEFGH");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ABCDEFGH.DBA"));
    EXPECT_FALSE(t().wait_for("File Name", std::chrono::milliseconds(300)));

    step({"c"}, "File Name");
    t().type("abcdefgh");
    step({"Enter"}, "File already exists.");
    escape("File already exists.");
    EXPECT_TRUE(t().wait_for("│abcdefgh")) << t().screen_text();
    escape("File Name");
    quit_from(1);
}

TEST_F(KitScreensFiles, CopyRefusesItsSourceAndTheOpenCatalog) {
    start();
    create_catalog("HOME");
    step({"c"}, "File Name");
    t().type("SHOP");
    step({"Enter"}, "Active File : SHOP");
    // cOpy lists HOME and SHOP; SHOP onto "shop" is its own source.
    step({"o"}, "│SHOP");
    step({"Down", "Enter"}, "Copy to:");
    t().type("shop");
    step({"Enter"}, "File already exists.");
    escape("File already exists.");
    escape("Copy to:");
    // HOME onto the open catalog SHOP.
    step({"Up", "Enter"}, "Copy to:");
    t().type("Shop");
    step({"Enter"}, "File already exists.");
    escape("File already exists.");
    for (int i = 0; i < 4; ++i) t().keys({"BSpace"});
    t().type("home2");
    step({"Enter"}, "│HOME2");
    EXPECT_FALSE(t().wait_for("Copy to:", std::chrono::milliseconds(300)));
    EXPECT_EQ(file("HOME2.DBA"), file("HOME.DBA"));
    quit_from(2);
}

TEST_F(KitScreensFiles, DirectoryBuildCopiesTheCatalogProgram) {
    start();
    create_catalog("SHOP");
    write_required_sections();
    step({"m", "d"}, "Directory:");
    t().type("OUT");
    step_gone({"Enter"}, "Directory:");
    quit_from(1);

    EXPECT_EQ(file("OUT/SHOP.EXE"), file("ZUVO.PRG"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "OUT" / "SHOP.DAT"));
}

// A catalog without its index "SYSTEM" (an older version's, or damaged) is
// a damaged catalog: oPen offers RECOVER, which makes one that opens.
TEST_F(KitScreensFiles, ACatalogWithoutItsIndexIsDamagedAndRecovered) {
    const std::string bare = (dir.path() / "BARE.DBA").string();
    rt::db::create_database(rt::db::Selector::system, bare);
    rt::db::append_record(rt::db::Selector::system, "SYSTEM", rt::SystemRecord{"Title", "The bare shop"});
    rt::db::close_database(rt::db::Selector::system);
    start();
    step({"f", "p"}, "│BARE");
    step({"Enter"}, "Database marked as invalid.");
    EXPECT_TRUE(t().wait_for("RECOVER")) << t().screen_text();
    EXPECT_EQ(t().screen_text().find("B+ tree"), std::string::npos) << t().screen_text();
    t().keys({"Enter"});
    ASSERT_TRUE(t().wait_gone("Database marked as invalid.")) << t().screen_text();
    step({"Enter"}, "Active File : BARE");
    quit_from(1);
    CatalogFile catalog(dir.path() / "BARE.DBA");
    EXPECT_EQ(catalog.index("SYSTEM").size(), 1u);
    EXPECT_EQ(catalog.section("Title"), "The bare shop");
}

// The Directory line shows 12 of the typed characters: whatever the keys,
// the cursor stays in view with the text before it.
TEST_F(KitScreensFiles, ALongDirectoryStaysInViewWhileItIsEdited) {
    start();
    create_catalog("SHOP");
    escape("│Create");
    step({"m", "d"}, "Directory:");
    t().type("/srv/shop/abcdefghijk");
    // The line's 12 columns from column 44 of row 5.
    const std::vector<FieldView> views = {
        {{}, "abcdefghijk ", 55},
        {std::vector<std::string>(12, "BSpace"), "/srv/shop   ", 53},
        {{"Home"}, "/srv/shop   ", 44},
        {{"End"}, "/srv/shop   ", 53},
    };
    for (const auto& v : views) expect_field_view(v, 5, 44);
    t().type("/abcdefghijklmn");
    std::vector<std::string> keys(5, "Left");
    keys.insert(keys.end(), 5, "DC");
    expect_field_view({keys, "p/abcdefghi ", 55}, 5, 44);
    escape("Directory:");
    quit_from(1);
}

TEST_F(KitScreensFiles, RetryOfABuildOnADriveNotReadyKeepsOneLine) {
    const auto stick = dir.path() / "stick";
    start({{"ZUVO_DRIVE_A", stick.string()}});
    create_catalog("SHOP");
    write_required_sections();
    step({"m", "d"}, "Directory:");
    t().type("A:");
    step({"Enter"}, "Drive is not ready.");
    EXPECT_TRUE(t().wait_for("RETRY")) << t().screen_text();
    step_gone({"Enter"}, "Drive is not ready.");
    EXPECT_TRUE(t().wait_for("│A:")) << t().screen_text();
    std::filesystem::create_directory(stick);
    t().keys({"Enter"});
    ASSERT_TRUE(t().wait_gone("Directory:")) << t().screen_text();
    quit_from(1);

    EXPECT_EQ(zuvo_test::read_file(stick / "SHOP.EXE"), file("ZUVO.PRG"));
}

}  // namespace
}  // namespace kit_screens_test
