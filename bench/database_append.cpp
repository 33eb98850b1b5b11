// Appending 10,000 product records with their two index keys in one
// transaction, against plain SQLite inserts of the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/database.h"
#include "runtime/record_codec.h"
#include "tests/support/temp_dir.h"

namespace {

// Builds the same numbered products for both benchmarks, then times one transaction per pass that
// adds each record followed by a number key and an upper-cased line key. The record has to go in
// first, because both keys store the ref it was given. Setting up and closing the database happen
// with the clock paused. The plain side gets its records already encoded, whereas append_record is
// handed the unencoded record inside the timed part.
constexpr int kRecords = 10000;

rt::TaggedRecord product(int i) {
    std::string line = "Item number " + std::to_string(i) + " of the catalog";
    return {{rt::FieldText{"line", line}, rt::FieldReal{"price", 1.25 * i},
             rt::FieldText{"desc", "A longer description of item " + std::to_string(i) + ".\n"}}};
}

// Works on its own copy and shifts only 'a' to 'z', leaving digits, blanks and other bytes alone:
// "Item number 7" becomes "ITEM NUMBER 7".
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void BM_RuntimeAppend(benchmark::State& state) {
    zuvo_test::TempDir dir;
    const std::string file = dir.str() + "/BENCH.DBA";
    std::vector<rt::TaggedRecord> records;
    for (int i = 0; i < kRecords; ++i) records.push_back(product(i));
    using namespace rt::db;
    for (auto _ : state) {
        state.PauseTiming();
        create_database(Selector::system, file);
        IndexHandle cnt = create_index(Selector::system, "Books-cnt", 5, 4);
        IndexHandle idx = create_index(Selector::system, "Books-idx", 48, 4);
        state.ResumeTiming();
        {
            // The transaction has its own scope, so it is committed and destroyed before the
            // database is closed below.
            Transaction t(Selector::system);
            for (int i = 0; i < kRecords; ++i) {
                RecordRef ref = append_record(Selector::system, "Books", records[i]);
                insert_key(cnt, std::to_string(i), ref);
                // Upper-casing happens inside the timed loop on both sides, so its cost does not
                // tilt the comparison.
                insert_key(idx, upper(std::get<rt::FieldText>(records[i].fields[0]).value), ref);
            }
            t.commit();
        }
        state.PauseTiming();
        close_database(Selector::system);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void BM_PlainSqliteInsert(benchmark::State& state) {
    zuvo_test::TempDir dir;
    const std::string file = dir.str() + "/PLAIN.DB";
    std::vector<std::string> data, lines;
    for (int i = 0; i < kRecords; ++i) {
        auto r = product(i);
        data.push_back(rt::encode_term(r));
        lines.push_back(std::get<rt::FieldText>(r.fields[0]).value);
    }
    for (auto _ : state) {
        // Each pass starts from a deleted file; with the old tables still there the CREATE
        // statements would fail and the rows would pile up.
        state.PauseTiming();
        ::unlink(file.c_str());
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        exec(db,
             "CREATE TABLE records(ref INTEGER PRIMARY KEY AUTOINCREMENT, chain BLOB NOT NULL, data BLOB NOT NULL);"
             "CREATE INDEX records_by_chain ON records(chain);"
             "CREATE TABLE keys(tree INTEGER NOT NULL, key BLOB NOT NULL, ref INTEGER NOT NULL,"
             " PRIMARY KEY(tree, key, ref)) WITHOUT ROWID;");
        sqlite3_stmt* rec = nullptr;
        sqlite3_stmt* key = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO records(chain, data) VALUES(?1, ?2)", -1, &rec, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO keys(tree, key, ref) VALUES(?1, ?2, ?3)", -1, &key, nullptr);
        state.ResumeTiming();
        exec(db, "BEGIN");
        for (int i = 0; i < kRecords; ++i) {
            // 5 is the length of "Books" without its terminating zero, so the stored blob holds
            // just the letters.
            sqlite3_bind_blob(rec, 1, "Books", 5, SQLITE_STATIC);
            sqlite3_bind_blob(rec, 2, data[i].data(), static_cast<int>(data[i].size()), SQLITE_STATIC);
            sqlite3_step(rec);
            sqlite3_reset(rec);
            sqlite3_int64 ref = sqlite3_last_insert_rowid(db);
            std::string number = std::to_string(i);
            std::string line = upper(lines[i]);
            // The first key row goes to tree 1 under the number, the second to tree 2 under the
            // line. number and line are bound without a copy and so must live until their step is
            // done.
            sqlite3_bind_int64(key, 1, 1);
            sqlite3_bind_blob(key, 2, number.data(), static_cast<int>(number.size()), SQLITE_STATIC);
            sqlite3_bind_int64(key, 3, ref);
            sqlite3_step(key);
            sqlite3_reset(key);
            sqlite3_bind_int64(key, 1, 2);
            sqlite3_bind_blob(key, 2, line.data(), static_cast<int>(line.size()), SQLITE_STATIC);
            sqlite3_bind_int64(key, 3, ref);
            sqlite3_step(key);
            sqlite3_reset(key);
        }
        exec(db, "COMMIT");
        state.PauseTiming();
        // The statements are finalized before the close, because sqlite3_close refuses a
        // connection that still has prepared statements.
        sqlite3_finalize(rec);
        sqlite3_finalize(key);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_RuntimeAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteInsert)->Unit(benchmark::kMillisecond);

}  // namespace
