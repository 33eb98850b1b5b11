/*
 * Exercises the record database on real files in a temporary folder, from single records and
 * indexes up to several programs at one file. The fixture gives each test its own path and closes
 * the selectors afterwards, since open databases, holds and the step hook belong to the process
 * and would leak into the next test. Where a second program is needed a test forks, and parent and
 * child keep in step through pipes or the child's exit status. Damage and foreign changes are made
 * behind the library's back, by raw writes or through an SQLite connection of the test's own.
 */
#include <gtest/gtest.h>

#include "tests/support/errors.h"
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "runtime/database.h"
#include "runtime/files.h"
#include "runtime/error.h"
#include "tests/support/db_lock.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rt;
using namespace rt::db;
using zuvo_test::TempDir;

// Two selectors let a test have two files open at once, or one file through two connections.
constexpr Selector kSel = Selector::system;
constexpr Selector kOther = Selector::master;

using zuvo_test::error_of;

// The line text comes first because line_of reads field 0.
TaggedRecord product(const std::string& line, double price = 1.0, const std::string& desc = "") {
    return {{FieldText{"line", line}, FieldReal{"price", price}, FieldText{"desc", desc}}};
}

// Fits records made by product: a first field of another type makes std::get throw, and an empty
// record makes at throw.
std::string line_of(Selector sel, RecordRef ref) {
    auto r = fetch_as<TaggedRecord>(sel, ref);
    return std::get<FieldText>(r.fields.at(0)).value;
}

// Follows the chain from reference to reference, so a broken link shows as a missing or misplaced
// line. A chain that does not exist gives an empty list.
std::vector<std::string> chain_lines(Selector sel, const std::string& chain) {
    std::vector<std::string> out;
    for (auto r = first_record(sel, chain); r; r = next_record(sel, chain, *r)) out.push_back(line_of(sel, *r));
    return out;
}

// Moves the current key of the handle; a test that checks current_key has to place it again with
// find_key afterwards.
std::vector<std::pair<std::string, std::uint32_t>> walk(IndexHandle h) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (auto e = first_key(h); e; e = next_key(h)) out.emplace_back(e->key, e->ref.value);
    return out;
}

class Database : public ::testing::Test {
protected:
    void SetUp() override {
        // A drive A set in the developer's environment would spoil the case in
        // ErrorsHaveTheirNumbers that expects kErrDriveNotReady.
        unsetenv("ZUVO_DRIVE_A");
        file = dir.str() + "/CAT.DBA";
    }
    // Runs after a failed ASSERT too. A selector left open would make the next test's
    // create_database fail with kErrAlreadyOpen; closing one that is not open does nothing.
    void TearDown() override {
        close_database(kSel);
        close_database(kOther);
        close_database(Selector::quantity);
    }
    // Counts references without fetching the records, unlike chain_lines.
    long records_in(Selector sel, const std::string& chain) {
        long n = 0;
        for (auto r = first_record(sel, chain); r; r = next_record(sel, chain, *r)) ++n;
        return n;
    }
    TempDir dir;
    std::string file;
};

TEST_F(Database, ChainKeepsStoredOrderAndReplaceKeepsPlaceAndReference) {
    create_database(kSel, file);
    RecordRef a = append_record(kSel, "Books", product("A"));
    RecordRef b = append_record(kSel, "Books", product("B"));
    RecordRef c = append_record(kSel, "Books", product("C"));
    append_record(kSel, "Toys", product("T"));
    // B stands in the middle, so a replace that deleted and appended would show as A, C, B2.
    replace_record(kSel, b, product("B2", 9.5));
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"A", "B2", "C"}));
    EXPECT_EQ(fetch_as<TaggedRecord>(kSel, b), product("B2", 9.5));

    // Taking away the head tests that the chain's start moves on to B.
    delete_record(kSel, a);
    RecordRef d = append_record(kSel, "Books", product("D"));
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"B2", "C", "D"}));
    // The reference just freed is not given to the next record, so an old copy of it does not lead
    // to D.
    EXPECT_NE(d, a);
    EXPECT_EQ(first_record(kSel, "Books"), b);
    EXPECT_EQ(next_record(kSel, "Books", c), d);
    EXPECT_EQ(next_record(kSel, "Books", d), std::nullopt);

    // Everything survives closing and reopening.
    close_database(kSel);
    open_database(kSel, file);
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"B2", "C", "D"}));
    EXPECT_EQ(chain_lines(kSel, "Toys"), (std::vector<std::string>{"T"}));
}

TEST_F(Database, ChainNamesComeInAscendingByteOrder) {
    create_database(kSel, file);
    // The literal is split because a hex escape takes in all hex digits that follow: "\x81ber"
    // would be read as \x81be and then r.
    for (std::string name : {"Zebra", "apple", "Books", "\x81" "ber", "Book", "SYSTEM", ""})
        append_record(kSel, name, product(name));
    append_record(kSel, "Books", product("twice"));
    // Byte order puts the capitals before the small letters, "Book" before "Books" and 0x81,
    // compared as unsigned, at the end. The empty name is a name like the others, and the second
    // record in "Books" does not list it twice.
    EXPECT_EQ(chain_names(kSel),
              (std::vector<std::string>{"", "Book", "Books", "SYSTEM", "Zebra", "apple", "\x81" "ber"}));
}

TEST_F(Database, ChainGoesWithItsLastRecordAndCanBeDeletedWhole) {
    create_database(kSel, file);
    RecordRef a = append_record(kSel, "Toys", product("a"));
    RecordRef b = append_record(kSel, "Toys", product("b"));
    append_record(kSel, "Games", product("g1"));
    append_record(kSel, "Games", product("g2"));
    delete_record(kSel, a);
    // One record is left in "Toys", so the name stays; it goes with b below.
    EXPECT_EQ(chain_names(kSel), (std::vector<std::string>{"Games", "Toys"}));
    delete_record(kSel, b);
    EXPECT_EQ(chain_names(kSel), (std::vector<std::string>{"Games"}));
    EXPECT_EQ(first_record(kSel, "Toys"), std::nullopt);

    EXPECT_TRUE(delete_chain(kSel, "Games"));
    // The chain went with the first call, so the second finds nothing and says so by its result,
    // without an error.
    EXPECT_FALSE(delete_chain(kSel, "Games"));
    EXPECT_TRUE(chain_names(kSel).empty());
}

TEST_F(Database, IndexKeepsKeysInByteOrderWithDuplicatesInReferenceOrder) {
    create_database(kSel, file);
    // Keys of this index hold 5 bytes; longer ones are cut on insertion, search and deletion
    // alike.
    IndexHandle h = create_index(kSel, "Books-idx", 5, 4);
    EXPECT_EQ(key_length(h), 5);
    struct Case {
        std::string key;
        std::uint32_t ref;
    };
    // Inserted out of order; "\x81" sorts after every ASCII byte, a prefix
    // before its extensions, and "PEARSON" is cut to "PEARS".
    const std::vector<Case> inserts = {{"pear", 4},  {"PEAR", 9}, {"PEAR", 2}, {"\x81", 1},
                                       {"PEARSON", 7}, {"PEA", 3}, {"10", 5},   {"9", 6}};
    for (const auto& c : inserts) insert_key(h, c.key, RecordRef{c.ref});
    // "10" comes before "9" because keys are compared as text, and the two "PEAR" entries stand 2
    // then 9 although 9 went in first.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"10", 5}, {"9", 6}, {"PEA", 3}, {"PEAR", 2}, {"PEAR", 9}, {"PEARS", 7}, {"pear", 4}, {"\x81", 1}};
    EXPECT_EQ(walk(h), expected);
    EXPECT_EQ(key_count(h), 8);

    // Exact search: the first equal key by reference; a longer key is cut.
    EXPECT_EQ(find_key(h, "PEAR"), RecordRef{2});
    // "PEARSONS" is cut to "PEARS" and so meets the entry stored from "PEARSON".
    EXPECT_EQ(find_key(h, "PEARSONS"), RecordRef{7});
    // A search wants the whole key: "PE" is only the beginning of "PEA", and "pearl" has just 5
    // bytes, so it is not cut down to "pear".
    EXPECT_EQ(find_key(h, "PE"), std::nullopt);
    EXPECT_EQ(find_key(h, "pearl"), std::nullopt);

    // The walk goes on from a found key; the current key is where it stands.
    ASSERT_TRUE(find_key(h, "PEAR"));
    EXPECT_EQ(current_key(h), (KeyEntry{"PEAR", RecordRef{2}}));
    EXPECT_EQ(next_key(h), (KeyEntry{"PEAR", RecordRef{9}}));
    EXPECT_EQ(current_key(h), (KeyEntry{"PEAR", RecordRef{9}}));

    // Deleting needs the key with its reference; a deleted current key is
    // gone, but the walk still goes on from its place.
    EXPECT_FALSE(delete_key(h, "PEAR", RecordRef{4}));
    EXPECT_TRUE(delete_key(h, "PEAR", RecordRef{9}));
    EXPECT_EQ(current_key(h), std::nullopt);
    EXPECT_EQ(next_key(h), (KeyEntry{"PEARS", RecordRef{7}}));
    EXPECT_TRUE(delete_key(h, "PEARSON", RecordRef{7}));
    // Two of the eight entries are gone: PEAR with 9, and PEARS with 7, which was named by its
    // uncut key.
    EXPECT_EQ(key_count(h), 6);

    // At the end the walk stops and keeps its position.
    ASSERT_TRUE(find_key(h, "\x81"));
    EXPECT_EQ(next_key(h), std::nullopt);
    EXPECT_EQ(current_key(h), (KeyEntry{"\x81", RecordRef{1}}));
}

TEST_F(Database, IndexesAreFoundByNameAndDeletedWithTheirKeys) {
    create_database(kSel, file);
    IndexHandle cnt = create_index(kSel, "Books-cnt", 5, 4);
    IndexHandle idx = create_index(kSel, "Books-idx", 48, 4);
    insert_key(cnt, "0", RecordRef{1});
    insert_key(idx, "A", RecordRef{1});
    EXPECT_EQ(first_key(idx), (KeyEntry{"A", RecordRef{1}}));
    // Each handle has its own position: first_key on idx has not moved cnt, which stands nowhere
    // before its first walk or search.
    EXPECT_EQ(current_key(cnt), std::nullopt);

    IndexHandle again = open_index(kSel, "Books-cnt");
    // Two handles on one index are distinct, so closing cnt below leaves again in use.
    EXPECT_NE(again, cnt);
    EXPECT_EQ(key_length(again), 5);
    EXPECT_EQ(key_count(again), 1);

    close_index(cnt);
    // Closing a handle twice raises nothing; using it afterwards does.
    close_index(cnt);
    EXPECT_EQ(error_of([&] { key_count(cnt); }), kErrBadHandle);
    delete_index(kSel, "Books-cnt");
    // Deleting the index ends the handle that was still open on it.
    EXPECT_EQ(error_of([&] { key_count(again); }), kErrBadHandle);
    IndexHandle fresh = create_index(kSel, "Books-cnt", 5, 4);
    // An index made anew under the old name starts empty: the old keys went with the deletion,
    // while those of idx stayed.
    EXPECT_EQ(key_count(fresh), 0);
    EXPECT_EQ(key_count(idx), 1);

    // An empty index walks nowhere.
    EXPECT_EQ(first_key(fresh), std::nullopt);
    EXPECT_EQ(next_key(fresh), std::nullopt);
}

TEST_F(Database, EveryTermKindIsStoredAndReadBack) {
    create_database(kSel, file);
    // One value for each alternative of Term, with contents that are easily bent on the way: a
    // CP437 byte, line ends, a negative integer and 0.1, which has no exact binary form. A new
    // alternative belongs in this list.
    const std::vector<Term> terms = {
        product("Widget \x82", 12.5, "long\ndescription"),
        TaggedRecord{{FieldInt{"row", 3}, FieldInt{"qty", -2}, FieldReal{"ext", 0.1}}},
        SystemRecord{"Letter Head", "line 1\nline 2\n"},
        HelpStr{"help text"},
        HelpFile{"ZUVO.HPH"},
        StatementList{{"AIR", {{{{12.0, ChargeKind::dollor, std::nullopt}}, {"CALIFORNIA", "CA"}}}}},
    };
    std::vector<RecordRef> refs;
    for (const Term& t : terms) refs.push_back(append_record(kSel, "mixed", t));
    // Closing and reopening makes the comparison run against what the file holds.
    close_database(kSel);
    open_database(kSel, file);
    for (std::size_t i = 0; i < terms.size(); ++i) EXPECT_EQ(fetch_record(kSel, refs[i]), terms[i]) << i;
    EXPECT_EQ(fetch_as<SystemRecord>(kSel, refs[2]).key, "Letter Head");
    // The record is a product, so asking for it as a SystemRecord is an error and not an empty
    // value.
    EXPECT_EQ(error_of([&] { fetch_as<SystemRecord>(kSel, refs[0]); }), kErrNotOurs);
}

TEST_F(Database, CreateReplacesAFileOfThatName) {
    create_database(kSel, file);
    append_record(kSel, "Books", product("old"));
    close_database(kSel);
    create_database(kSel, file);
    EXPECT_TRUE(chain_names(kSel).empty());
}

// The indexes of a new file are in it when it takes its name; a list of
// them that create_index would refuse makes no file.
TEST_F(Database, ANewFileHasItsIndexesWhenItTakesItsName) {
    const NewIndex two[] = {{"SYSTEM", 20, 4}, {"Books-cnt", 5, 4}};
    std::vector<std::string> named_with;
    // The hook looks into the file at the very step where it gets its name, through a read-only
    // connection of its own, so named_with holds what another program could find there at the
    // earliest.
    set_step_hook([&](std::string_view step) {
        if (step != "file named") return;
        sqlite3* conn = nullptr;
        sqlite3_open_v2(file.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(conn, "SELECT name FROM trees ORDER BY id", -1, &s, nullptr);
        // The blob is taken with its byte count because a name may hold any byte, a zero included.
        while (sqlite3_step(s) == SQLITE_ROW)
            named_with.emplace_back(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                                    static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(conn);
    });
    create_database(kSel, file, {}, two);
    // The hook holds a reference to named_with and would outlive the test, so it is taken away
    // again.
    set_step_hook(nullptr);
    EXPECT_EQ(named_with, (std::vector<std::string>{"SYSTEM", "Books-cnt"}));
    IndexHandle cnt = open_index(kSel, "Books-cnt");
    EXPECT_EQ(key_length(cnt), 5);
    EXPECT_EQ(key_count(cnt), 0);
    // The record is appended first, as its reference is the argument of insert_key.
    insert_key(cnt, "00001", append_record(kSel, "Books", product("a")));
    EXPECT_EQ(key_count(open_index(kSel, "Books-cnt")), 1);
    EXPECT_EQ(key_length(open_index(kSel, "SYSTEM")), 20);
    close_database(kSel);

    const std::string other = dir.str() + "/NEW.DBA";
    const NewIndex twice[] = {{"SYSTEM", 20, 4}, {"SYSTEM", 5, 4}};
    const NewIndex too_long[] = {{"SYSTEM", 256, 4}};
    // Both lists fail as a whole, the first for its repeated name and the second for its key
    // length of 256; neither a file nor an open selector remains.
    EXPECT_EQ(error_of([&] { create_database(kSel, other, {}, twice); }), kErrIndexExists);
    EXPECT_EQ(error_of([&] { create_database(kSel, other, {}, too_long); }), kErrBadHandle);
    EXPECT_FALSE(file_exists(other));
    EXPECT_FALSE(database_open(kSel));
}

TEST_F(Database, ReplaceDatabasePutsAClosedFileInThePlaceOfAnother) {
    const std::string fresh = dir.str() + "/$$TEMP.DBA";
    create_database(kSel, file);
    append_record(kSel, "Books", product("old"));
    close_database(kSel);
    create_database(kSel, fresh);
    append_record(kSel, "Books", product("new"));

    // The new file is still open on kSel. Next it is the file to be replaced that is open, and
    // either one is enough for a refusal.
    EXPECT_EQ(error_of([&] { replace_database(fresh, file); }), kErrSharingViolation);
    close_database(kSel);
    open_database(kOther, file);
    EXPECT_EQ(error_of([&] { replace_database(fresh, file); }), kErrSharingViolation);
    close_database(kOther);
    // A journal left under the target's name would be taken by SQLite for that of the new file and
    // rolled back into it.
    zuvo_test::write_file(file + "-journal", "left over");
    replace_database(fresh, file);
    EXPECT_FALSE(file_exists(fresh));
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
    open_database(kSel, file);
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"new"}));
    // The first call moved fresh away, so there is nothing left to put in place.
    EXPECT_EQ(error_of([&] { replace_database(fresh, file); }), kErrFileNotFound);
}

TEST_F(Database, ErrorsHaveTheirNumbers) {
    const std::string text_file = dir.str() + "/TEXT.DBA";
    const std::string foreign = dir.str() + "/FOREIGN.DBA";
    const std::string empty = dir.str() + "/EMPTY.DBA";
    zuvo_test::write_file(text_file, "This is not a database at all, just some text that is long enough.\n");
    zuvo_test::write_file(empty, "");
    {
        sqlite3* conn = nullptr;
        sqlite3_open(foreign.c_str(), &conn);
        // A sound SQLite file, but without the tables of this library; opening it has to tell the
        // two apart.
        sqlite3_exec(conn, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
        sqlite3_close(conn);
    }
    create_database(kSel, file);
    RecordRef gone = append_record(kSel, "Books", product("x"));
    // The reference was valid once; the fetch, replace and delete cases below use it.
    delete_record(kSel, gone);
    IndexHandle h = create_index(kSel, "SYSTEM", 20, 4);

    struct Case {
        const char* what;
        std::function<void()> run;
        int code;
    };
    // The cases run in order on shared state: kSel stays open throughout and kOther has to stay
    // free. An open on kOther that wrongly succeeded would make later cases fail with
    // kErrAlreadyOpen as well.
    const std::vector<Case> cases = {
        {"open on a selector in use", [&] { open_database(kSel, file); }, kErrAlreadyOpen},
        {"create on a selector in use", [&] { create_database(kSel, file); }, kErrAlreadyOpen},
        {"selector without a file", [&] { append_record(kOther, "x", HelpStr{}); }, kErrNotOpen},
        {"walk without a file", [&] { chain_names(kOther); }, kErrNotOpen},
        {"transaction without a file", [&] { Transaction t(kOther); }, kErrNotOpen},
        {"missing file", [&] { open_database(kOther, dir.str() + "/NONE.DBA"); }, kErrFileNotFound},
        {"missing directory", [&] { open_database(kOther, dir.str() + "/no/NONE.DBA"); }, kErrPathNotFound},
        {"create in a missing directory", [&] { create_database(kOther, dir.str() + "/no/X.DBA"); },
         kErrPathNotFound},
        {"drive without a setting", [&] { open_database(kOther, "A:\\SHOP.DAT"); }, kErrDriveNotReady},
        {"a text file", [&] { open_database(kOther, text_file); }, kErrNotOurs},
        {"an empty file", [&] { open_database(kOther, empty); }, kErrNotOurs},
        {"another program's database", [&] { open_database(kOther, foreign); }, kErrNotOurs},
        {"missing index", [&] { open_index(kSel, "Books-cnt"); }, kErrNoSuchIndex},
        {"deleting a missing index", [&] { delete_index(kSel, "Books-cnt"); }, kErrNoSuchIndex},
        {"index of that name exists", [&] { create_index(kSel, "SYSTEM", 20, 4); }, kErrIndexExists},
        {"fetch of a deleted record", [&] { fetch_record(kSel, gone); }, kErrNoSuchRecord},
        {"replace of a deleted record", [&] { replace_record(kSel, gone, HelpStr{}); }, kErrNoSuchRecord},
        {"delete of a deleted record", [&] { delete_record(kSel, gone); }, kErrNoSuchRecord},
        {"handle never given", [&] { insert_key(IndexHandle{999}, "k", gone); }, kErrBadHandle},
        {"deleting an open file", [&] { delete_database(file); }, kErrSharingViolation},
        {"deleting a missing file", [&] { delete_database(dir.str() + "/NONE.DBA"); }, kErrFileNotFound},
        {"copying onto itself", [&] { copy_database(kSel, file); }, kErrAccessDenied},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.run), c.code) << c.what;

    // A failed open leaves the selector free; closing twice is nothing.
    EXPECT_FALSE(database_open(kOther));
    close_database(kOther);
    // The handle of a closed database is meaningless.
    close_database(kSel);
    // h came from the kSel just closed, so it is refused as an unknown handle, not as a closed
    // file.
    EXPECT_EQ(error_of([&] { first_key(h); }), kErrBadHandle);
}

TEST_F(Database, ARecordThatDoesNotDecodeIs1303) {
    create_database(kSel, file);
    RecordRef r = append_record(kSel, "Books", product("x"));
    close_database(kSel);
    {
        sqlite3* conn = nullptr;
        sqlite3_open(file.c_str(), &conn);
        // Only the stored bytes change and the file's pages stay in order, so the open below
        // succeeds and the error comes from decoding the record at the fetch.
        sqlite3_exec(conn, "UPDATE records SET data = x'01ff'", nullptr, nullptr, nullptr);
        sqlite3_close(conn);
    }
    open_database(kSel, file);
    EXPECT_EQ(error_of([&] { fetch_record(kSel, r); }), kErrNotOurs);
}

TEST_F(Database, NamesAndKeysAreDataNotSql) {
    create_database(kSel, file);
    // The quote would end an SQL literal and the rest would run as a statement if texts were
    // pasted into the SQL. The same text serves as chain, field, index name and key.
    const std::string evil = "x'); DROP TABLE records; --";
    append_record(kSel, evil, product(evil));
    IndexHandle h = create_index(kSel, evil, 48, 4);
    insert_key(h, evil, RecordRef{1});
    EXPECT_EQ(chain_names(kSel), (std::vector<std::string>{evil}));
    EXPECT_EQ(find_key(open_index(kSel, evil), evil), RecordRef{1});
    EXPECT_EQ(chain_lines(kSel, evil), (std::vector<std::string>{evil}));
}

TEST_F(Database, TransactionCommitsAllOrRollsBackAll) {
    create_database(kSel, file);
    IndexHandle h = create_index(kSel, "Books-cnt", 5, 4);
    {
        Transaction t(kSel);
        RecordRef r = append_record(kSel, "Books", product("kept"));
        insert_key(h, "0", r);
        t.commit();
    }
    {
        Transaction t(kSel);
        RecordRef r = append_record(kSel, "Books", product("dropped"));
        insert_key(h, "1", r);
    }  // no commit
    // The record and its key went in as a pair and are dropped as a pair, so chain and index still
    // agree.
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(key_count(h), 1);

    // An error passing through the scope rolls it back too.
    EXPECT_EQ(error_of([&] {
                  Transaction t(kSel);
                  append_record(kSel, "Books", product("dropped"));
                  // No record has this reference, so the fetch raises and the commit below is not
                  // reached; leaving the scope rolls back.
                  fetch_record(kSel, RecordRef{12345});
                  t.commit();
              }),
              kErrNoSuchRecord);
    EXPECT_EQ(records_in(kSel, "Books"), 1);
}

TEST_F(Database, NestedScopesJoinTheOuterOne) {
    create_database(kSel, file);
    open_database(kOther, file);  // a second reader of the same file
    {
        Transaction outer(kSel);
        append_record(kSel, "Books", product("a"));
        {
            Transaction inner(kSel);
            append_record(kSel, "Books", product("b"));
            inner.commit();
        }
        // The inner commit only joins the outer scope: the second connection still sees an empty
        // chain.
        EXPECT_EQ(records_in(kOther, "Books"), 0);  // nothing on disk before the outer commit
        outer.commit();
    }
    EXPECT_EQ(records_in(kOther, "Books"), 2);

    // An inner scope that fails takes the whole transaction with it.
    int code = error_of([&] {
        Transaction outer(kSel);
        append_record(kSel, "Books", product("c"));
        {
            Transaction inner(kSel);
            append_record(kSel, "Books", product("d"));
        }
        // The inner scope ended without a commit and rolled the whole back. A further append is
        // refused instead of being stored by itself, outside the transaction the caller believes
        // in.
        EXPECT_EQ(error_of([&] { append_record(kSel, "Books", product("e")); }), kErrNotInTransaction);
        // Raises too, so a caller that overlooked the failure does not take the work for stored.
        // This is the code that error_of returns.
        outer.commit();
    });
    EXPECT_EQ(code, kErrNotInTransaction);
    EXPECT_EQ(records_in(kSel, "Books"), 2);
    // The database is usable again afterwards.
    append_record(kSel, "Books", product("f"));
    // The two from the first part and "f"; c, d and e left nothing behind.
    EXPECT_EQ(records_in(kOther, "Books"), 3);
}

// Writes raw bytes over part of a file.
void scribble(const std::string& file, long offset, long length) {
    // Opening for reading as well keeps the content; std::ios::out alone would empty the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    // The pattern is fixed (11, 48, 85, ...), so each run does the same damage.
    for (long i = 0; i < length; ++i) f.put(static_cast<char>(i * 37 + 11));
}

TEST_F(Database, DamagedFileIsMarkedInvalidAndSalvagedByCopy) {
    create_database(kSel, file);
    IndexHandle h = create_index(kSel, "Books-cnt", 5, 4);
    // At over 400 bytes a record this makes more than 800,000 bytes, so the pages damaged below,
    // from byte 245,760 on, lie well inside the records.
    constexpr int kCount = 2000;
    {
        Transaction t(kSel);
        for (int i = 0; i < kCount; ++i) {
            RecordRef r = append_record(kSel, "Books", product(std::to_string(i), i, std::string(400, 'x')));
            insert_key(h, std::to_string(i), r);
        }
        t.commit();
    }
    close_database(kSel);
    scribble(file, 4096L * 60, 4096L * 3);  // three pages amid the records

    EXPECT_EQ(error_of([&] { open_database(kSel, file); }), kErrMarkedInvalid);
    EXPECT_FALSE(database_open(kSel));
    open_invalid_database(kSel, file);
    const std::string clean = dir.str() + "/$$TEMP.DBA";
    copy_database(kSel, clean);
    close_database(kSel);

    open_database(kSel, clean);
    long salvaged = records_in(kSel, "Books");
    // The bounds check both sides: most records are saved, and some are really lost, without which
    // the damage would have missed them and the test shown nothing.
    EXPECT_GT(salvaged, kCount / 2);
    EXPECT_LT(salvaged, kCount);
    // Every key left leads to a record that reads.
    IndexHandle cnt = open_index(kSel, "Books-cnt");
    // Keys of lost records are left out of the copy. Each key was made from the same number as its
    // record's line, which is what the loop compares.
    EXPECT_EQ(key_count(cnt), salvaged);
    for (auto e = first_key(cnt); e; e = next_key(cnt)) EXPECT_EQ(line_of(kSel, e->ref), e->key);
}

TEST_F(Database, FileMarkedInvalidStaysSoUntilItIsCopied) {
    create_database(kSel, file);
    append_record(kSel, "Books", product("A"));
    close_database(kSel);
    {
        sqlite3* conn = nullptr;
        sqlite3_open(file.c_str(), &conn);
        // Sets the mark alone, with the content intact, to separate what the mark does from what
        // damage does.
        sqlite3_exec(conn, "UPDATE meta SET value = 1 WHERE name = 'invalid'", nullptr, nullptr, nullptr);
        sqlite3_close(conn);
    }
    EXPECT_EQ(error_of([&] { open_database(kSel, file); }), kErrMarkedInvalid);
    // Asked twice because the refused open must not clear the mark.
    EXPECT_EQ(error_of([&] { open_database(kSel, file); }), kErrMarkedInvalid);
    open_invalid_database(kSel, file);
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"A"}));
    copy_database(kSel, dir.str() + "/$$TEMP.DBA");
    close_database(kSel);
    // The copy opens in the ordinary way: it does not take over the mark.
    open_database(kSel, dir.str() + "/$$TEMP.DBA");
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"A"}));
}

TEST_F(Database, CopyOfAHealthyDatabaseHoldsEverything) {
    create_database(kSel, file);
    IndexHandle h = create_index(kSel, "Books-idx", 48, 4);
    RecordRef a = append_record(kSel, "Books", product("A"));
    RecordRef b = append_record(kSel, "Books", product("B"));
    append_record(kSel, "SYSTEM", SystemRecord{"Title", "T"});
    insert_key(h, "A", a);
    insert_key(h, "B", b);
    create_index(kSel, "empty", 5, 4);
    const std::string target = dir.str() + "/COPY.DBA";
    copy_database(kSel, target);
    open_database(kOther, target);
    EXPECT_EQ(chain_names(kOther), (std::vector<std::string>{"Books", "SYSTEM"}));
    EXPECT_EQ(chain_lines(kOther, "Books"), (std::vector<std::string>{"A", "B"}));
    // walk gives the reference values too, so this also shows that records keep their references
    // in the copy.
    EXPECT_EQ(walk(open_index(kOther, "Books-idx")), walk(h));
    EXPECT_EQ(key_count(open_index(kOther, "empty")), 0);
}

// Runs f in a child process; gives its exit status.
// In a child: files may not grow beyond the limit, and a write beyond it
// fails (1112) instead of ending the process.
void limit_file_size(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {};
    // The hard limit goes down as well, and an unprivileged process cannot raise it again, so this
    // must not be called in the test process itself.
    lim.rlim_cur = lim.rlim_max = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
}

// A death by signal gives -1, which no exit status can be.
int in_child(const std::function<int()>& f) {
    pid_t pid = fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = f();
        } catch (const RtError& e) {
            // An exit status has 8 bits, so the code is shortened: 1112 comes out as 100 + 12 =
            // 112. Tests build the expected value in the same way.
            code = 100 + (e.code() % 100);
        }
        // Leaves without TearDown and without flushing output buffers copied from the parent,
        // which would print their content twice.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Database, KilledInTheMiddleOfATransactionTheFileHoldsNoneOfIt) {
    create_database(kSel, file);
    for (int i = 0; i < 10; ++i) append_record(kSel, "Books", product("before"));
    // Closed before the fork, since an SQLite connection must not be carried into a child process.
    close_database(kSel);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        open_database(kSel, file);
        Transaction t(kSel);
        IndexHandle h = create_index(kSel, "big", 48, 4);
        // Far more than the page cache holds, so pages reach the file.
        for (int i = 0;; ++i) {
            RecordRef r = append_record(kSel, "Books", product("during", i, std::string(2000, 'y')));
            insert_key(h, std::to_string(i), r);
            // The parent hears of it after 20,001 records of over 2000 bytes each, about 40 MB,
            // while the loop runs on, so the kill falls within the transaction.
            if (i == 20000 && write(ready[1], "x", 1) != 1) _exit(2);
        }
    }
    // With the parent's writing end closed, a child that dies early makes the read below return 0
    // instead of waiting for ever.
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Shows that pages of the unfinished transaction did reach the file; otherwise there would be
    // nothing to roll back and the test would prove little.
    EXPECT_GT(std::ifstream(file, std::ios::binary | std::ios::ate).tellg(), 4096L * 100);

    open_database(kSel, file);  // rolls the hot journal back
    EXPECT_EQ(records_in(kSel, "Books"), 10);
    EXPECT_EQ(error_of([&] { open_index(kSel, "big"); }), kErrNoSuchIndex);
    close_database(kSel);
    open_database(kSel, file);
}

// A held file removed behind the program gets its name back from a copy
// made whole and held before it is named: killed before that, nothing is
// left; the file's index handles go on; a name that another file took is
// left to it.
TEST_F(Database, AHeldFileThatLostItsNameGetsItBackWhole) {
    create_database(kSel, file, Access{.hold = true});
    IndexHandle h = create_index(kSel, "Books", 5, 4);
    insert_key(h, "a", append_record(kSel, "Books", product("one")));
    EXPECT_EQ(name_state(kSel), NameState::kept);
    // The open file lives on without its name, which is why its content can still be given back.
    std::filesystem::remove(file);
    EXPECT_EQ(name_state(kSel), NameState::gone);

    pid_t pid = fork();
    if (pid == 0) {
        set_step_hook([](std::string_view step) {
            // Kills the child when the copy is written but not yet named. Should the step not
            // come, the child ends with _exit(0) and the WIFSIGNALED check fails.
            if (step == "replacement written") ::raise(SIGKILL);
        });
        restore_name(kSel);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Not even a temporary name is left in the folder by the killed child.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    restore_name(kSel);
    EXPECT_EQ(name_state(kSel), NameState::kept);
    EXPECT_FALSE(held_elsewhere(file));
    // h was opened before the file lost its name and is used on without being opened again.
    insert_key(h, "b", append_record(kSel, "Books", product("two")));
    EXPECT_EQ(walk(h).size(), 2u);
    EXPECT_EQ(error_of([&] { hold_database(kSel); }), 0);
    close_database(kSel);
    open_database(kSel, file);
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"one", "two"}));
    close_database(kSel);

    open_database(kSel, file, Access{.hold = true});
    std::filesystem::remove(file);
    // This time the name leads to another file, so restore_name has to refuse and leave that
    // file's content as it is.
    zuvo_test::write_file(file, "another program's file");
    EXPECT_EQ(name_state(kSel), NameState::taken);
    EXPECT_EQ(error_of([&] { restore_name(kSel); }), kErrLockViolation);
    EXPECT_EQ(zuvo_test::read_file(file), "another program's file");
}

// The journal of a transaction that another connection has in progress is
// no stale one: it stays, and that transaction still rolls back whole.
TEST_F(Database, AJournalOfATransactionInProgressIsNotStale) {
    create_database(kSel, file, Access{.hold = true});
    append_record(kSel, "Books", product("one"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The delete makes SQLite write a journal, and the transaction stays open while
    // remove_stale_journal runs.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM records;", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string journal = file + "-journal";
    ASSERT_TRUE(std::filesystem::exists(journal));
    remove_stale_journal(kSel);
    EXPECT_TRUE(std::filesystem::exists(journal));
    EXPECT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The other connection's delete was rolled back, so the record is there again.
    EXPECT_EQ(records_in(kSel, "Books"), 1);
}

// A kept file whose content another program replaced (an order copied or
// junk written onto it, as cp does: into the very file) is let be, and what
// this program stored is read from its copy. The other order went through
// the same steps, so that its header is this file's and SQLite keeps the
// pages it read.
TEST_F(Database, AKeptFileWhoseContentIsReplacedIsLetBeAndItsCopyRead) {
    const Access kept{.hold = true, .keep_copy = true};
    const std::string other = dir.str() + "/OTHER.ORD";
    // The two stores are the same steps for either file, with the same number of commits, so that
    // the headers come out equal.
    auto first_store = [&](const std::string& line) {
        Transaction t(kSel);
        IndexHandle h = create_index(kSel, "Books", 5, 4);
        insert_key(h, "0", append_record(kSel, "Books", product(line)));
        t.commit();
    };
    auto second_store = [&](const std::string& line) {
        Transaction t(kSel);
        append_record(kSel, "Books", product(line));
        t.commit();
    };
    create_database(kSel, other, kept);
    first_store("theirs");
    second_store("theirs too");
    close_database(kSel);
    const std::string theirs = zuvo_test::read_file(other);
    // The 16 bytes from offset 24 of an SQLite file begin with its change counter; SQLite compares
    // them to decide whether the pages it has cached are still good.
    auto header = [](const std::string& bytes) { return bytes.substr(24, 16); };

    struct Case {
        const char* what;
        std::function<std::string(const std::string& before_last)> content;
    };
    const Case cases[] = {
        {"another order of the same header", [&](const std::string&) { return theirs; }},
        {"junk", [](const std::string&) { return std::string(8192, 'x'); }},
        {"an older copy of the file", [](const std::string& before_last) { return before_last; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        create_database(kSel, file, kept);
        first_store("ours");
        const std::string before_last = zuvo_test::read_file(file);
        second_store("ours too");
        // Checks the premise of the first case: with equal headers SQLite does not notice the
        // exchange, so the library has to find it by other means.
        EXPECT_EQ(header(zuvo_test::read_file(file)), header(theirs));
        {
            Transaction t(kSel);  // rolled back: the copy follows
            append_record(kSel, "Books", product("rolled back"));
        }
        EXPECT_TRUE(content_kept(kSel));

        const std::string replaced = c.content(before_last);
        // Truncating and writing keeps the same file under the same name, so neither the name nor
        // the inode gives the change away.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << replaced;
        EXPECT_FALSE(content_kept(kSel));
        EXPECT_EQ(name_state(kSel), NameState::taken);
        EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"ours", "ours too"}));
        // Every attempt to write is refused from here on, as a store would mix this program's
        // pages into the other content.
        EXPECT_EQ(error_of([&] { append_record(kSel, "Books", product("more")); }), kErrReplaced);
        EXPECT_EQ(error_of([&] { empty_database(kSel); }), kErrReplaced);
        EXPECT_EQ(error_of([&] { restore_name(kSel); }), kErrLockViolation);
        close_database(kSel);
        // Closing has written nothing into the file either. The plain comparison keeps a failure
        // from printing thousands of bytes.
        EXPECT_TRUE(zuvo_test::read_file(file) == replaced);
    }
}

// What this program does to a kept file itself is its own content: its
// commits, a write outside a transaction, a failed one, emptying it, its
// name given back after a removal.
TEST_F(Database, AKeptFileKeepsItsOwnContent) {
    create_database(kSel, file, Access{.hold = true, .keep_copy = true});
    IndexHandle h = create_index(kSel, "Books", 5, 4);
    EXPECT_TRUE(content_kept(kSel));
    for (int i = 0; i < 3; ++i) {
        Transaction t(kSel);
        insert_key(h, std::to_string(i), append_record(kSel, "Books", product("item")));
        t.commit();
        EXPECT_TRUE(content_kept(kSel));
    }
    {
        Transaction t(kSel);
        append_record(kSel, "Books", product("not stored"));
        // The error is caught inside the scope, which then ends without a commit, so the append
        // before it is undone too.
        EXPECT_EQ(error_of([&] { create_index(kSel, "Books", 5, 4); }), kErrIndexExists);
    }
    EXPECT_TRUE(content_kept(kSel));
    std::filesystem::remove(file);
    // The name now leads to a new file made from the copy, and that one has to count as the
    // program's own from then on.
    restore_name(kSel);
    EXPECT_TRUE(content_kept(kSel));
    empty_database(kSel);
    EXPECT_TRUE(content_kept(kSel));
    {
        Transaction t(kSel);
        append_record(kSel, "Books", product("after"));
        t.commit();
    }
    EXPECT_TRUE(content_kept(kSel));
    // A read of several statements ends on the copy too: the next store goes on.
    {
        Reading r(kSel);
        EXPECT_EQ(chain_lines(kSel, "Books"), std::vector<std::string>{"after"});
    }
    {
        Transaction t(kSel);
        append_record(kSel, "Books", product("read before"));
        t.commit();
    }
    EXPECT_TRUE(content_kept(kSel));
    EXPECT_EQ(name_state(kSel), NameState::kept);
    close_database(kSel);
    open_database(kSel, file, Access{.hold = true, .keep_copy = true});
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"after", "read before"}));
    EXPECT_TRUE(content_kept(kSel));
}

// A second program, forked, that holds the file until it is told to go.
TEST_F(Database, AHeldFileIsRefusedToOtherProgramsAndFreedWithItsHolder) {
    create_database(kSel, file);
    append_record(kSel, "Books", product("kept"));
    close_database(kSel);

    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(go[1]);
        open_database(kSel, file);
        // The exit codes 2, 3 and 4 tell which step failed; the parent expects 0.
        if (!hold_database(kSel)) _exit(2);
        // Stores go on under the hold: closing the probe descriptors of
        // other programs drops none of this connection's locks.
        append_record(kSel, "Books", product("by the holder"));
        if (write(ready[1], "x", 1) != 1) _exit(3);
        char c;
        if (read(go[0], &c, 1) != 1) _exit(4);
        append_record(kSel, "Books", product("after"));
        _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    // Each operation that would remove the file or put another in its place is refused while the
    // child holds it.
    EXPECT_TRUE(held_elsewhere(file));
    EXPECT_EQ(error_of([&] { delete_database(file); }), kErrLockViolation);
    EXPECT_EQ(error_of([&] { create_database(kOther, file); }), kErrLockViolation);
    std::string other = dir.str() + "/OTHER.DBA";
    create_database(kOther, other);
    EXPECT_EQ(error_of([&] { copy_database(kOther, file); }), kErrLockViolation);
    close_database(kOther);
    EXPECT_EQ(error_of([&] { replace_database(other, file); }), kErrLockViolation);
    open_database(kSel, file);  // reading is not refused; holding is
    EXPECT_FALSE(hold_database(kSel));
    EXPECT_FALSE(held_elsewhere(file));  // this program has it open
    close_database(kSel);

    // Lets the child do one more store, after the refusals above; its exit status 0 shows that
    // they did not cost it its locks.
    ASSERT_EQ(write(go[1], "x", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    close(go[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_FALSE(held_elsewhere(file));
    open_database(kSel, file);
    EXPECT_TRUE(hold_database(kSel));
    // "kept" from this program, then the child's "by the holder" and "after".
    EXPECT_EQ(records_in(kSel, "Books"), 3);
    close_database(kSel);
    EXPECT_FALSE(held_elsewhere(file));
    delete_database(file);
}

// Had held, the file is refused to another program from its first byte to
// its close, and emptying it keeps it the same file, held.
TEST_F(Database, AFileHadHeldStaysHeldWhenEmptied) {
    const Access held{.hold = true};
    // A forked program first lets go of what it shares with this one.
    auto other_program = [&](const std::function<void()>& f) {
        return in_child([&] {
            close_database(kSel);
            f();
            return 0;
        });
    };
    auto other_program_opens = [&] { return other_program([&] { open_database(kOther, file, held); }); };
    auto other_program_creates = [&] { return other_program([&] { create_database(kOther, file, held); }); };
    // The lock violation in the shortened form that in_child gives.
    const int refused = 100 + kErrLockViolation % 100;
    create_database(kSel, file, held);
    EXPECT_EQ(other_program_opens(), refused);
    EXPECT_EQ(other_program_creates(), refused);
    IndexHandle h = create_index(kSel, "Books", 5, 4);
    insert_key(h, "0", append_record(kSel, "Books", product("A")));
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    empty_database(kSel);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // The same inode means that the file was emptied in place. A new file under the name would not
    // have been covered by the hold.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(other_program_opens(), refused);
    EXPECT_TRUE(chain_names(kSel).empty());
    // The old handle is refused as a handle, and the index name is free, so create_index can use
    // it again.
    EXPECT_EQ(error_of([&] { key_count(h); }), kErrBadHandle);
    EXPECT_EQ(error_of([&] { open_index(kSel, "Books"); }), kErrNoSuchIndex);
    h = create_index(kSel, "Books", 5, 4);
    insert_key(h, "1", append_record(kSel, "Books", product("B")));
    close_database(kSel);

    // 0 means the other program got the file, now that the close has ended the hold.
    EXPECT_EQ(other_program_opens(), 0);
    open_database(kSel, file, held);
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"B"}));
    EXPECT_EQ(other_program_opens(), refused);
}

TEST_F(Database, EmptyingIsAllOrNothing) {
    create_database(kSel, file);
    for (int i = 0; i < 200; ++i) append_record(kSel, "Books", product("kept", i, std::string(2000, 'k')));
    close_database(kSel);
    // The journal of the emptying does not fit.
    int code = in_child([&] {
        // Emptying first has to save the old pages, some 400,000 bytes, in the journal, and 8 KB
        // stop it midway. The file itself need not grow.
        limit_file_size(8 * 1024);
        open_database(kSel, file);
        empty_database(kSel);
        return 0;
    });
    EXPECT_EQ(code, 100 + kErrDiskFull % 100);
    open_database(kSel, file);
    // The broken attempt is undone in full; the next one runs here, without the limit.
    EXPECT_EQ(records_in(kSel, "Books"), 200);
    empty_database(kSel);
    EXPECT_EQ(records_in(kSel, "Books"), 0);
    close_database(kSel);
    open_database(kSel, file);
    EXPECT_TRUE(chain_names(kSel).empty());
}

// Without marks, a damaged file is refused as it is; with them it is marked.
TEST_F(Database, ADamagedFileHadWithoutMarksKeepsEveryByte) {
    create_database(kSel, file);
    {
        Transaction t(kSel);
        for (int i = 0; i < 500; ++i) append_record(kSel, "Books", product(std::to_string(i), i, std::string(400, 'x')));
        t.commit();
    }
    close_database(kSel);
    scribble(file, 4096L * 20, 4096L * 2);
    const std::string damaged = zuvo_test::read_file(file);
    // The refusal is the same as with marks, but the file has to stay as it was, byte for byte.
    EXPECT_EQ(error_of([&] { open_database(kSel, file, {.hold = true, .mark_damage = false}); }), kErrMarkedInvalid);
    EXPECT_FALSE(database_open(kSel));
    EXPECT_TRUE(zuvo_test::read_file(file) == damaged);
    EXPECT_EQ(error_of([&] { open_database(kSel, file); }), kErrMarkedInvalid);
    // This second open does write its mark, so the bytes now differ.
    EXPECT_FALSE(zuvo_test::read_file(file) == damaged);
}

TEST_F(Database, AHoldIsRefusedWhenAnotherFileHasTakenTheName) {
    create_database(kSel, file);
    const std::string other = dir.str() + "/OTHER.DBA";
    create_database(kOther, other);
    close_database(kOther);
    // kSel still has the old file open, which no longer has a name. A hold on it would not protect
    // the file that others now open under that name.
    std::filesystem::rename(other, file);
    EXPECT_FALSE(hold_database(kSel));
}

// Another program's SQLite lock is waited for and then refused; nothing is
// taken from a file in the middle of being written, nor made of it.
TEST_F(Database, CopiesReadOnlyWhatNoProgramIsWriting) {
    using zuvo_test::HeldLock;
    create_database(kSel, file);
    for (int i = 0; i < 50; ++i) append_record(kSel, "Books", product("kept " + std::to_string(i)));
    close_database(kSel);
    const std::string copy = dir.str() + "/COPY.DBA";
    // A journal left beside the old target must not be played into the copy.
    zuvo_test::write_file(copy + "-journal", std::string(4096, 'j'));
    {
        HeldLock lock(file, HeldLock::Kind::shared);
        ASSERT_TRUE(lock.held());
        copy_database_file(file, copy);  // readers are let in
    }
    EXPECT_EQ(zuvo_test::read_file(copy), zuvo_test::read_file(file));
    EXPECT_FALSE(std::filesystem::exists(copy + "-journal"));
    open_database(kOther, copy);
    EXPECT_EQ(records_in(kOther, "Books"), 50);
    close_database(kOther);

    const std::string salvaged = dir.str() + "/$$TEMP.DBA";
    open_invalid_database(kSel, file);
    {
        // An exclusive lock stands for a program in the middle of a write, when the pages may not
        // belong together.
        HeldLock lock(file, HeldLock::Kind::exclusive);
        ASSERT_TRUE(lock.held());
        // Removed first, so that the check below shows that the refused copy created nothing.
        std::filesystem::remove(copy);
        EXPECT_EQ(error_of([&] { copy_database_file(file, copy); }), kErrSharingViolation);
        EXPECT_FALSE(std::filesystem::exists(copy));
        // The salvage copy does not take the lock for damage.
        EXPECT_EQ(error_of([&] { copy_database(kSel, salvaged); }), kErrSharingViolation);
        EXPECT_FALSE(std::filesystem::exists(salvaged));
    }
    // Once the lock is gone the same open database copies without being reopened, so the refusal
    // left no trace in it.
    copy_database(kSel, salvaged);
    close_database(kSel);
    open_database(kOther, salvaged);
    EXPECT_EQ(records_in(kOther, "Books"), 50);
}

// Root passes over permission bits: there the create runs as nobody.
TEST_F(Database, ACreateInAFolderThatCannotBeWrittenIsAccessDenied) {
    const auto folder = dir.path() / "ro";
    std::filesystem::create_directory(folder);
    // The temporary folder has to let nobody pass through it, or the create would fail one level
    // too early.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(folder, std::filesystem::perms(0555));
    int code = in_child([&] {
        // The group changes first, because after setuid the process has no right left to change
        // it. 98 marks a failed change, apart from the 100-and-up codes of library errors.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 98;
        create_database(kSel, (folder / "NEW.DBA").string());
        return 0;
    });
    // Given back before the ASSERT, which leaves the function, so that the folder can be cleared
    // away in any case.
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    ASSERT_NE(code, 98) << "could not become nobody";
    EXPECT_EQ(code, 100 + kErrAccessDenied % 100);
    EXPECT_FALSE(std::filesystem::exists(folder / "NEW.DBA"));
}

// A copy kept open is held until it takes another file's place or goes.
TEST_F(Database, AKeptCopyIsHeldUntilItTakesItsPlaceOrGoes) {
    const std::string copy = dir.str() + "/COPY.DBA";
    const int refused = 100 + kErrLockViolation % 100;
    auto other_program_creates = [&](const std::string& name) {
        // A forked program first lets go of what it shares with this one.
        return in_child([&] {
            close_database(kSel);
            close_database(kOther);
            create_database(Selector::quantity, name);
            return 0;
        });
    };
    create_database(kSel, file);
    append_record(kSel, "Books", product("copied"));
    // With a third argument the copy stays open on that selector, and a selector already in use is
    // refused just below.
    copy_database(kSel, copy, kOther);
    EXPECT_EQ(error_of([&] { copy_database(kSel, copy, kOther); }), kErrAlreadyOpen);
    append_record(kOther, "Books", product("added to the copy"));
    EXPECT_EQ(other_program_creates(copy), refused);
    EXPECT_EQ(error_of([&] { close_database_as(kOther, file); }), kErrSharingViolation);  // open here
    close_database(kSel);
    // The copy takes over the name of file, with the record added to it since, and its own name
    // disappears.
    close_database_as(kOther, file);
    EXPECT_FALSE(database_open(kOther));
    EXPECT_FALSE(std::filesystem::exists(copy));
    open_database(kSel, file);
    EXPECT_EQ(chain_lines(kSel, "Books"), (std::vector<std::string>{"copied", "added to the copy"}));

    // Discarded, it goes; a file another program put under its name stays.
    copy_database(kSel, copy, kOther);
    discard_database(kOther);
    EXPECT_FALSE(std::filesystem::exists(copy));
    copy_database(kSel, copy, kOther);
    // The open copy now has another name and a foreign file stands under the old one; discarding
    // must not delete by name alone.
    std::filesystem::rename(copy, dir.str() + "/MOVED.DBA");
    { std::ofstream(copy) << "another program's"; }
    discard_database(kOther);
    EXPECT_FALSE(database_open(kOther));
    EXPECT_EQ(zuvo_test::read_file(copy), "another program's");
}

TEST_F(Database, AFullDiskLeavesTheFileAsBeforeTheTransaction) {
    create_database(kSel, file);
    for (int i = 0; i < 10; ++i) append_record(kSel, "Books", product("before"));
    close_database(kSel);
    int code = in_child([&] {
        // Room for the ten records but far from the 200 MB the loop asks for, so the disk full
        // error comes long before the loop ends.
        limit_file_size(512 * 1024);
        open_database(kSel, file);
        Transaction t(kSel);
        for (int i = 0; i < 100000; ++i) append_record(kSel, "Books", product("during", i, std::string(2000, 'z')));
        t.commit();
        return 0;
    });
    EXPECT_EQ(code, 100 + kErrDiskFull % 100);
    open_database(kSel, file);
    EXPECT_EQ(records_in(kSel, "Books"), 10);
}

TEST_F(Database, ACreateBeyondTheFileSizeLimitGives1112AndLeavesNoFile) {
    // Stops the creation with no room at all, then after 4096 and after 8192 bytes, so that the
    // cleanup is tested at different stages.
    for (long limit : {0L, 4096L, 8192L}) {
        int code = in_child([&] {
            limit_file_size(static_cast<rlim_t>(limit));
            create_database(kSel, file);
            return 0;
        });
        EXPECT_EQ(code, 100 + kErrDiskFull % 100) << limit;
        EXPECT_FALSE(std::filesystem::exists(file)) << limit;
        EXPECT_FALSE(std::filesystem::exists(file + "-journal")) << limit;
    }
}

}  // namespace
