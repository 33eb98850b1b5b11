// The catalog store's two heavy operations against plain SQLite doing the
// same inserts: storing a Product Entry text of 1,000 items (checked, then
// appended with its two keys each), and building the runnable catalog of 20
// categories of 500 products.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog_store/builder/catalog_builder.h"
#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/products/product_checker.h"
#include "runtime/files.h"
#include "runtime/record_codec.h"
#include "runtime/strings.h"
#include "tests/support/temp_dir.h"
#include "toolkit/program_hooks.h"

namespace {

// Generates numbered products and feeds the same shape of data to the catalog store and to
// hand-written SQLite inserts, with one pair of benchmarks for storing a text and one for building
// a catalog. KitDir gives each benchmark its own working directory and counts reported errors,
// which the store benchmarks check after their loops. PlainDb supplies the tables and the two
// prepared inserts for the plain side. The plain benchmarks encode their records before the timed
// loop, so little beyond SQLite work is left inside it.
constexpr int kTextItems = 1000;
constexpr int kCategories = 20;
constexpr int kPerCategory = 500;

std::string item_line(int c, int i) { return "Item " + std::to_string(i) + " of group " + std::to_string(c); }

rt::TaggedRecord product(int c, int i) {
    return {{rt::FieldText{"line", item_line(c, i)}, rt::FieldReal{"price", 1.25 * i},
             rt::FieldText{"desc", "\nA longer description of item " + std::to_string(i) + ".\n"}}};
}

// Item 3 comes out as ">Item 3 of group 0 $3.25" with its description on the next line: '>' opens
// an item, and the price follows the name after " $". BM_StoreProductText compares the number of
// items the checker returns with kTextItems, so the loop must produce exactly that many.
std::string product_text() {
    std::string text;
    for (int i = 0; i < kTextItems; ++i)
        text += '>' + item_line(0, i) + " $" + std::to_string(i) + ".25\nA longer description of item " +
                std::to_string(i) + ".\n";
    return text;
}

// The kit's directory in a temporary one, with the store ready.
class KitDir {
public:
    // The old directory is saved before the switch because the destructor goes back to it. The
    // hooks go in before the first store call, so that errors reported from there on are counted.
    KitDir() {
        old_ = rt::current_directory();
        rt::set_current_directory(dir_.str());
        tk::ProgramHooks hooks;
        // The hook holds a pointer to this object, so a KitDir has to stay where it was built
        // while the hook is in use.
        hooks.error_text = [this](int) {
            ++errors_;
            return std::string();
        };
        tk::install_program_hooks(hooks);
        cs::reset_catalog_store();
        cs::set_file_location(cs::kInFile);
        cs::set_maximum_line_item_length(40);
    }
    // dir_ is destroyed after this body has run, by which time the working directory has already
    // left the temporary one.
    ~KitDir() {
        cs::reset_catalog_store();
        rt::set_current_directory(old_);
    }
    std::string path(const std::string& name) const { return dir_.str() + "/" + name; }
    int errors() const { return errors_; }

private:
    zuvo_test::TempDir dir_;
    std::string old_;
    int errors_ = 0;
};

// Plain SQLite: the same tables and the same inserts, one transaction.
class PlainDb {
public:
    // A leftover file is deleted first because the CREATE statements would fail on tables that
    // already exist.
    explicit PlainDb(const std::string& file) {
        ::unlink(file.c_str());
        sqlite3_open(file.c_str(), &db_);
        exec("CREATE TABLE records(ref INTEGER PRIMARY KEY AUTOINCREMENT, chain BLOB NOT NULL, data BLOB NOT NULL);"
             "CREATE INDEX records_by_chain ON records(chain);"
             "CREATE TABLE keys(tree INTEGER NOT NULL, key BLOB NOT NULL, ref INTEGER NOT NULL,"
             " PRIMARY KEY(tree, key, ref)) WITHOUT ROWID;");
        // Prepared after the tables exist, because SQLite resolves table names when it compiles a
        // statement.
        sqlite3_prepare_v2(db_, "INSERT INTO records(chain, data) VALUES(?1, ?2)", -1, &rec_, nullptr);
        sqlite3_prepare_v2(db_, "INSERT INTO keys(tree, key, ref) VALUES(?1, ?2, ?3)", -1, &key_, nullptr);
    }
    ~PlainDb() {
        sqlite3_finalize(rec_);
        sqlite3_finalize(key_);
        sqlite3_close(db_);
    }
    void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    // SQLITE_STATIC binds without a copy, which works because the caller's strings outlive the
    // step. ref is the INTEGER PRIMARY KEY, so the last rowid is the new record's ref, ready to
    // pass to key().
    sqlite3_int64 append(const std::string& chain, const std::string& data) {
        sqlite3_bind_blob(rec_, 1, chain.data(), static_cast<int>(chain.size()), SQLITE_STATIC);
        sqlite3_bind_blob(rec_, 2, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
        sqlite3_step(rec_);
        sqlite3_reset(rec_);
        return sqlite3_last_insert_rowid(db_);
    }
    // The primary key spans tree, key and ref together, so equal keys of different records can
    // stand side by side in one tree.
    void key(int tree, const std::string& key, sqlite3_int64 ref) {
        sqlite3_bind_int64(key_, 1, tree);
        sqlite3_bind_blob(key_, 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(key_, 3, ref);
        sqlite3_step(key_);
        sqlite3_reset(key_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* rec_ = nullptr;
    sqlite3_stmt* key_ = nullptr;
};

void BM_StoreProductText(benchmark::State& state) {
    KitDir kit;
    const std::string text = product_text();
    for (auto _ : state) {
        // Off the clock, each pass deletes SHOP.DBA and creates it again, so that the timed part
        // inserts into a new catalog instead of adding to the items of the pass before. The file
        // location is set again after the reset, as KitDir does.
        state.PauseTiming();
        cs::reset_catalog_store();
        cs::set_file_location(cs::kInFile);
        std::filesystem::remove(kit.path("SHOP.DBA"));
        cs::create_catalog_db("SHOP");
        state.ResumeTiming();
        auto items = cs::check_product_text(text);
        if (!items || items->size() != kTextItems || !cs::insert_product_records("Books", *items))
            state.SkipWithError("the text was not stored");
    }
    if (kit.errors()) state.SkipWithError("errors were reported");
    state.SetItemsProcessed(state.iterations() * kTextItems);
}

void BM_PlainSqliteProductText(benchmark::State& state) {
    KitDir kit;
    std::vector<std::string> data, keys;
    for (int i = 0; i < kTextItems; ++i) {
        auto r = product(0, i);
        data.push_back(rt::encode_term(r));
        keys.push_back(rt::to_upper(item_line(0, i)));
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Creating the file and its tables is kept off the clock here, to match the untimed
        // create_catalog_db of the store benchmark.
        PlainDb db(kit.path("PLAIN.DB"));
        state.ResumeTiming();
        db.exec("BEGIN");
        for (int i = 0; i < kTextItems; ++i) {
            auto ref = db.append("Books", data[i]);
            // Tree 1 is keyed by the item number as text and tree 2 by the upper-cased line, so
            // item 3 gets "3" and "ITEM 3 OF GROUP 0", both pointing at the same record.
            db.key(1, std::to_string(i), ref);
            db.key(2, keys[i], ref);
        }
        db.exec("COMMIT");
    }
    state.SetItemsProcessed(state.iterations() * kTextItems);
}

// Both build benchmarks read this list, so the plain side writes the same section texts that the
// kit side stores as settings.
const std::vector<std::pair<std::string, std::string>> kSections = {
    {"Title", "The Shop\n"}, {"News", "New items every week.\n"}, {"Letter Head", "The Shop\n1 Main St.\n"},
    {"Payment", "VISA\nCheck\n"}, {"Footer", "Thank you.\n"}};

void BM_BuildCatalog(benchmark::State& state) {
    KitDir kit;
    {
        // A catalog program of the real size.
        std::string program(4 * 1024 * 1024, '\x7F');
        rt::ReplacementFile f("ZUVO.PRG");
        f.write(program);
        f.commit();
    }
    cs::create_catalog_db("SHOP");
    std::string categories;
    for (const auto& [key, text] : kSections) cs::set_catalog_setting(key, text);
    for (int c = 0; c < kCategories; ++c) {
        std::vector<rt::TaggedRecord> records;
        for (int i = 0; i < kPerCategory; ++i) records.push_back(product(c, i));
        cs::insert_product_records("Group " + std::to_string(c), records);
        categories += "Group " + std::to_string(c) + "\n";
    }
    cs::set_catalog_setting("Categories", categories);
    for (auto _ : state)
        if (!cs::make_catalog("OUT")) state.SkipWithError("the build failed");
    if (kit.errors()) state.SkipWithError("errors were reported");
    state.SetItemsProcessed(state.iterations() * kCategories * kPerCategory);
}

void BM_PlainSqliteBuild(benchmark::State& state) {
    KitDir kit;
    std::vector<std::string> sections;
    for (const auto& [key, text] : kSections) sections.push_back(rt::encode_term(rt::SystemRecord{key, text}));
    std::vector<std::vector<std::string>> data(kCategories);
    for (int c = 0; c < kCategories; ++c)
        for (int i = 0; i < kPerCategory; ++i) data[c].push_back(rt::encode_term(product(c, i)));
    for (auto _ : state) {
        // The clock is not paused here, so creating and closing the file count in every pass.
        PlainDb db(kit.path("PLAIN.DB"));
        db.exec("BEGIN");
        for (std::size_t s = 0; s < sections.size(); ++s) db.key(1, kSections[s].first, db.append("SYSTEM", sections[s]));
        for (int c = 0; c < kCategories; ++c) {
            const std::string chain = "Group " + std::to_string(c);
            // Tree 2 + c keeps each category apart from the sections in tree 1: group 0 uses tree
            // 2 and group 19 uses tree 21. Counting down from 499 gives the highest item number
            // the lowest ref of its category.
            for (int i = kPerCategory - 1; i >= 0; --i) db.key(2 + c, std::to_string(i), db.append(chain, data[c][i]));
        }
        db.exec("COMMIT");
    }
    state.SetItemsProcessed(state.iterations() * kCategories * kPerCategory);
}

BENCHMARK(BM_StoreProductText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteProductText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteBuild)->Unit(benchmark::kMillisecond);

}  // namespace
