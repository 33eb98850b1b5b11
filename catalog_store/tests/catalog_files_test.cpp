// Whole catalog files and their sections.
#include <fstream>

#include "catalog_store/tests/store_fixture.h"
#include "runtime/database.h"
#include "runtime/error.h"

namespace cs::test {
namespace {

using namespace rt::db;

class CatalogFiles : public StoreTest {
protected:
    // What a catalog file holds, read with the database itself.
    struct Content {
        std::vector<std::string> chains;
        long system_records = 0;
        long system_keys = -1;
    };
    Content content_of(const std::string& name) {
        Content c;
        Selector s = Selector::quantity;
        open_database(s, path(name + ".DBA"));
        c.chains = chain_names(s);
        for (auto r = first_record(s, "SYSTEM"); r; r = next_record(s, "SYSTEM", *r)) ++c.system_records;
        c.system_keys = key_count(open_index(s, "SYSTEM"));
        close_database(s);
        return c;
    }
};

TEST_F(CatalogFiles, CreateOpenAndCloseShowTheNameInTheBanner) {
    ASSERT_TRUE(create_catalog_db("shop"));
    EXPECT_EQ(banner, "shop");
    EXPECT_EQ(active_catalog_name(), "shop");
    EXPECT_EQ(list_catalog_files(), "SHOP\n");
    close_catalog_db();
    EXPECT_EQ(banner, "        ");
    EXPECT_FALSE(active_catalog_name());
    close_catalog_db();
    EXPECT_EQ(banner, "        ");

    // A new file holds nothing but the empty index "SYSTEM".
    Content c = content_of("SHOP");
    EXPECT_TRUE(c.chains.empty());
    EXPECT_EQ(c.system_keys, 0);

    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(banner, "SHOP");
    ASSERT_TRUE(create_catalog_db("HOME"));  // the first is closed
    EXPECT_EQ(active_catalog_name(), "HOME");
    EXPECT_EQ(list_catalog_files(), "HOME\nSHOP\n");
    EXPECT_TRUE(reported().empty());
}

TEST_F(CatalogFiles, CreateOfAnExistingFileReports3021AndLeavesNoCatalogOpen) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    ASSERT_TRUE(set_catalog_setting("Title", "Kept"));
    EXPECT_FALSE(create_catalog_db("shop"));
    EXPECT_EQ(reported(), std::vector<int>{kErrFileExists});
    EXPECT_FALSE(active_catalog_name());
    EXPECT_EQ(banner, "        ");
    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(get_catalog_setting("Title"), "Kept");
}

TEST_F(CatalogFiles, TypedNamesAreCheckedBeforeAnythingIsTouched) {
    struct Case {
        std::string name;
        std::optional<int> error;
    };
    const std::vector<Case> cases = {
        {"ABCDEFGH", std::nullopt},    {"my-cat_1", std::nullopt},     {"ABCDEFGHI", kErrNameTooLong},
        {"", kErrBadCatalogName},      {"A.B", kErrBadCatalogName},    {"A:X", kErrBadCatalogName},
        {"..\\X", kErrBadCatalogName}, {"SUB/X", kErrBadCatalogName},  {"a b", kErrBadCatalogName},
        {"*", kErrBadCatalogName},     {"zuvo", kErrReservedCatalogName}, {"WordStar", kErrReservedCatalogName},
        {"SPRINT", kErrReservedCatalogName}, {"multmate", kErrReservedCatalogName},
        {"$$temp", kErrReservedCatalogName},
    };
    for (const auto& c : cases) EXPECT_EQ(catalog_name_error(c.name), c.error) << c.name;

    ASSERT_TRUE(create_catalog_db("SHOP"));
    for (const auto& c : cases) {
        if (!c.error) continue;
        EXPECT_FALSE(create_catalog_db(c.name)) << c.name;
        EXPECT_FALSE(copy_catalog_db("SHOP", c.name)) << c.name;
        EXPECT_EQ(reported(), (std::vector<int>{*c.error, *c.error})) << c.name;
        EXPECT_EQ(active_catalog_name(), "SHOP") << c.name;  // still open
    }
    EXPECT_EQ(list_catalog_files(), "SHOP\n");
    ASSERT_TRUE(create_catalog_db("ABCDEFGH"));
    EXPECT_TRUE(rt::file_exists("ABCDEFGH.DBA"));
}

TEST_F(CatalogFiles, CopyIsByteForByteAndRefusesItsSourceAndTheOpenCatalog) {
    make_catalog_db("SHOP", {{"Books", {"Atlas", "Bible"}}});
    close_catalog_db();
    ASSERT_TRUE(create_catalog_db("HOME"));
    ASSERT_TRUE(copy_catalog_db("SHOP", "SHOP2"));
    EXPECT_EQ(zuvo_test::read_file(path("SHOP2.DBA")), zuvo_test::read_file(path("SHOP.DBA")));

    EXPECT_FALSE(copy_catalog_db("SHOP", "shop"));
    EXPECT_FALSE(copy_catalog_db("SHOP", "home"));
    EXPECT_EQ(reported(), (std::vector<int>{kErrCopyOntoItself, kErrCopyOntoItself}));
    EXPECT_FALSE(copy_catalog_db("NONE", "X"));
    EXPECT_EQ(reported(), std::vector<int>{rt::kErrFileNotFound});

    // A copy onto another catalog replaces it.
    ASSERT_TRUE(copy_catalog_db("HOME", "SHOP2"));
    close_catalog_db();
    ASSERT_TRUE(open_catalog_db("SHOP2"));
    EXPECT_FALSE(get_catalog_setting("Categories"));
}

TEST_F(CatalogFiles, DeletingTheOpenCatalogClosesItFirst) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    ASSERT_TRUE(delete_catalog_db("shop"));
    EXPECT_FALSE(active_catalog_name());
    EXPECT_EQ(banner, "        ");
    EXPECT_FALSE(rt::file_exists("SHOP.DBA"));
    EXPECT_FALSE(delete_catalog_db("SHOP"));
    EXPECT_EQ(reported(), std::vector<int>{rt::kErrFileNotFound});
}

TEST_F(CatalogFiles, TheListHoldsCatalogFilesOnly) {
    EXPECT_EQ(list_catalog_files(), "");
    ASSERT_TRUE(create_catalog_db("B"));
    ASSERT_TRUE(create_catalog_db("A"));
    close_catalog_db();
    std::filesystem::create_directory(path("X.DBA"));
    zuvo_test::write_file(path("$$TEMP.DBA"), "scratch");
    zuvo_test::write_file(path("NOTES.TXT"), "text");
    EXPECT_EQ(list_catalog_files(), "A\nB\n");
}

TEST_F(CatalogFiles, AFileThatFailsToOpenHalfWayIsClosedAgain) {
    EXPECT_FALSE(open_catalog_db("NONE"));
    EXPECT_EQ(reported(), std::vector<int>{rt::kErrFileNotFound});

    // A database file of ours without the index "SYSTEM".
    create_database(Selector::system, path("BARE.DBA"));
    close_database(Selector::system);
    EXPECT_FALSE(open_catalog_db("BARE"));
    EXPECT_EQ(reported(), std::vector<int>{kErrNoSuchIndex});
    EXPECT_FALSE(active_catalog_name());
    EXPECT_FALSE(database_open(Selector::system));
    ASSERT_TRUE(create_catalog_db("SHOP"));  // the selector is free again

    set_file_location("in_memory");
    EXPECT_FALSE(open_catalog_db("SHOP"));
    EXPECT_TRUE(reported().empty());
}

void scribble(const std::string& file, long offset, long length) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    for (long i = 0; i < length; ++i) f.put(static_cast<char>(i * 37 + 11));
}

TEST_F(CatalogFiles, ADamagedCatalogGives1317AndRecoverMakesItOpenAgain) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    ASSERT_TRUE(set_catalog_setting("Title", "The Shop"));
    std::vector<rt::TaggedRecord> records;
    for (int i = 0; i < 2000; ++i) records.push_back(product("Item " + std::to_string(i), i, std::string(400, 'x')));
    ASSERT_TRUE(insert_product_records("Books", records));
    close_catalog_db();
    scribble(path("SHOP.DBA"), 4096L * 60, 4096L * 3);

    EXPECT_FALSE(open_catalog_db("SHOP"));
    EXPECT_EQ(reported(), std::vector<int>{rt::db::kErrMarkedInvalid});
    EXPECT_FALSE(active_catalog_name());
    ASSERT_TRUE(recover_catalog_db("SHOP"));
    EXPECT_FALSE(active_catalog_name());
    EXPECT_FALSE(rt::file_exists("$$TEMP.DBA"));
    EXPECT_EQ(list_catalog_files(), "SHOP\n");

    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(get_catalog_setting("Title"), "The Shop");
    auto last = last_record_number("Books");
    ASSERT_TRUE(last);
    EXPECT_GT(*last, 1000);
    EXPECT_LT(*last, 1999);
    EXPECT_TRUE(reported().empty());
}

TEST_F(CatalogFiles, RecoverOfAMissingFileReportsAndLeavesNoScratchFile) {
    EXPECT_FALSE(recover_catalog_db("NONE"));
    EXPECT_EQ(reported(), std::vector<int>{rt::kErrFileNotFound});
    EXPECT_FALSE(rt::file_exists("$$TEMP.DBA"));
}

TEST_F(CatalogFiles, ChainListOpensTheIndexesOfEveryChain) {
    make_catalog_db("SHOP", {{"Music", {"Blues"}}, {"Books", {"Atlas"}}, {"Toys", {}}});
    EXPECT_EQ(list_catalog_chains(), "Books\nMusic\nSYSTEM\n");
    EXPECT_EQ(list_catalog_chains(), "Books\nMusic\nSYSTEM\n");
    close_catalog_db();
    open_database(Selector::quantity, path("SHOP.DBA"));
    EXPECT_EQ(key_count(open_index(Selector::quantity, "SYSTEM-cnt")), 0);
    EXPECT_EQ(key_count(open_index(Selector::quantity, "SYSTEM-idx")), 0);
    close_database(Selector::quantity);
    EXPECT_FALSE(list_catalog_chains());  // no catalog open
}

TEST_F(CatalogFiles, CategoryTreesOfANewCategoryAreMadeEmpty) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    auto trees = open_category_trees("Books");
    ASSERT_TRUE(trees);
    EXPECT_EQ(key_length(trees->cnt), 5);
    EXPECT_EQ(key_length(trees->idx), 48);
    EXPECT_EQ(last_record_number("Books"), -1);
}

// Sections.

TEST_F(CatalogFiles, WithoutAnOpenCatalogSectionsFailSilently) {
    EXPECT_FALSE(get_catalog_setting("Title"));
    EXPECT_FALSE(set_catalog_setting("Title", "x"));
    EXPECT_FALSE(active_catalog_name());
    EXPECT_TRUE(reported().empty());
}

TEST_F(CatalogFiles, EachSectionIsStoredOnceAndReplacedInPlace) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    const std::vector<std::string> keys = {"Title", "Categories", "News",     "Letter Head",
                                           "Footer", "Tax",       "Shipping", "Payment"};
    for (const auto& k : keys) EXPECT_FALSE(get_catalog_setting(k)) << k;
    for (int round = 0; round < 3; ++round)
        for (const auto& k : keys) ASSERT_TRUE(set_catalog_setting(k, k + " " + std::to_string(round)));
    ASSERT_TRUE(set_catalog_setting("Footer", ""));
    ASSERT_TRUE(set_catalog_setting("Categories", "Books\nToys\nGames\n"));
    EXPECT_EQ(get_catalog_setting("Title"), "Title 2");
    EXPECT_EQ(get_catalog_setting("Footer"), "");
    EXPECT_EQ(get_catalog_setting("Categories"), "Books\nToys\nGames\n");
    close_catalog_db();
    Content c = content_of("SHOP");
    EXPECT_EQ(c.system_records, 8);
    EXPECT_EQ(c.system_keys, 8);
}

}  // namespace
}  // namespace cs::test
