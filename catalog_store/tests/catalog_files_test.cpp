// Whole catalog files and their sections.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "catalog_store/tests/store_fixture.h"
#include "runtime/database.h"
#include "runtime/error.h"
#include "tests/support/db_lock.h"
#include "tests/support/other_program.h"

namespace cs::test {
namespace {

using namespace rt::db;

// Adds a reader that looks at a closed catalog file directly through the database, so a test can
// compare what the kit reports with what is stored.
class CatalogFiles : public StoreTest {
protected:
    // What a catalog file holds, read with the database itself.
    struct Content {
        std::vector<std::string> chains;
        long system_records = 0;
        // Starts at -1, so an index that was not read differs from an empty one.
        long system_keys = -1;
    };
    // Works on the quantity selector and closes it again. The tests close the catalog before
    // calling this.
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
    // The file name is in upper case, while the banner and the active name keep the case that was
    // typed.
    EXPECT_EQ(list_catalog_files(), "SHOP\n");
    close_catalog_db();
    // Eight blanks, the longest permitted name, stand in the banner when no catalog is open.
    EXPECT_EQ(banner, "        ");
    EXPECT_FALSE(active_catalog_name());
    // Closing with nothing open is allowed and changes nothing.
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
    // The name differs only in case and still finds the existing file. The open catalog is closed
    // before the refusal, unlike with an invalid name, which leaves it open.
    EXPECT_FALSE(create_catalog_db("shop"));
    EXPECT_EQ(reported(), std::vector<int>{kErrFileExists});
    EXPECT_FALSE(active_catalog_name());
    EXPECT_EQ(banner, "        ");
    ASSERT_TRUE(open_catalog_db("SHOP"));
    // The stored title shows that the refused create did not empty the file.
    EXPECT_EQ(get_catalog_setting("Title"), "Kept");
}

TEST_F(CatalogFiles, TypedNamesAreCheckedBeforeAnythingIsTouched) {
    struct Case {
        std::string name;
        // Empty for a name that is accepted.
        std::optional<int> error;
    };
    // Eight characters pass and nine do not. Letters, a digit, a hyphen and an underscore are
    // accepted; dots, colons, separators, blanks and wildcards are not. Reserved names are refused
    // in upper, lower and mixed case.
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
        // One report from the create and one from the copy, both with the code that
        // catalog_name_error gives.
        EXPECT_EQ(reported(), (std::vector<int>{*c.error, *c.error})) << c.name;
        EXPECT_EQ(active_catalog_name(), "SHOP") << c.name;  // still open
    }
    EXPECT_EQ(list_catalog_files(), "SHOP\n");
    // A name of the full length is also tried for real, down to the file it makes.
    ASSERT_TRUE(create_catalog_db("ABCDEFGH"));
    EXPECT_TRUE(rt::file_exists("ABCDEFGH.DBA"));
}

TEST_F(CatalogFiles, CopyIsByteForByteAndRefusesItsSourceAndTheOpenCatalog) {
    make_catalog_db("SHOP", {{"Books", {"Atlas", "Bible"}}});
    close_catalog_db();
    // HOME stays open during the copies, which makes it the open catalog that a copy must not
    // overwrite.
    ASSERT_TRUE(create_catalog_db("HOME"));
    ASSERT_TRUE(copy_catalog_db("SHOP", "SHOP2"));
    EXPECT_EQ(zuvo_test::read_file(path("SHOP2.DBA")), zuvo_test::read_file(path("SHOP.DBA")));

    // Lower case does not get around either refusal: shop is the source itself, home the catalog
    // that is open. Both give the same code.
    EXPECT_FALSE(copy_catalog_db("SHOP", "shop"));
    EXPECT_FALSE(copy_catalog_db("SHOP", "home"));
    EXPECT_EQ(reported(), (std::vector<int>{kErrCopyOntoItself, kErrCopyOntoItself}));
    EXPECT_FALSE(copy_catalog_db("NONE", "X"));
    EXPECT_EQ(reported(), std::vector<int>{rt::kErrFileNotFound});

    // A copy onto another catalog replaces it.
    ASSERT_TRUE(copy_catalog_db("HOME", "SHOP2"));
    close_catalog_db();
    ASSERT_TRUE(open_catalog_db("SHOP2"));
    // HOME has no Categories section, so finding one here would mean that SHOP2 had kept its old
    // content.
    EXPECT_FALSE(get_catalog_setting("Categories"));
}

TEST_F(CatalogFiles, DeletingTheOpenCatalogClosesItFirst) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    // Deleting by a name in another case still recognizes the open catalog and clears the banner.
    ASSERT_TRUE(delete_catalog_db("shop"));
    EXPECT_FALSE(active_catalog_name());
    EXPECT_EQ(banner, "        ");
    EXPECT_FALSE(rt::file_exists("SHOP.DBA"));
    EXPECT_FALSE(delete_catalog_db("SHOP"));
    EXPECT_EQ(reported(), std::vector<int>{rt::kErrFileNotFound});
}

// Damages part of a file in place; opening for both reading and writing keeps the rest and the
// length. The bytes follow a pattern that wraps at 256: 11, 48, 85 and so on, with the eighth
// being 270 - 256 = 14.
void scribble(const std::string& file, long offset, long length) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    for (long i = 0; i < length; ++i) f.put(static_cast<char>(i * 37 + 11));
}

// Another kit, a child process, with the catalog open (or whatever `take`
// takes) until it goes.
class OtherKit {
public:
    explicit OtherKit(const std::string& name) : OtherKit([name] { return open_catalog_db(name); }) {}
    // The child runs take and then stays alive, holding what it took, until this object is
    // destroyed. Tests therefore put it in a block of its own, and the end of the block releases
    // the catalog.
    explicit OtherKit(const std::function<bool()>& take)
        : program_([take] {
              // A raise gives the child a result other than 0, which is how a refusal reaches the
              // parent.
              if (!take()) rt::raise(1);
          }) {
        // A child stopped at a step has no result yet, so that is ruled out before the result is
        // asked for.
        has_it_ = !program_.stopped() && program_.result() == 0;
    }
    bool has_it() const { return has_it_; }

private:
    zuvo_test::OtherProgram program_;
    bool has_it_ = false;
};

// Two kits are needed, so one of them is a child process. First it holds SHOP while this kit tries
// each operation on it, then this kit holds HOME and the child is the one refused.
TEST_F(CatalogFiles, ACatalogAnotherKitHasOpenIsRefusedToItAndLeftAsItIs) {
    make_catalog_db("SHOP", {{"Books", {"Atlas", "Bible"}}});
    close_catalog_db();
    ASSERT_TRUE(create_catalog_db("HOME"));
    close_catalog_db();
    const std::string shop = zuvo_test::read_file(path("SHOP.DBA"));
    {
        OtherKit other("SHOP");
        ASSERT_TRUE(other.has_it());
        EXPECT_FALSE(open_catalog_db("shop"));
        EXPECT_FALSE(active_catalog_name());
        EXPECT_EQ(banner, "        ");
        EXPECT_FALSE(delete_catalog_db("SHOP"));
        EXPECT_FALSE(copy_catalog_db("HOME", "SHOP"));
        EXPECT_FALSE(recover_catalog_db("SHOP"));
        // One report each from open, delete, copy onto it and recover.
        EXPECT_EQ(reported(), std::vector<int>(4, kErrCatalogInUse));
        EXPECT_FALSE(create_catalog_db("SHOP"));
        // Create gives the error of an existing file, not that of a catalog in use.
        EXPECT_EQ(reported(), std::vector<int>{kErrFileExists});
        EXPECT_EQ(zuvo_test::read_file(path("SHOP.DBA")), shop);
        // The refused recover must not leave its scratch file behind.
        EXPECT_FALSE(rt::file_exists("$$TEMP.DBA"));
        // Reading it is no harm.
        ASSERT_TRUE(copy_catalog_db("SHOP", "COPY"));
        EXPECT_EQ(zuvo_test::read_file(path("COPY.DBA")), shop);
        // Nor is this kit's own catalog another kit's to take.
        ASSERT_TRUE(open_catalog_db("HOME"));
    }
    {
        OtherKit other("HOME");
        // HOME was opened in the block above and is still open here, so the child cannot have it.
        EXPECT_FALSE(other.has_it());
    }
    close_catalog_db();
    // The child ended with its block, and with it the hold on SHOP.
    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(lines_in_order("Books"), (std::vector<std::string>{"Atlas", "Bible"}));
    EXPECT_TRUE(reported().empty());
}

// oPen holds the file before it reads a byte: a catalog another kit has
// open is refused at once, neither checked nor marked here, also when it is
// damaged or in the middle of that kit's commit (its lock on the file).
TEST_F(CatalogFiles, AnotherKitsCatalogIsRefusedBeforeAByteOfItIsRead) {
    using zuvo_test::HeldLock;
    struct Case {
        std::string what;
        bool damaged;
        bool locked;
    };
    // Each case would give a different error if the file were read first: the damaged one
    // kErrMarkedInvalid, the locked one kErrSharingViolation after a wait.
    const std::vector<Case> cases = {{"damaged", true, false}, {"in a commit", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have left a damaged SHOP.DBA, so the file is made again.
        std::filesystem::remove(path("SHOP.DBA"));
        make_catalog_db("SHOP", {{"Books", {"Atlas", "Bible"}}});
        close_catalog_db();
        OtherKit other("SHOP");
        ASSERT_TRUE(other.has_it());
        // Overwrites bytes 12288 to 16383 while the other kit has the catalog open, before the
        // snapshot is taken.
        if (c.damaged) scribble(path("SHOP.DBA"), 3 * 4096, 4096);
        const std::string shop = zuvo_test::read_file(path("SHOP.DBA"));
        // Optional, because only one case takes the lock. Declared after other, it is released
        // before the child ends.
        std::optional<HeldLock> lock;
        if (c.locked) {
            lock.emplace(path("SHOP.DBA"), HeldLock::Kind::exclusive);
            ASSERT_TRUE(lock->held());
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(open_catalog_db("SHOP"));
        EXPECT_EQ(reported(), std::vector<int>{kErrCatalogInUse});
        // A wait for the lock would show here as time; the refusal has to come from the hold that
        // is tried first.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(active_catalog_name());
        EXPECT_TRUE(zuvo_test::read_file(path("SHOP.DBA")) == shop) << "the file was written";
    }
}

// A kit whose RECOVER is stopped, in a child process, at its first step
// named `step`, until finish().
class RecoveringKit {
public:
    // Returns once the child has reached the step or ended, and stopped() tells which. Tests check
    // it, since a RECOVER that had already finished would prove nothing.
    RecoveringKit(const std::string& name, std::string_view step)
        : program_(
              [name] {
                  if (!recover_catalog_db(name)) rt::raise(1);
              },
              std::string(step)) {
        stopped_ = program_.stopped();
    }
    bool stopped() const { return stopped_; }
    // Lets it go on; gives whether the RECOVER succeeded.
    bool finish() { return program_.result() == 0; }

private:
    zuvo_test::OtherProgram program_;
    bool stopped_ = false;
};

// Another kit's RECOVER holds the catalog until its clean copy has taken the
// name: an oPen in between, the last step before the rename, is refused
// (not 1317 for the damaged file, and not let in to work on a file about
// to be replaced), and the catalog opens once the RECOVER is done.
TEST_F(CatalogFiles, AnOpenDuringAnotherKitsRecoverIsRefusedUntilItIsDone) {
    // A damaged file could be refused for its damage alone, so a sound one is tried as well.
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        std::filesystem::remove(path("SHOP.DBA"));
        make_catalog_db("SHOP", {{"Books", {"Atlas", "Bible"}}});
        ASSERT_TRUE(set_catalog_setting("News", "Before"));
        close_catalog_db();
        if (damaged) scribble(path("SHOP.DBA"), 3 * 4096, 4096);
        RecoveringKit other("SHOP", "committed");
        ASSERT_TRUE(other.stopped());
        // The result is kept and not asserted, so if the open is let in the test goes on to store
        // something and shows whether it was lost.
        const bool opened = open_catalog_db("SHOP");
        EXPECT_FALSE(opened);
        EXPECT_EQ(reported(), std::vector<int>{kErrCatalogInUse});
        // What a kit let in would have stored.
        if (opened) {
            EXPECT_TRUE(set_catalog_setting("News", "Meanwhile"));
        }
        // Does nothing when the open was refused as expected.
        close_catalog_db();
        ASSERT_TRUE(other.finish());
        ASSERT_TRUE(open_catalog_db("SHOP"));
        // Recovery of a damaged file may lose the section, so its text is compared only for the
        // sound one.
        if (!damaged) {
            EXPECT_EQ(get_catalog_setting("News"), std::string(opened ? "Meanwhile" : "Before"));
        }
        // A store that succeeds shows that the recovered file can be worked on, not just opened.
        EXPECT_TRUE(set_catalog_setting("News", "After"));
        close_catalog_db();
        EXPECT_FALSE(rt::file_exists("$$TEMP.DBA"));
        EXPECT_TRUE(reported().empty());
    }
}

// A brief lock of another program (the sqlite3 shell, a backup) is waited
// for and reported; nothing that could not be read is taken for absent, and
// nothing is made of it.
TEST_F(CatalogFiles, UnderAnotherProgramsLockWhatCannotBeReadIsNotTakenForAbsent) {
    using zuvo_test::HeldLock;
    make_catalog_db("SHOP", {{"Books", {"Atlas", "Bible"}}});
    ASSERT_TRUE(set_catalog_setting("Title", "The Shop"));
    ASSERT_TRUE(last_record_number("Books"));
    // The snapshot is taken with the catalog still open. It is compared after both locks, so a
    // store or repair made by mistake shows as a changed byte.
    const std::string shop = zuvo_test::read_file(path("SHOP.DBA"));
    {
        HeldLock lock(path("SHOP.DBA"), HeldLock::Kind::exclusive);
        ASSERT_TRUE(lock.held());
        // The unread flag is what separates a failed read from a missing section; the value is
        // empty in both.
        EXPECT_TRUE(read_catalog_setting("Title").unread);
        EXPECT_FALSE(read_catalog_setting("Title").value);
        EXPECT_TRUE(read_product_record("Books", 1).unread);
        EXPECT_FALSE(copy_catalog_db("SHOP", "COPY"));
        EXPECT_FALSE(rt::file_exists("COPY.DBA"));
        // Two reads of the title, one of the product and the copy, each reporting once.
        EXPECT_EQ(reported(), std::vector<int>(4, rt::kErrSharingViolation));
    }
    {
        // Readers are let in; a store waits and is refused.
        HeldLock lock(path("SHOP.DBA"), HeldLock::Kind::shared);
        ASSERT_TRUE(lock.held());
        EXPECT_EQ(read_catalog_setting("Title").value, "The Shop");
        // The empty text would have replaced the title, so the comparison with the snapshot below
        // also shows that the store did not happen.
        EXPECT_FALSE(set_catalog_setting("Title", ""));
        EXPECT_EQ(reported(), std::vector<int>{rt::kErrSharingViolation});
    }
    auto absent = read_catalog_setting("News");
    // With the locks gone, a section that was never stored is absent but not unread, the opposite
    // of the flag under the lock.
    EXPECT_FALSE(absent.unread);
    EXPECT_FALSE(absent.value);
    EXPECT_EQ(read_product_record("Books", 1).value, product("Bible", 1.5, "About Bible\n"));
    // Atlas and Bible are numbers 0 and 1. Number 2 lies past the end and counts as absent, not as
    // a failed read.
    EXPECT_FALSE(read_product_record("Books", 2).unread);
    close_catalog_db();
    EXPECT_EQ(zuvo_test::read_file(path("SHOP.DBA")), shop);
    {
        HeldLock lock(path("SHOP.DBA"), HeldLock::Kind::exclusive);
        ASSERT_TRUE(lock.held());
        // The catalog is closed by now, so the refusal comes from the other program's lock and not
        // from a kit that has it open.
        EXPECT_FALSE(recover_catalog_db("SHOP"));
        EXPECT_EQ(reported(), std::vector<int>{rt::kErrSharingViolation});
    }
    EXPECT_EQ(zuvo_test::read_file(path("SHOP.DBA")), shop);
    EXPECT_FALSE(rt::file_exists("$$TEMP.DBA"));
}

TEST_F(CatalogFiles, TheListHoldsCatalogFilesOnly) {
    EXPECT_EQ(list_catalog_files(), "");
    ASSERT_TRUE(create_catalog_db("B"));
    ASSERT_TRUE(create_catalog_db("A"));
    close_catalog_db();
    // A directory with the catalog extension, the scratch file of a recover and a file of another
    // type must all stay out of the list.
    std::filesystem::create_directory(path("X.DBA"));
    zuvo_test::write_file(path("$$TEMP.DBA"), "scratch");
    zuvo_test::write_file(path("NOTES.TXT"), "text");
    EXPECT_EQ(list_catalog_files(), "A\nB\n");
}

TEST_F(CatalogFiles, AFileThatFailsToOpenHalfWayIsClosedAgain) {
    EXPECT_FALSE(open_catalog_db("NONE"));
    EXPECT_EQ(reported(), std::vector<int>{rt::kErrFileNotFound});

    // A database file of ours without the index "SYSTEM" is a damaged
    // catalog (an older version's, or one whose index was lost): RECOVER
    // makes it one that opens, with its sections.
    create_database(Selector::system, path("BARE.DBA"));
    append_record(Selector::system, "SYSTEM", rt::SystemRecord{"Title", "Bare"});
    append_record(Selector::system, "Books", product("Atlas"));
    close_database(Selector::system);
    EXPECT_FALSE(open_catalog_db("BARE"));
    EXPECT_EQ(reported(), std::vector<int>{kErrMarkedInvalid});
    EXPECT_FALSE(active_catalog_name());
    EXPECT_FALSE(database_open(Selector::system));
    ASSERT_TRUE(create_catalog_db("SHOP"));  // the selector is free again
    close_catalog_db();
    ASSERT_TRUE(recover_catalog_db("BARE"));
    ASSERT_TRUE(open_catalog_db("BARE"));
    EXPECT_EQ(get_catalog_setting("Title"), "Bare");
    EXPECT_EQ(lines_in_order("Books"), std::vector<std::string>{"Atlas"});
    EXPECT_TRUE(reported().empty());

    set_file_location("in_memory");
    EXPECT_FALSE(open_catalog_db("SHOP"));
    EXPECT_TRUE(reported().empty());
}

// A kit killed at any step of File > Create leaves no catalog, or one that
// opens with its index "SYSTEM"; and Create of the name works again.
TEST_F(CatalogFiles, CreateKilledAtAnyStepLeavesNoCatalogOrOneThatOpens) {
    std::vector<std::string> steps;
    rt::db::set_step_hook([&](std::string_view step) {
        if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.emplace_back(step);
    });
    ASSERT_TRUE(create_catalog_db("NEWCAT"));
    rt::db::set_step_hook(nullptr);
    close_catalog_db();
    ASSERT_TRUE(delete_catalog_db("NEWCAT"));
    ASSERT_GE(steps.size(), 3u);
    int left = 0;
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        {
            zuvo_test::OtherProgram kit([] { create_catalog_db("NEWCAT"); }, step);
            ASSERT_TRUE(kit.stopped());
            kit.kill();
        }
        if (rt::file_exists("NEWCAT.DBA")) {
            ++left;
            ASSERT_TRUE(open_catalog_db("NEWCAT"));
            EXPECT_EQ(content_of("NEWCAT").system_keys, 0);
            close_catalog_db();
            ASSERT_TRUE(delete_catalog_db("NEWCAT"));
        }
        ASSERT_TRUE(create_catalog_db("NEWCAT"));
        close_catalog_db();
        ASSERT_TRUE(delete_catalog_db("NEWCAT"));
        EXPECT_TRUE(reported().empty());
    }
    EXPECT_GT(left, 0);  // killed once it had its name
}

// A kit killed in a commit can leave a journal that SQLite neither plays
// back nor removes (its header never written): the next oPen removes it,
// and the catalog keeps what was stored.
TEST_F(CatalogFiles, OpenRemovesAJournalThatAKilledKitLeft) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    ASSERT_TRUE(set_catalog_setting("Title", "Kept"));
    close_catalog_db();
    zuvo_test::write_file(path("SHOP.DBA-journal"), std::string(4096, '\0'));
    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_FALSE(std::filesystem::exists(path("SHOP.DBA-journal")));
    EXPECT_EQ(get_catalog_setting("Title"), "Kept");
    ASSERT_TRUE(set_catalog_setting("Title", "Changed"));
    close_catalog_db();
    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(get_catalog_setting("Title"), "Changed");
    EXPECT_TRUE(reported().empty());
}

TEST_F(CatalogFiles, ADamagedCatalogGives1317AndRecoverMakesItOpenAgain) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    ASSERT_TRUE(set_catalog_setting("Title", "The Shop"));
    std::vector<rt::TaggedRecord> records;
    // Each item has 400 characters of text, about 800,000 bytes in all, so the damaged stretch
    // lies inside a file much larger than itself.
    for (int i = 0; i < 2000; ++i) records.push_back(product("Item " + std::to_string(i), i, std::string(400, 'x')));
    ASSERT_TRUE(insert_product_records("Books", records));
    close_catalog_db();
    // Damages 12,288 bytes starting at offset 245,760, far from the beginning of the file.
    scribble(path("SHOP.DBA"), 4096L * 60, 4096L * 3);

    EXPECT_FALSE(open_catalog_db("SHOP"));
    EXPECT_EQ(reported(), std::vector<int>{rt::db::kErrMarkedInvalid});
    EXPECT_FALSE(active_catalog_name());
    ASSERT_TRUE(recover_catalog_db("SHOP"));
    // A recover repairs the file but does not leave it open.
    EXPECT_FALSE(active_catalog_name());
    EXPECT_FALSE(rt::file_exists("$$TEMP.DBA"));
    EXPECT_EQ(list_catalog_files(), "SHOP\n");

    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(get_catalog_setting("Title"), "The Shop");
    auto last = last_record_number("Books");
    ASSERT_TRUE(last);
    // Full recovery would give 1999. The bounds say that some records are lost with the damage but
    // more than half survive, and that the survivors can still be reached by number.
    EXPECT_GT(*last, 1000);
    EXPECT_LT(*last, 1999);
    EXPECT_TRUE(reported().empty());
}

// Another kit's RECOVER holds the scratch copy from its first byte until it
// has taken its catalog's place: this one's is refused meanwhile, and
// neither file changes.
TEST_F(CatalogFiles, TwoRecoversAtOnceDoNotShareTheScratchCopy) {
    make_catalog_db("SHOP", {{"Books", {"Atlas", "Bible"}}});
    close_catalog_db();
    const std::string shop = zuvo_test::read_file(path("SHOP.DBA"));
    {
        OtherKit other([] {
            // trap turns a raised error into a value, so take answers true only when both calls
            // went through.
            return !rt::trap([] {
                rt::db::create_database(Selector::quantity, "$$TEMP.DBA", {.hold = true});
                // The record gives the scratch file content, so a recover that emptied or reused
                // it would be seen in the comparison below.
                rt::db::append_record(Selector::quantity, "Other", rt::SystemRecord{"Title", "the other's"});
            });
        });
        ASSERT_TRUE(other.has_it());
        const std::string scratch = zuvo_test::read_file(path("$$TEMP.DBA"));
        EXPECT_FALSE(recover_catalog_db("SHOP"));
        // A different code from that of a catalog in use: SHOP is free, the scratch file is what
        // is held.
        EXPECT_EQ(reported(), std::vector<int>{rt::kErrLockViolation});
        EXPECT_EQ(zuvo_test::read_file(path("SHOP.DBA")), shop);
        EXPECT_EQ(zuvo_test::read_file(path("$$TEMP.DBA")), scratch);
    }
    // At every step of this RECOVER, the scratch copy, once there, is
    // refused to another program; the other's file left under its name is
    // not this one's.
    int checks = 0, refused = 0;
    const std::string scratch = path("$$TEMP.DBA");
    struct stat left {};
    // Notes the inode of the file the other process left behind. The name stays the same when this
    // recover makes its own, so the inode is what tells them apart.
    ASSERT_EQ(::stat(scratch.c_str(), &left), 0);
    rt::db::set_step_hook([&](std::string_view) {
        struct stat now {};
        // Steps before the scratch file exists, or while the old one is still there, are not
        // counted.
        if (::stat(scratch.c_str(), &now) != 0 || now.st_ino == left.st_ino) return;
        ++checks;
        // A separate process opens the file for itself, so its lock attempt competes with the one
        // held here.
        pid_t pid = fork();
        if (pid == 0) {
            int fd = ::open(scratch.c_str(), O_RDONLY);
            // Only a lock refused because another holds it gives 0; a file that does not open or a
            // lock that is granted gives 1.
            _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++refused;
    });
    const bool recovered = recover_catalog_db("SHOP");
    // Removed before the result is asserted, because the hook refers to local variables that are
    // gone once the test returns.
    rt::db::set_step_hook(nullptr);
    ASSERT_TRUE(recovered);
    // Without this, no checks at all would satisfy the comparison below as 0 equal to 0.
    EXPECT_GT(checks, 10);
    EXPECT_EQ(refused, checks);
    EXPECT_FALSE(rt::file_exists("$$TEMP.DBA"));
    ASSERT_TRUE(open_catalog_db("SHOP"));
    EXPECT_EQ(lines_in_order("Books"), (std::vector<std::string>{"Atlas", "Bible"}));
    EXPECT_TRUE(reported().empty());
}

TEST_F(CatalogFiles, RecoverOfAMissingFileReportsAndLeavesNoScratchFile) {
    EXPECT_FALSE(recover_catalog_db("NONE"));
    EXPECT_EQ(reported(), std::vector<int>{rt::kErrFileNotFound});
    // The scratch file must not remain when there was no source to recover.
    EXPECT_FALSE(rt::file_exists("$$TEMP.DBA"));
}

TEST_F(CatalogFiles, ChainListOpensTheIndexesOfEveryChain) {
    // Toys is a category without records, so it has no chain and is not in the list.
    make_catalog_db("SHOP", {{"Music", {"Blues"}}, {"Books", {"Atlas"}}, {"Toys", {}}});
    EXPECT_EQ(list_catalog_chains(), "Books\nMusic\nSYSTEM\n");
    // Called again because the first call may make indexes; these must not turn up as chains.
    EXPECT_EQ(list_catalog_chains(), "Books\nMusic\nSYSTEM\n");
    close_catalog_db();
    open_database(Selector::quantity, path("SHOP.DBA"));
    // Opening a missing index raises an error, so a count of 0 shows that both indexes were made,
    // and made empty.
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
    // -1 is the last number of an empty category, one below the number of a first record. It is a
    // result, not a failure.
    EXPECT_EQ(last_record_number("Books"), -1);
}

// Sections.

TEST_F(CatalogFiles, WithoutAnOpenCatalogSectionsFailSilently) {
    // An empty result without a report means that no catalog is open, so a caller cannot tell it
    // from an absent section by the value alone.
    EXPECT_FALSE(get_catalog_setting("Title"));
    EXPECT_FALSE(set_catalog_setting("Title", "x"));
    EXPECT_FALSE(active_catalog_name());
    EXPECT_TRUE(reported().empty());
}

TEST_F(CatalogFiles, EachSectionIsStoredOnceAndReplacedInPlace) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    const std::vector<std::string> keys = {"Title", "Categories", "News",     "Letter Head",
                                           "Footer", "Tax",       "Shipping", "Payment"};
    // Before the first store each section is absent, which differs from the empty text stored for
    // Footer below.
    for (const auto& k : keys) EXPECT_FALSE(get_catalog_setting(k)) << k;
    // Three rounds over eight keys make 24 stores, which must leave eight records.
    for (int round = 0; round < 3; ++round)
        for (const auto& k : keys) ASSERT_TRUE(set_catalog_setting(k, k + " " + std::to_string(round)));
    ASSERT_TRUE(set_catalog_setting("Footer", ""));
    ASSERT_TRUE(set_catalog_setting("Categories", "Books\nToys\nGames\n"));
    EXPECT_EQ(get_catalog_setting("Title"), "Title 2");
    // Storing an empty text keeps the section and gives back an empty string, not an absent value.
    EXPECT_EQ(get_catalog_setting("Footer"), "");
    EXPECT_EQ(get_catalog_setting("Categories"), "Books\nToys\nGames\n");
    close_catalog_db();
    Content c = content_of("SHOP");
    // Counts both the records in the chain and the keys in the index: a replaced section that left
    // its old record or key behind would raise one of them above 8.
    EXPECT_EQ(c.system_records, 8);
    EXPECT_EQ(c.system_keys, 8);
}

}  // namespace
}  // namespace cs::test
