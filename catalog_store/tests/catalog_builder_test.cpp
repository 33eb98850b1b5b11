// A whole catalog from the kit's side to the runnable catalog: the data
// file read back with the database itself, the program copy, and every way
// a build stops.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "catalog_store/builder/catalog_builder.h"
#include "catalog_store/scripts/script_compiler.h"
#include "catalog_store/tests/store_fixture.h"
#include "runtime/database.h"

namespace cs::test {
namespace {

using namespace rt::db;
namespace fs = std::filesystem;

// The names of the files in a directory, sorted.
std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before tests compare
    // them with a list.
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kProgram = std::string(ZUVO_DIST_DIR) + "/ZUVO.PRG";
// The second line has no colon and so continues the SALES TAX statement; in kShipping the line
// with AIR: begins a second statement.
const std::string kTax = "SALES TAX: 5% ON PRODUCT IN CA;\n 6% ON PRODUCT IN NEW YORK\n";
const std::string kShipping = "UPS GROUND: $4.50 TO CA, OR\nAIR: $12 TO CA; $5, 2% ON PRODUCT TO NY\n";

// Gives each test a directory with its own copy of the catalog program and no mapped drives, and
// reads a finished data file back for comparison.
class Builder : public StoreTest {
public:
    // Public, so that build_under_limit, a free function, can count the reports of the test it is
    // given.
    std::vector<int> take_reported() { return reported(); }

protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Drive mappings from the surrounding environment, or from an earlier test, would let a
        // build to an unmapped drive succeed.
        unsetenv("ZUVO_DRIVE_A");
        unsetenv("ZUVO_DRIVE_B");
        // The build copies the program from here; without this file it stops with
        // kErrFileNotFound.
        fs::copy_file(kProgram, path("ZUVO.PRG"));
    }
    // Stores the four sections a build insists on; a blank or absent one stops it with a code from
    // 3024 to 3027. An ASSERT failing here ends this helper, not the test that called it.
    void required_sections() {
        ASSERT_TRUE(set_catalog_setting("Title", "The Shop\n"));
        ASSERT_TRUE(set_catalog_setting("News", "New books\r\nevery week.\n"));
        ASSERT_TRUE(set_catalog_setting("Letter Head", "The Shop\n1 Main St.\n"));
        ASSERT_TRUE(set_catalog_setting("Payment", "VISA\nCheck\n"));
    }

    // The data file as the catalog program will see it.
    struct DataFile {
        std::vector<std::string> chains;
        std::vector<rt::SystemRecord> sections;  // in stored order
        std::vector<std::string> section_keys;   // of the index, in key order
        // Turns false as soon as one index entry leads to a record with another key.
        bool sections_found_by_key = true;
        int system_key_length = 0;
        std::map<std::string, std::vector<rt::Term>> chain_records;
        std::map<std::string, std::vector<std::string>> item_lines;  // by item number
        std::map<std::string, int> key_lengths;
    };
    // Reads through the quantity selector, so the catalog under test can stay open meanwhile. Each
    // chain is read in chain order first; the indexes are then followed separately, so a wrong
    // index shows even when the records are right.
    DataFile read_data_file(const std::string& file) {
        DataFile d;
        const Selector s = Selector::quantity;
        open_database(s, file);
        d.chains = chain_names(s);
        for (const auto& chain : d.chains)
            for (auto r = first_record(s, chain); r; r = next_record(s, chain, *r))
                d.chain_records[chain].push_back(fetch_record(s, *r));
        // std::get throws if a record in the SYSTEM chain is not a SystemRecord. A file without
        // that chain gives an empty list.
        for (const auto& t : d.chain_records["SYSTEM"]) d.sections.push_back(std::get<rt::SystemRecord>(t));
        IndexHandle sys = open_index(s, "SYSTEM");
        d.system_key_length = key_length(sys);
        for (auto e = first_key(sys); e; e = next_key(sys)) {
            d.section_keys.push_back(e->key);
            if (fetch_as<rt::SystemRecord>(s, e->ref).key != e->key) d.sections_found_by_key = false;
        }
        for (const auto& chain : d.chains) {
            // These three chains do not hold numbered items; the remaining chains are categories,
            // each with an index of its own name.
            if (chain == "SYSTEM" || chain == "Tax" || chain == "Shipping") continue;
            IndexHandle h = open_index(s, chain);
            d.key_lengths[chain] = key_length(h);
            // Items are looked up by the numbers 0 to count - 1 as decimal text, so the lines come
            // in numeric order whatever the order of the index. A gap in the numbers gives
            // "(missing)" in its place.
            for (long k = 0; k < key_count(h); ++k) {
                auto ref = find_key(h, std::to_string(k));
                d.item_lines[chain].push_back(ref ? line_of(fetch_as<rt::TaggedRecord>(s, *ref)) : "(missing)");
            }
        }
        // Closing frees the selector, so one test can read several data files in turn.
        close_database(s);
        return d;
    }
};

// Follows one catalog through editing, building and reading back. The settings hold irregular
// input on purpose, and the expectations below show what the build keeps of it.
TEST_F(Builder, ACatalogRoundTripEndsInTheDataFileTheCatalogProgramReads) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    required_sections();
    // An optional section of blanks is still copied as it stands, unlike a blank required one,
    // which stops the build.
    ASSERT_TRUE(set_catalog_setting("Footer", "  \n"));
    ASSERT_TRUE(set_catalog_setting("Tax", kTax));
    ASSERT_TRUE(set_catalog_setting("Shipping", kShipping));
    // The list has padded, blank, repeated and differently cased lines, and SYSTEM, which is a
    // chain but not a category. Of all these just Books and Games reach the data file.
    ASSERT_TRUE(set_catalog_setting("Categories", "  Books  \nToys\n\nGames\nBooks\nbooks\nSYSTEM\n"));

    std::vector<rt::TaggedRecord> books;
    for (const char* l : {"Pear", "apple", "Fig"}) books.push_back(product(l, 2.5, std::string("About ") + l));
    // Twelve products in all: three in mixed case and out of order, then nine numbered ones.
    for (int i = 0; i < 9; ++i) books.push_back(product("Volume " + std::to_string(i), i));
    ASSERT_TRUE(insert_product_records("Books", books));
    ASSERT_TRUE(insert_product_records("Games", {product("Chess"), product("Go"), product("Dice"), product("Poker")}));
    ASSERT_TRUE(insert_product_records("Toys", {product("Kite")}));
    ASSERT_TRUE(insert_product_records("Music", {product("Blues")}));  // not in Categories

    // Revise\Organize: sort, unsort, sort again; delete with the renumbering.
    ASSERT_TRUE(sort_category_records("Books"));
    ASSERT_TRUE(unsort_category_records("Books"));
    ASSERT_TRUE(sort_category_records("Books"));
    ASSERT_TRUE(last_record_number("Games"));
    // Chess, Go, Dice, Poker are numbers 0 to 3. Without 1 and 3, Chess stays 0 and Dice moves
    // from 2 to 1, so the numbers have no gap for the build to stop at.
    ASSERT_TRUE(delete_product_records("Games", {1, 3}));
    ASSERT_TRUE(last_record_number("Toys"));
    // Toys loses its single record; it stays in Categories but gets no chain in the data file.
    ASSERT_TRUE(delete_product_records("Toys", {0}));

    ASSERT_TRUE(make_catalog("OUT"));
    EXPECT_TRUE(reported().empty());

    DataFile d = read_data_file(path("OUT/SHOP.DAT"));
    // Names come in byte order, so SYSTEM stands before Shipping. Music is missing because
    // Categories does not list it.
    EXPECT_EQ(d.chains, (std::vector<std::string>{"Books", "Games", "SYSTEM", "Shipping", "Tax"}));
    // Sections in the order written, each under its key.
    std::vector<std::string> keys;
    for (const auto& s : d.sections) keys.push_back(s.key);
    // An ASSERT, because the next lines index into sections and would run past the end of a
    // shorter list.
    ASSERT_EQ(keys, (std::vector<std::string>{"Title", "News", "Letter Head", "Payment", "Footer"}));
    EXPECT_EQ(d.sections[1].text, "New books\r\nevery week.\n");
    EXPECT_EQ(d.sections[4].text, "  \n");
    EXPECT_EQ(d.system_key_length, 20);
    EXPECT_EQ(d.section_keys, (std::vector<std::string>{"Footer", "Letter Head", "News", "Payment", "Title"}));
    EXPECT_TRUE(d.sections_found_by_key);
    // The scripts, compiled, one record each.
    ASSERT_EQ(d.chain_records["Tax"].size(), 1u);
    EXPECT_EQ(std::get<rt::StatementList>(d.chain_records["Tax"][0]), *compile_tax_script(kTax));
    ASSERT_EQ(d.chain_records["Shipping"].size(), 1u);
    EXPECT_EQ(std::get<rt::StatementList>(d.chain_records["Shipping"][0]), *compile_shipping_script(kShipping));
    // Items 0..N by number, in the sorted order; the chain from N down to 0.
    std::vector<std::string> sorted = {"apple", "Fig", "Pear"};
    for (int i = 0; i < 9; ++i) sorted.push_back("Volume " + std::to_string(i));
    // The order ignores case, or Fig and Pear would come before apple. The volumes have one digit
    // each, so their text order is also their numeric order.
    EXPECT_EQ(d.item_lines["Books"], sorted);
    EXPECT_EQ(d.key_lengths["Books"], 5);
    // Books is listed twice, and once more as books; copying it for each mention would give more
    // than these 12.
    ASSERT_EQ(d.chain_records["Books"].size(), 12u);  // copied once
    // Number 11 is Volume 8 and leads the chain; number 0, apple, ends it.
    EXPECT_EQ(line_of(std::get<rt::TaggedRecord>(d.chain_records["Books"].front())), "Volume 8");
    EXPECT_EQ(std::get<rt::TaggedRecord>(d.chain_records["Books"].back()), product("apple", 2.5, "About apple"));
    EXPECT_EQ(d.item_lines["Games"], (std::vector<std::string>{"Chess", "Dice"}));

    // The program beside it, byte for byte and executable.
    EXPECT_EQ(zuvo_test::read_file(path("OUT/SHOP.EXE")), zuvo_test::read_file(kProgram));
    struct stat st {};
    ASSERT_EQ(stat(path("OUT/SHOP.EXE").c_str(), &st), 0);
    // The program copy must carry the owner's execute permission, which comparing the bytes does
    // not show.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);

    // A second build into the same place replaces both files.
    ASSERT_TRUE(set_catalog_setting("Title", "Second"));
    ASSERT_TRUE(make_catalog("OUT"));
    EXPECT_EQ(read_data_file(path("OUT/SHOP.DAT")).sections[0].text, "Second");
}

// Only the exact texts "drive A:" and "drive B:" name drives here. Other targets are taken as
// directories and get a backslash added, even after one that is already there, and "Drive A:" with
// a capital is one of them.
TEST_F(Builder, DrivesAndDirectoriesGiveThePrefix) {
    EXPECT_EQ(target_prefix("drive A:"), "A:\\");
    EXPECT_EQ(target_prefix("drive B:"), "B:\\");
    EXPECT_EQ(target_prefix("OUT"), "OUT\\");
    EXPECT_EQ(target_prefix("OUT\\"), "OUT\\\\");
    EXPECT_EQ(target_prefix("Drive A:"), "Drive A:\\");

    fs::create_directory(path("floppy"));
    // The variable maps the drive to a directory of the host. SetUp clears it again before the
    // next test in this fixture.
    setenv("ZUVO_DRIVE_A", path("floppy").c_str(), 1);
    ASSERT_TRUE(create_catalog_db("SHOP"));
    required_sections();
    ASSERT_TRUE(make_catalog("drive A:"));
    EXPECT_TRUE(fs::exists(path("floppy/SHOP.DAT")));
    EXPECT_TRUE(fs::exists(path("floppy/SHOP.EXE")));
    fs::create_directory(path("OUT"));
    ASSERT_TRUE(make_catalog("OUT\\"));  // an existing directory, a trailing separator
    EXPECT_TRUE(fs::exists(path("OUT/SHOP.DAT")));
    EXPECT_TRUE(reported().empty());
}

// Each case starts from a catalog that would build, breaks one thing, and expects exactly the
// listed report. The directory is then compared as a whole, so a leftover temporary file fails the
// case too.
TEST_F(Builder, EveryWayABuildStopsIsReportedAndLeavesNoFileOfIt) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string target;
        std::vector<int> reported;
        bool program = false;  // <name>.EXE afterwards: the one there before
    };
    auto section = [](const char* key, const char* text) {
        // The copy capture holds pointers to string literals, which outlive the lambda.
        return [=] { ASSERT_TRUE(set_catalog_setting(key, text)); };
    };
    const std::vector<Case> cases = {
        {"no Title", section("Title", " \n\t"), "OUT", {3024}},
        {"no News",
         [&] {
             // Making the catalog anew leaves News absent, not just blank. Title is put back so
             // that its own error does not come first; Letter Head and Payment stay absent too,
             // yet one error is reported, so the build stops at the first.
             ASSERT_TRUE(delete_catalog_db("SHOP"));
             ASSERT_TRUE(create_catalog_db("SHOP"));
             ASSERT_TRUE(set_catalog_setting("Title", "T"));
         },
         "OUT", {3025}},
        {"blank Letter Head", section("Letter Head", "\n\n"), "OUT", {3026}},
        {"no Payment", section("Payment", ""), "OUT", {3027}},
        {"Tax that does not compile", section("Tax", "SALES TAX 5%"), "OUT", {3028}},
        {"Shipping that does not compile", section("Shipping", "AIR: $5 TO XX"), "OUT", {3029}},
        {"no catalog program",
         [&] {
             // With the program gone, the older SHOP.EXE in the target must survive the failed
             // build.
             fs::remove(path("ZUVO.PRG"));
             zuvo_test::write_file(path("OUT/SHOP.EXE"), "old program");
         },
         "OUT", {rt::kErrFileNotFound}, true},
        {"a record number without a record",
         [&] {
             // Three products have the numbers 0 to 2. Removing key 1 from the index leaves the
             // record count ahead of what can be found, so the build meets a number that leads
             // nowhere.
             ASSERT_TRUE(set_catalog_setting("Categories", "Books\n"));
             ASSERT_TRUE(insert_product_records("Books", {product("A"), product("B"), product("C")}));
             IndexHandle cnt = open_index(Selector::system, "Books-cnt");
             ASSERT_TRUE(delete_key(cnt, "1", *find_key(cnt, "1")));
         },
         "OUT", {kErrMissingProduct}},
        {"an unmapped drive", [] {}, "drive A:", {rt::kErrDriveNotReady}},
        {"a directory whose parent is missing", [] {}, "NEW\\OUT", {rt::kErrPathNotFound}},
        {"an empty directory name", [] {}, "", {rt::kErrPathNotFound}},
        {"a blank directory name", [] {}, "   ", {rt::kErrPathNotFound}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting comes before the files are removed, so no catalog of the previous case is
        // still open on them. The file location is set again after it.
        reset_catalog_store();
        set_file_location(kInFile);
        fs::remove_all(path("OUT"));
        fs::remove(path("SHOP.DBA"));
        fs::create_directory(path("OUT"));
        // Puts the program back after the case that removed it.
        if (!fs::exists(path("ZUVO.PRG"))) fs::copy_file(kProgram, path("ZUVO.PRG"));
        ASSERT_TRUE(create_catalog_db("SHOP"));
        required_sections();
        ASSERT_TRUE(set_catalog_setting("Tax", kTax));
        // Runs last, so it can spoil what the lines above set up.
        c.prepare();
        // Without an open catalog make_catalog also returns false but reports nothing, which would
        // hide a failed preparation.
        ASSERT_TRUE(active_catalog_name());

        EXPECT_FALSE(make_catalog(c.target));
        EXPECT_EQ(reported(), c.reported);
        // The build writes through the master selector; left open, it would be in the way of the
        // next build.
        EXPECT_FALSE(database_open(Selector::master));
        EXPECT_EQ(fs::exists(path("OUT/SHOP.EXE")), c.program);
        EXPECT_EQ(files_in(path("OUT")), c.program ? std::vector<std::string>{"SHOP.EXE"} : std::vector<std::string>{});
    }
}

TEST_F(Builder, TheShippingErrorIsReportedOnceAndLeavesNoDataFile) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    required_sections();
    ASSERT_TRUE(set_catalog_setting("Tax", kTax));
    // The ";" between the two descriptions is missing, so the script does not compile.
    ASSERT_TRUE(set_catalog_setting("Shipping", "AIR: $5 TO CA $6 TO NY"));
    ASSERT_TRUE(set_catalog_setting("Categories", "Books\n"));
    ASSERT_TRUE(insert_product_record("Books", product("A")));
    EXPECT_FALSE(make_catalog("OUT"));
    EXPECT_EQ(reported(), std::vector<int>{3029});
    EXPECT_FALSE(script_error_result());  // the build leaves no error for the editor
    EXPECT_EQ(files_in(path("OUT")), std::vector<std::string>{});
}

// No report and no directory: the check for an open catalog comes before the target is touched.
TEST_F(Builder, WithoutAnOpenCatalogNothingHappens) {
    EXPECT_FALSE(make_catalog("OUT"));
    EXPECT_TRUE(reported().empty());
    EXPECT_FALSE(fs::exists(path("OUT")));
}

TEST_F(Builder, ACatalogOnlyOfTheRequiredSectionsGivesOneChain) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    required_sections();
    // A blank script counts as none. It is neither compiled nor reported as an error, and no Tax
    // chain is written.
    ASSERT_TRUE(set_catalog_setting("Tax", " \n \n"));
    ASSERT_TRUE(make_catalog("OUT"));
    DataFile d = read_data_file(path("OUT/SHOP.DAT"));
    EXPECT_EQ(d.chains, std::vector<std::string>{"SYSTEM"});
    EXPECT_EQ(d.sections.size(), 4u);
    EXPECT_EQ(d.section_keys.size(), 4u);
}

// A build under a file size limit, in a child process: the number of errors
// reported, or a negative number when the build did not fail.
int build_under_limit(Builder& t, const std::string& dir, long limit) {
    // The limit ends with the child and cannot reach later tests. Results of 100 and above are
    // failures of the check itself: 100 the catalog did not open, 101 the master selector was left
    // open, 102 the build went through.
    return in_child([&] {
        rt::set_current_directory(dir);
        // Opening and listing come before the limit, so nothing they write is cut short by it.
        if (!open_catalog_db("SHOP") || !list_catalog_chains()) return 100;
        limit_file_size(limit);
        bool built = make_catalog("OUT");
        if (rt::db::database_open(Selector::master)) return 101;
        return built ? 102 : static_cast<int>(t.take_reported().size());
    });
}

TEST_F(Builder, AFailingWriteStopsTheBuildWithOneReportAndNoProgram) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    required_sections();
    ASSERT_TRUE(set_catalog_setting("Categories", "Books\n"));
    // The descriptions alone are 200 times 2000, or 400,000 bytes: well over the first limit of 16
    // KiB and under the second of 1 MiB.
    std::vector<rt::TaggedRecord> books(200, product("Book", 1.0, std::string(2000, 'b')));
    ASSERT_TRUE(insert_product_records("Books", books));
    // The child opens the catalog itself, which would be refused while it is open here.
    close_catalog_db();
    fs::create_directory(path("OUT"));

    // The data file cannot be written.
    EXPECT_EQ(build_under_limit(*this, dir.str(), 16 * 1024), 1);
    EXPECT_FALSE(fs::exists(path("OUT/SHOP.EXE")));
    // The data file is written, the program copy breaks off: neither stays.
    // The program is made larger than the limit, whatever size the build gave it.
    const std::uintmax_t program_size = 2 * 1024 * 1024;
    // The file is only ever made longer. At 2 MiB it cannot be copied whole under a limit of 1
    // MiB, while the data file still fits.
    if (fs::file_size(path("ZUVO.PRG")) < program_size) fs::resize_file(path("ZUVO.PRG"), program_size);
    EXPECT_EQ(build_under_limit(*this, dir.str(), 1024 * 1024), 1);
    EXPECT_EQ(files_in(path("OUT")), std::vector<std::string>{});
}

// Kills a build after each of four steps, for a target with an earlier build and for an empty one,
// then checks that an earlier pair is untouched and that no single new file appeared.
TEST_F(Builder, AFailedOrKilledBuildLeavesTheLastBuildAsItWas) {
    ASSERT_TRUE(create_catalog_db("SHOP"));
    required_sections();
    ASSERT_TRUE(set_catalog_setting("Categories", "Books\nToys\n"));
    ASSERT_TRUE(insert_product_records("Books", std::vector<rt::TaggedRecord>(40, product("Book"))));
    ASSERT_TRUE(insert_product_records("Toys", std::vector<rt::TaggedRecord>(40, product("Toy"))));
    fs::create_directory(path("EMPTY"));
    ASSERT_TRUE(make_catalog("OUT"));
    const std::string dat = zuvo_test::read_file(path("OUT/SHOP.DAT"));
    const std::string exe = zuvo_test::read_file(path("OUT/SHOP.EXE"));
    ASSERT_TRUE(set_catalog_setting("Title", "A new title\n"));
    close_catalog_db();

    // The previous pair, byte for byte, or nothing where there was none.
    auto expect_untouched = [&](const std::string& what) {
        EXPECT_EQ(files_in(path("OUT")), (std::vector<std::string>{"SHOP.DAT", "SHOP.EXE"})) << what;
        // Compares with == inside EXPECT_TRUE, so a failure does not print whole binary files.
        EXPECT_TRUE(zuvo_test::read_file(path("OUT/SHOP.DAT")) == dat) << what;
        EXPECT_TRUE(zuvo_test::read_file(path("OUT/SHOP.EXE")) == exe) << what;
    };
    for (const char* step : {"data file made", "category copied", "data file written", "program copied"}) {
        for (const char* target : {"OUT", "EMPTY"}) {
            int code = in_child([&] {
                set_build_step_hook([&](std::string_view done) {
                    // _exit runs no destructors, so none of the build's own cleanup takes place.
                    if (done == step) _exit(42);  // as a kill would end it there
                });
                if (!open_catalog_db("SHOP")) return 1;
                make_catalog(target);
                return 0;
            });
            // Only 42 shows that the step was reached: 1 means the catalog did not open, 0 that
            // the build ended without passing this step.
            ASSERT_EQ(code, 42) << step;
            // A killed build leaves its temporary files, and nothing else.
            for (const auto& name : files_in(path(target)))
                if (name.find('$') != std::string::npos) fs::remove(path(target) + "/" + name);
        }
        expect_untouched(step);
        // Looked at after each step, because a data file without its program would already be half
        // a build.
        EXPECT_EQ(files_in(path("EMPTY")), std::vector<std::string>{}) << step;
    }

    // A build stopped by a script error reports it and leaves the pair too.
    ASSERT_TRUE(open_catalog_db("SHOP"));
    ASSERT_TRUE(set_catalog_setting("Tax", "SALES TAX 5%"));
    EXPECT_FALSE(make_catalog("OUT"));
    EXPECT_EQ(reported(), std::vector<int>{3028});
    expect_untouched("a Tax script error");

    // The next build that goes through puts the new pair in place.
    ASSERT_TRUE(set_catalog_setting("Tax", kTax));
    // The title was changed before the kills, so finding it below shows the catalog itself also
    // came through them.
    ASSERT_TRUE(make_catalog("OUT"));
    EXPECT_EQ(files_in(path("OUT")), (std::vector<std::string>{"SHOP.DAT", "SHOP.EXE"}));
    EXPECT_EQ(read_data_file(path("OUT/SHOP.DAT")).sections.front().text, "A new title\n");
    EXPECT_TRUE(reported().empty());
}

}  // namespace
}  // namespace cs::test
