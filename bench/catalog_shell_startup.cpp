// The catalog program's start-up on a pending order: <name>.DAT and
// <name>.ORD opened, every order record checked against the catalog and its
// amount set from the present price, the category subtotals summed; against
// plain SQLite reading and decoding the same records (the order records and
// the ordered categories' products). 20 categories, 1,000 to 100,000 order
// records, one per item.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "catalog_program/catalog_data.h"
#include "catalog_program/order_store.h"
#include "catalog_program/start_state.h"
#include "catalog_store/catalog_db/catalog_db.h"
#include "runtime/database.h"
#include "runtime/files.h"
#include "runtime/record_codec.h"
#include "tests/support/temp_dir.h"
#include "toolkit/program_hooks.h"

namespace {

constexpr int kCategories = 20;

std::string category(int c) { return "Group " + std::to_string(100 + c); }

// SHOP.DAT of 20 categories and SHOP.ORD with one record per item, made
// once per size in a directory of its own.
struct Files {
    zuvo_test::TempDir dir;
    explicit Files(int records) {
        rt::set_current_directory(dir.str());
        const int per_category = records / kCategories;
        cs::set_file_location(cs::kInFile);
        cs::create_catalog_data_file("SHOP.DAT");
        cs::store_data_file_setting("Title", "Bench\n");
        for (int c = 0; c < kCategories; ++c)
            for (int i = 0; i < per_category; ++i)
                cs::store_data_file_record(
                    category(c), i,
                    {{rt::FieldText{"line", "Item " + std::to_string(i)}, rt::FieldReal{"price", 1.25 * i},
                      rt::FieldText{"desc", "A longer description.\n"}}});
        cs::close_catalog_data_file();
        cp::set_catalog_location(cp::kInFile);
        cp::open_catalog("SHOP");
        cp::create_order_file("SHOP");
        {
            rt::db::Transaction t(rt::db::Selector::quantity);
            for (int c = 0; c < kCategories; ++c)
                for (int i = 0; i < per_category; ++i) cp::store_item(category(c), i, cp::order_record({i, 2, 2.5 * i}));
            t.commit();
        }
        cp::close_order_file();
        cp::close_catalog();
    }
};

Files& files(int records) {
    static std::map<int, std::unique_ptr<Files>> made;
    auto& f = made[records];
    if (!f) f = std::make_unique<Files>(records);
    rt::set_current_directory(f->dir.str());
    return *f;
}

void BM_StartupOrder(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    files(records);
    tk::install_program_hooks({});
    double total = 0;
    for (auto _ : state) {
        cp::set_catalog_location(cp::kInFile);
        cp::open_catalog("SHOP");
        cp::open_existing_order_file("SHOP");
        auto kept = cp::reconcile_order();
        for (const auto& c : *kept) total += cp::sum_reals(c.amounts);
        cp::close_order_file();
        cp::close_catalog();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * records);
}

// The blobs of a query's rows, column by column.
std::string blob(sqlite3_stmt* st, int col) {
    return {static_cast<const char*>(sqlite3_column_blob(st, col)), static_cast<std::size_t>(sqlite3_column_bytes(st, col))};
}

// The same records read with plain SQLite: every order record by category,
// and the product record of every item of each ordered category by its key,
// both decoded; the amounts summed by category.
void BM_PlainSqliteRead(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::string dir = files(records).dir.str();
    const std::string order_file = dir + "/SHOP.ORD", data_file = dir + "/SHOP.DAT";
    double total = 0;
    for (auto _ : state) {
        sqlite3* ord = nullptr;
        sqlite3* dat = nullptr;
        sqlite3_open_v2(order_file.c_str(), &ord, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open_v2(data_file.c_str(), &dat, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(ord, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(dat, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* chains = nullptr;
        sqlite3_stmt* orders = nullptr;
        sqlite3_stmt* products = nullptr;
        sqlite3_prepare_v2(ord, "SELECT DISTINCT chain FROM records ORDER BY chain", -1, &chains, nullptr);
        sqlite3_prepare_v2(ord, "SELECT data FROM records WHERE chain = ?1 ORDER BY ref", -1, &orders, nullptr);
        sqlite3_prepare_v2(dat,
                           "SELECT k.key, r.data FROM keys k JOIN trees t ON t.id = k.tree JOIN records r ON r.ref = k.ref"
                           " WHERE t.name = ?1 ORDER BY k.key",
                           -1, &products, nullptr);
        while (sqlite3_step(chains) == SQLITE_ROW) {
            const std::string chain = blob(chains, 0);
            std::map<int, double> prices;
            sqlite3_bind_blob(products, 1, chain.data(), static_cast<int>(chain.size()), SQLITE_STATIC);
            while (sqlite3_step(products) == SQLITE_ROW) {
                auto term = rt::decode_term(blob(products, 1));
                prices[std::stoi(blob(products, 0))] =
                    std::get<rt::FieldReal>(std::get<rt::TaggedRecord>(term).fields[1]).value;
            }
            sqlite3_reset(products);
            sqlite3_bind_blob(orders, 1, chain.data(), static_cast<int>(chain.size()), SQLITE_STATIC);
            double sum = 0;
            while (sqlite3_step(orders) == SQLITE_ROW) {
                auto e = cp::order_entry(std::get<rt::TaggedRecord>(rt::decode_term(blob(orders, 0))));
                if (e && prices.count(e->item)) sum += e->qty * prices[e->item];
            }
            sqlite3_reset(orders);
            total += sum;
        }
        sqlite3_finalize(chains);
        sqlite3_finalize(orders);
        sqlite3_finalize(products);
        sqlite3_exec(ord, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(dat, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(ord);
        sqlite3_close(dat);
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * records);
}

BENCHMARK(BM_StartupOrder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
