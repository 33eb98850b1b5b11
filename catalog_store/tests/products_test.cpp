// Product records: numbering, pages, replacement, deletion with the
// renumbering, sorting and unsorting, and that each change is whole.
#include <chrono>
#include <functional>

#include "catalog_store/tests/store_fixture.h"
#include "runtime/database.h"
#include "runtime/strings.h"
#include "tests/support/db_lock.h"

namespace cs::test {
namespace {

using namespace rt::db;

// Fixture with an open, empty catalogue SHOP. keys_of and chain_of look beneath the store at the
// indexes and the record chain; lines_in_order, used beside them, follows the present numbers. A
// change is right when the three agree.
class Products : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(create_catalog_db("SHOP"));
    }
    void store(const std::string& category, const std::vector<std::string>& lines) {
        for (const auto& l : lines) ASSERT_TRUE(insert_product_record(category, product(l)));
    }
    // The keys of a category's index as the file holds them.
    std::vector<std::string> keys_of(const std::string& index) {
        std::vector<std::string> keys;
        IndexHandle h = open_index(Selector::system, index);
        // The handle carries the place of the walk, so next_key needs nothing more, and equal keys
        // come out one by one.
        for (auto e = first_key(h); e; e = next_key(h)) keys.push_back(e->key);
        close_index(h);
        return keys;
    }
    // The lines of a chain in stored order.
    std::vector<std::string> chain_of(const std::string& category) {
        std::vector<std::string> out;
        // Starts at the chain's first record and asks for the one after the current reference. No
        // index takes part, so the numbering cannot influence the order seen here.
        for (auto r = first_record(Selector::system, category); r; r = next_record(Selector::system, category, *r))
            out.push_back(line_of(fetch_as<rt::TaggedRecord>(Selector::system, *r)));
        return out;
    }
};

TEST_F(Products, RecordsAreNumberedFromZeroInTheOrderStored) {
    EXPECT_EQ(last_record_number("Books"), -1);
    EXPECT_EQ(insert_product_record("Books", product("Atlas", 4.5, "\nA map.\n")), 0);
    auto numbers = insert_product_records("Books", {product("Bible"), product("atlas")});
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(last_record_number("Books"), 2);
    EXPECT_EQ(get_product_record("Books", 0), product("Atlas", 4.5, "\nA map.\n"));
    EXPECT_FALSE(get_product_record("Books", 3));
    // Equal upper-cased lines are two keys, each numbered.
    EXPECT_EQ(keys_of("Books-idx"), (std::vector<std::string>{"ATLAS", "ATLAS", "BIBLE"}));
    EXPECT_EQ(keys_of("Books-cnt"), (std::vector<std::string>{"0", "1", "2"}));
    // After a new start the last number comes from the file.
    close_catalog_db();
    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(last_record_number("Books"), 2);
    EXPECT_EQ(insert_product_record("Books", product("Cookbook")), 3);
}

TEST_F(Products, RecordsThatAreNoProductAndReservedCategoriesAreRefused) {
    // A record without the product fields is refused in silence, while a reserved category name is
    // refused with a report, in capitals or not.
    rt::TaggedRecord order{{rt::FieldInt{"row", 1}, rt::FieldInt{"qty", 2}, rt::FieldReal{"ext", 3.0}}};
    EXPECT_FALSE(insert_product_record("Books", order));
    EXPECT_FALSE(insert_product_record("Books", rt::TaggedRecord{}));
    EXPECT_TRUE(reported().empty());
    for (const char* name : {"SYSTEM", "system", "Tax", "TAX", "Shipping", "shipping"}) {
        EXPECT_FALSE(insert_product_record(name, product("x"))) << name;
        EXPECT_EQ(reported(), std::vector<int>{kErrReservedCategory}) << name;
    }
    EXPECT_EQ(last_record_number("Books"), -1);
    ASSERT_TRUE(set_catalog_setting("Title", "T"));
    EXPECT_FALSE(unsort_category_records("SYSTEM"));  // section records are no products
    close_catalog_db();
    EXPECT_FALSE(insert_product_record("Books", product("x")));
    EXPECT_TRUE(reported().empty());
}

TEST_F(Products, NumbersEndAt32766) {
    // Numbers 0 to 32766 make room for 32767 records. 32768 are one too many, and the whole batch
    // is refused: the last number is still -1, not 32766.
    std::vector<rt::TaggedRecord> many(32768, product("Item"));
    EXPECT_FALSE(insert_product_records("Books", many));
    EXPECT_EQ(reported(), std::vector<int>{kErrTooManyRecords});
    EXPECT_EQ(last_record_number("Books"), -1);
    many.pop_back();
    ASSERT_TRUE(insert_product_records("Books", many));
    EXPECT_EQ(last_record_number("Books"), 32766);
    EXPECT_FALSE(insert_product_record("Books", product("One more")));
    EXPECT_EQ(reported(), std::vector<int>{kErrTooManyRecords});
    EXPECT_EQ(last_record_number("Books"), 32766);
    EXPECT_EQ(keys_of("Books-cnt").size(), 32767u);
}

TEST_F(Products, PagesAreCutAtTheLastNumber) {
    std::vector<rt::TaggedRecord> records;
    for (int i = 0; i < 50; ++i) records.push_back(product("Item " + std::to_string(i)));
    ASSERT_TRUE(insert_product_records("Books", records));
    // 20 are asked from number 40, but the last is 49, so 10 come back. A start one past the last,
    // 50, is an empty page; 51 gives nothing at all.
    auto page = read_product_record_page("Books", 40, 20);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 10u);
    EXPECT_EQ(line_of(page->front()), "Item 40");
    EXPECT_EQ(line_of(page->back()), "Item 49");
    EXPECT_EQ(read_product_record_page("Books", 50, 20), std::vector<rt::TaggedRecord>{});
    EXPECT_FALSE(read_product_record_page("Books", 51, 20));
    EXPECT_FALSE(read_product_record_page("Music", 0, 20));  // indexes not open
}

TEST_F(Products, AReplacedRecordKeepsItsNumberAndPlaceAndItsLineKeyMoves) {
    store("Books", {"Atlas", "Bible", "Cookbook"});
    // The new line takes the old record's place in both the numbers and the chain. In the line
    // index BIBLE must go and ZOOLOGY come, or the index would list a line that no record has.
    ASSERT_TRUE(replace_product_record("Books", 1, product("Zoology", 9.0)));
    EXPECT_EQ(lines_in_order("Books"), (std::vector<std::string>{"Atlas", "Zoology", "Cookbook"}));
    EXPECT_EQ(chain_of("Books"), (std::vector<std::string>{"Atlas", "Zoology", "Cookbook"}));
    EXPECT_EQ(keys_of("Books-idx"), (std::vector<std::string>{"ATLAS", "COOKBOOK", "ZOOLOGY"}));
    EXPECT_FALSE(replace_product_record("Books", 3, product("x")));
    rt::TaggedRecord no_line{{rt::FieldReal{"price", 1.0}}};
    EXPECT_FALSE(replace_product_record("Books", 0, no_line));
    EXPECT_EQ(lines_in_order("Books"), (std::vector<std::string>{"Atlas", "Zoology", "Cookbook"}));
}

TEST_F(Products, DeletingRenumbersTheOthersWithoutAGap) {
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) lines.push_back("Item " + std::to_string(i));
    store("Books", lines);
    // Both numbers are meant as they stood before the call: Item 5 and Item 2 go. Item 6 moves
    // from number 6 to 4, as two before it are gone, and 8 records leave 7 as the last number.
    ASSERT_TRUE(delete_product_records("Books", {5, 2}));
    EXPECT_EQ(last_record_number("Books"), 7);
    EXPECT_EQ(lines_in_order("Books"), (std::vector<std::string>{"Item 0", "Item 1", "Item 3", "Item 4", "Item 6",
                                                                 "Item 7", "Item 8", "Item 9"}));
    EXPECT_EQ(keys_of("Books-cnt").size(), 8u);
    EXPECT_EQ(keys_of("Books-idx").size(), 8u);
    EXPECT_EQ(insert_product_record("Books", product("Item 10")), 8);

    // A number without a record deletes nothing at all.
    EXPECT_FALSE(delete_product_records("Books", {0, 9}));
    EXPECT_EQ(last_record_number("Books"), 8);
    EXPECT_EQ(lines_in_order("Books").front(), "Item 0");

    // The present order is the sorted one after a sort.
    ASSERT_TRUE(replace_product_record("Books", 0, product("Zebra")));
    // Sorted as text, "Item 1" comes first and "Item 10" second, ahead of "Item 3", so deleting
    // number 0 brings "Item 10" to the front.
    ASSERT_TRUE(sort_category_records("Books"));
    ASSERT_TRUE(delete_product_records("Books", {0}));
    EXPECT_EQ(lines_in_order("Books").front(), "Item 10");
    EXPECT_EQ(lines_in_order("Books").back(), "Zebra");

    // Deleting every record leaves neither chain nor numbers.
    ASSERT_TRUE(delete_product_records("Books", {0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(last_record_number("Books"), -1);
    EXPECT_TRUE(chain_of("Books").empty());
    ASSERT_TRUE(delete_product_records("Books", {}));
}

TEST_F(Products, SortNumbersByLineAndUnsortByTheOrderStored) {
    store("Fruit", {"Pear", "apple", "Fig", "APPLE"});
    // Lines are compared without regard to case, so apple and APPLE are equal and keep the order
    // they were stored in. A second sort must change nothing.
    ASSERT_TRUE(sort_category_records("Fruit"));
    EXPECT_EQ(lines_in_order("Fruit"), (std::vector<std::string>{"apple", "APPLE", "Fig", "Pear"}));
    ASSERT_TRUE(sort_category_records("Fruit"));
    EXPECT_EQ(lines_in_order("Fruit"), (std::vector<std::string>{"apple", "APPLE", "Fig", "Pear"}));
    EXPECT_EQ(last_record_number("Fruit"), 3);
    ASSERT_TRUE(unsort_category_records("Fruit"));
    EXPECT_EQ(lines_in_order("Fruit"), (std::vector<std::string>{"Pear", "apple", "Fig", "APPLE"}));

    // A replaced record sorts by its new line and stays in its place.
    ASSERT_TRUE(replace_product_record("Fruit", 0, product("Banana")));
    ASSERT_TRUE(sort_category_records("Fruit"));
    EXPECT_EQ(lines_in_order("Fruit"), (std::vector<std::string>{"apple", "APPLE", "Banana", "Fig"}));
    ASSERT_TRUE(unsort_category_records("Fruit"));
    EXPECT_EQ(lines_in_order("Fruit"), (std::vector<std::string>{"Banana", "apple", "Fig", "APPLE"}));
    EXPECT_EQ(last_record_number("Fruit"), 3);

    // Numbers 10 and 9 sort as text.
    store("Parts", {"9 bolts", "10 nuts"});
    ASSERT_TRUE(sort_category_records("Parts"));
    EXPECT_EQ(lines_in_order("Parts"), (std::vector<std::string>{"10 nuts", "9 bolts"}));

    EXPECT_FALSE(sort_category_records("Music"));  // indexes not open
    EXPECT_FALSE(unsort_category_records("Music"));
}

// A file size limit in a child process: the store fails with a full disk.
int under_file_limit(const std::string& dir, long limit, const std::function<bool()>& change) {
    // Gives 0 if the change succeeded, 1 if it failed and 2 if the catalogue did not open. It is
    // opened before the limit is set, so that a failure belongs to the change; the child keeps the
    // limit away from the test's own process.
    return in_child([&] {
        rt::set_current_directory(dir);
        if (!open_catalog_db("SHOP")) return 2;
        limit_file_size(limit);
        return change() ? 0 : 1;
    });
}

TEST_F(Products, AFailingChangeLeavesTheCategoryAsItWas) {
    std::vector<rt::TaggedRecord> records;
    // Stored from Item 1000 down to Item 701, so that a sort which took effect would show: as text
    // Item 1000 still comes first, but Item 999 last. The long descriptions, 90,000 characters
    // together, go far beyond the 8192 bytes allowed below.
    for (int i = 0; i < 300; ++i) records.push_back(product("Item " + std::to_string(1000 - i), i, std::string(300, 'd')));
    ASSERT_TRUE(insert_product_records("Books", records));
    close_catalog_db();
    const long size = static_cast<long>(zuvo_test::read_file(path("SHOP.DBA")).size());

    // A whole Product Entry text: all of it or nothing.
    std::vector<rt::TaggedRecord> more(2000, product("New", 1.0, std::string(500, 'n')));
    // 2000 descriptions of 500 characters are 1,000,000, far beyond the 64 KiB of growth allowed,
    // so the batch as a whole cannot fit though its first records could.
    EXPECT_EQ(under_file_limit(dir.str(), size + 64 * 1024,
                               [&] { return insert_product_records("Books", more).has_value(); }),
              1);
    // Sorting: the old numbers stay.
    EXPECT_EQ(under_file_limit(dir.str(), 8192, [&] {
                  // last_record_number opens the category's indexes. Without it the sort would
                  // give false for that reason, as for Music above, and the limit would not be
                  // tested.
                  return last_record_number("Books") && sort_category_records("Books");
              }),
              1);
    // Deleting with the renumbering.
    EXPECT_EQ(under_file_limit(dir.str(), 8192, [&] {
                  return last_record_number("Books") && delete_product_records("Books", {0});
              }),
              1);

    ASSERT_TRUE(open_catalog_db("SHOP"));
    // Read back from the file, the failures must have left no trace: a finished delete would have
    // moved Item 999 to the front, and a finished sort to the back.
    EXPECT_EQ(last_record_number("Books"), 299);
    auto lines = lines_in_order("Books");
    ASSERT_EQ(lines.size(), 300u);
    EXPECT_EQ(lines.front(), "Item 1000");
    EXPECT_EQ(lines.back(), "Item 701");
    EXPECT_EQ(keys_of("Books-idx").size(), 300u);
}

TEST_F(Products, AFailedChangeIsReportedAndTheStoreGoesOn) {
    store("Books", {"Atlas", "Bible"});
    close_catalog_db();
    const long size = static_cast<long>(zuvo_test::read_file(path("SHOP.DBA")).size());
    int code = in_child([&] {
        rt::set_current_directory(dir.str());
        if (!open_catalog_db("SHOP") || !last_record_number("Books")) return 2;
        // With the present size as limit the file cannot grow, and 200 descriptions of 1000
        // characters need it to.
        limit_file_size(size);
        std::vector<rt::TaggedRecord> big(200, product("Big", 1.0, std::string(1000, 'b')));
        if (insert_product_records("Books", big)) return 3;
        if (reported().size() != 1) return 4;  // the write error, once
        limit_file_size(-1);
        // The entries were kept right: the next number is 2.
        return insert_product_record("Books", product("Cookbook")) == 2 ? 0 : 5;
    });
    EXPECT_EQ(code, 0);
}

// Under another program's lock a store waits once (about two seconds) and
// is refused, changing nothing; the category stays open as it was, so the
// same store succeeds once the lock is gone.
TEST_F(Products, AStoreRefusedUnderALockWaitsOnceAndSucceedsAfterIt) {
    using zuvo_test::HeldLock;
    store("Books", {"Atlas", "Bible"});
    struct Case {
        std::string what;
        std::function<bool()> store;
    };
    const std::vector<Case> cases = {
        {"replace", [] { return replace_product_record("Books", 1, product("Bibles")); }},
        {"insert", [] { return insert_product_record("Books", product("Cookbook")).has_value(); }},
        {"section", [] { return set_catalog_setting("News", "New"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block releases the lock at its end, before the second try.
            HeldLock lock(path("SHOP.DBA"), HeldLock::Kind::exclusive);
            ASSERT_TRUE(lock.held());
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(c.store());
            // One wait of about two seconds fits in 3.5 seconds; a second wait would take it to
            // about four.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
            EXPECT_EQ(reported(), std::vector<int>{rt::kErrSharingViolation});
        }
        EXPECT_TRUE(c.store());
        EXPECT_TRUE(reported().empty());
    }
    // Had the refused insert left a record behind, Cookbook would be here twice.
    EXPECT_EQ(lines_in_order("Books"), (std::vector<std::string>{"Atlas", "Bibles", "Cookbook"}));
    EXPECT_EQ(get_catalog_setting("News"), "New");
}

// A record of another kind where a product or a section should be: every
// read reports 1303 and fails; nothing ends the program.
TEST_F(Products, ARecordThatIsNoProductIsReportedNotThrown) {
    store("Books", {"Atlas"});
    ASSERT_TRUE(set_catalog_setting("Title", "T"));
    {
        // Written past the store's own checks: one odd record is given the number 1 in Books and
        // the name News in SYSTEM.
        RecordRef odd = append_record(Selector::system, "Books", rt::HelpStr{"not a product"});
        IndexHandle cnt = open_index(Selector::system, "Books-cnt");
        insert_key(cnt, "1", odd);
        IndexHandle sys = open_index(Selector::system, "SYSTEM");
        insert_key(sys, "News", odd);
    }
    close_catalog_db();
    ASSERT_TRUE(open_catalog_db("SHOP"));
    // The number comes from the index key, not from the record, so it counts the odd record too.
    EXPECT_EQ(last_record_number("Books"), 1);
    EXPECT_FALSE(get_product_record("Books", 1));
    EXPECT_FALSE(read_product_record_page("Books", 0, 20));
    EXPECT_FALSE(replace_product_record("Books", 1, product("x")));
    EXPECT_FALSE(get_catalog_setting("News"));
    // One report for each of the four failing calls; the page fails as a whole although its record
    // 0 is good.
    EXPECT_EQ(reported(), (std::vector<int>{kErrNotOurs, kErrNotOurs, kErrNotOurs,
                                            kErrNotOurs}));
    EXPECT_EQ(get_product_record("Books", 0), product("Atlas"));
}

TEST_F(Products, ASectionSaveThatFailsKeepsTheOldText) {
    ASSERT_TRUE(set_catalog_setting("News", "Old news"));
    close_catalog_db();
    int code = under_file_limit(dir.str(), 8192, [&] {
        // The || goes on to the second save only when the first has failed, so the result 1 means
        // that both failed: one replacing a section, one adding a new one.
        return set_catalog_setting("News", std::string(200000, 'n')) || set_catalog_setting("Footer", std::string(200000, 'f'));
    });
    EXPECT_EQ(code, 1);
    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(get_catalog_setting("News"), "Old news");
    EXPECT_FALSE(get_catalog_setting("Footer"));
}

TEST_F(Products, TheLastNumberComesFromTheNumberIndex) {
    store("Books", {"Atlas", "Bible"});
    IndexHandle idx = open_index(Selector::system, "Books-idx");
    // Now there are three line keys for two records. Counting them would make the last number 2;
    // the number index still gives 1, and the next record gets 2 with no gap.
    insert_key(idx, "STRAY", *find_key(idx, "ATLAS"));  // a line key too many
    close_catalog_db();
    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(last_record_number("Books"), 1);
    EXPECT_EQ(insert_product_record("Books", product("Cookbook")), 2);
}

}  // namespace
}  // namespace cs::test
