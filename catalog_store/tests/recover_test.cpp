// RECOVER on damaged catalogs of every kind: it ends in bounded time, and
// the catalog opens afterwards, whole by its own rules.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "catalog_store/tests/store_fixture.h"
#include "runtime/database.h"
#include "runtime/error.h"

namespace cs::test {
namespace {

// Damages a catalog file in many ways, runs recovery on it, and checks that what comes out opens
// and reads by the catalog's own rules. SetUp builds one intact catalog, closes it and keeps its
// bytes in pristine; the tests that damage the file write altered copies of those bytes over
// SHOP.DBA. The broad damage test recovers in a child process, so that a hang can be killed, and
// then inspects the file from the parent, which works because both share the temporary directory.
// The other tests call recovery directly.
class Recover : public StoreTest {
protected:
    // A catalog of two categories, its sections, and a copy of its bytes.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(create_catalog_db("SHOP"));
        for (const char* key : {"Title", "News", "Letter Head", "Payment", "Footer"})
            ASSERT_TRUE(set_catalog_setting(key, std::string(key) + " text\n" + std::string(300, 'n')));
        ASSERT_TRUE(set_catalog_setting("Categories", "Books\nToys\n"));
        for (const char* category : {"Books", "Toys"}) {
            // Description lengths run from 50 to 946 bytes because i * 7 is reduced modulo 900
            // before 50 is added: i = 128 gives 946, i = 129 wraps to 53.
            std::vector<rt::TaggedRecord> records;
            for (int i = 0; i < 150; ++i)
                records.push_back(product(std::string(category) + " " + std::to_string(i), i,
                                          std::string(static_cast<std::size_t>(50 + i * 7 % 900), 'd')));
            ASSERT_TRUE(insert_product_records(category, records));
        }
        close_catalog_db();
        pristine = zuvo_test::read_file(path("SHOP.DBA"));
        // The tests cut the file at 20000 bytes, so it must be far larger than that for the cut to
        // lose products.
        ASSERT_GT(pristine.size(), 100000u);
    }

    // RECOVER in a child process that a time bound ends; gives whether it
    // ended in time, successful or not.
    bool recover_within(std::chrono::seconds bound) {
        // The alarm's default action kills the child, and in_child turns a death by signal into
        // -1. A crash gives -1 too, so both fail the check below, while a recovery that merely
        // reports failure exits with 1 and passes.
        int code = in_child([&] {
            alarm(static_cast<unsigned>(bound.count()));
            return recover_catalog_db("SHOP") ? 0 : 1;
        });
        return code == 0 || code == 1;
    }

    // The catalog opens and keeps its own rules: the section index names
    // sections that read, and every category is numbered 0..last.
    void expect_whole_catalog(const std::string& what) {
        // A failed ASSERT leaves this helper only; the caller's loop goes on with its next case.
        ASSERT_TRUE(open_catalog_db("SHOP")) << what;
        auto chains = list_catalog_chains();
        ASSERT_TRUE(chains) << what;
        for (const char* category : {"Books", "Toys"}) {
            auto last = last_record_number(category);
            ASSERT_TRUE(last) << what;
            // A negative last number means that no product survived, which damage may cause, so
            // there is no page to check.
            if (*last < 0) continue;
            // Numbers start at 0, so a last number of 149 asks for 150 products.
            auto page = read_product_record_page(category, 0, *last + 1);
            ASSERT_TRUE(page) << what << " " << category;
            EXPECT_EQ(static_cast<int>(page->size()), *last + 1) << what;
        }
        // The result is ignored because the damage may have taken this section; the call only has
        // to return.
        get_catalog_setting("Title");
        close_catalog_db();
        EXPECT_FALSE(rt::file_exists("$$TEMP.DBA")) << what;
        EXPECT_EQ(list_catalog_files(), "SHOP\n") << what;
    }

    std::string pristine;
};

// The same seed gives the same damage, so a seed named in a failure message is enough to repeat
// it. Positions can repeat and a new byte can equal the old one, so count is an upper limit. The
// input must not be empty, as its size is the divisor.
std::string with_bytes_changed(std::string bytes, unsigned seed, int count) {
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Any earlier file is removed first, since CREATE TABLE would fail on one that already has these
// tables. The connection is closed before the bytes are read, and the file itself stays in the
// directory.
std::string foreign_database(const std::string& file) {
    std::filesystem::remove(file);
    sqlite3* conn = nullptr;
    sqlite3_open(file.c_str(), &conn);
    sqlite3_exec(conn,
                 "CREATE TABLE records(ref INTEGER PRIMARY KEY, chain BLOB, data BLOB);"
                 "INSERT INTO records VALUES(1, 'Books', x'00ff');"
                 "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('not a catalog');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(conn);
    return zuvo_test::read_file(file);
}

TEST_F(Recover, EveryDamagedFileEndsInTimeAndOpensAfterwards) {
    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"cut short", pristine.substr(0, 20000)},
        {"cut to its header", pristine.substr(0, 100)},
        {"emptied", ""},
        {"a foreign SQLite file", foreign_database(path("OTHER.DB"))},
        {"a text file", std::string(5000, 'x')},
    };
    for (unsigned seed = 1; seed <= 150; ++seed)
        cases.push_back({"bytes changed, seed " + std::to_string(seed), with_bytes_changed(pristine, seed, 6)});
    for (const Case& c : cases) {
        // This replaces the file that the previous case recovered, so damage does not add up from
        // case to case.
        zuvo_test::write_file(path("SHOP.DBA"), c.bytes);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(recover_within(std::chrono::seconds(20))) << c.what << ": RECOVER did not end";
        // Two bounds apply: a child still running at 20 seconds is killed and ends the test, while
        // one that takes 5 seconds or more is noted as a failure and the loop continues.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
        expect_whole_catalog(c.what);
        // Errors are allowed here, so the list is emptied and its content dropped.
        reported();
    }
}

TEST_F(Recover, ACatalogCutShortKeepsWhatReadsAndItsSectionIndex) {
    zuvo_test::write_file(path("SHOP.DBA"), pristine.substr(0, 20000));
    // The cut file must be refused first, which shows that the later opening is due to recovery.
    EXPECT_FALSE(open_catalog_db("SHOP"));
    ASSERT_TRUE(recover_catalog_db("SHOP"));
    ASSERT_TRUE(open_catalog_db("SHOP"));
    // Whatever the first pages held; the catalog takes new sections.
    EXPECT_TRUE(set_catalog_setting("News", "Again"));
    EXPECT_EQ(get_catalog_setting("News"), "Again");
    // A category numbered again from 0 takes new products after the others.
    auto last = last_record_number("Books");
    ASSERT_TRUE(last);
    auto added = insert_product_record("Books", product("New"));
    ASSERT_TRUE(added);
    // If no Books product survived and last is -1, the new one gets number 0.
    EXPECT_EQ(*added, *last + 1);
}

TEST_F(Recover, ASoundCatalogComesBackWhole) {
    ASSERT_TRUE(recover_catalog_db("SHOP"));
    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(last_record_number("Books"), 149);
    // Products were inserted in the order of i, so position 17 must hold the one named with 17.
    EXPECT_EQ(lines_in_order("Toys").at(17), "Toys 17");
    EXPECT_EQ(get_catalog_setting("Categories"), "Books\nToys\n");
    EXPECT_TRUE(reported().empty());
}

TEST_F(Recover, CatalogNamesAreCheckedByEveryCallThatTakesOne) {
    std::filesystem::create_directory(path("SUB"));
    // A real catalog lies at SUB/X, so refusing that name cannot be put down to a file that does
    // not exist.
    zuvo_test::write_file(path("SUB/X.DBA"), pristine);
    for (const std::string name : {"SUB/X", "SUB\\X", "../SUB/X", "$$TEMP"}) {
        EXPECT_FALSE(open_catalog_db(name)) << name;
        EXPECT_FALSE(delete_catalog_db(name)) << name;
        EXPECT_FALSE(recover_catalog_db(name)) << name;
        EXPECT_FALSE(copy_catalog_db(name, "COPY")) << name;
        // Each of the four refused calls adds to the list, and reading it empties it, so the count
        // starts from zero for the next name.
        EXPECT_EQ(reported().size(), 4u) << name;
    }
    EXPECT_FALSE(active_catalog_name());
    EXPECT_TRUE(zuvo_test::read_file(path("SUB/X.DBA")) == pristine);
    EXPECT_FALSE(rt::file_exists("COPY.DBA"));
}

}  // namespace
}  // namespace cs::test
