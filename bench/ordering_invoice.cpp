// Composing the invoice of an order of every item of 10 categories, against
// plain SQLite reading the same records with the record codec and snprintf
// making the same lines.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/ordering_catalog.h"
#include "ordering/invoice.h"
#include "runtime/record_codec.h"

namespace {

// Times composing an invoice through the ordering code, and listing the same order with plain
// SQLite queries and snprintf. Both benchmarks ask catalog() for a shop of the wanted size, which
// is built and fully ordered on first use, with the items split evenly: 1,000 items make 10
// categories of 100. The invoice side replaces the customer's answers with fixed ones, while the
// plain side opens the program's order and data files through read-only connections of its own.
std::map<std::string, int> categories_of(int items) {
    std::map<std::string, int> out;
    for (int c = 0; c < 10; ++c) out["Category " + std::to_string(c)] = items / 10;
    return out;
}

// One catalog per size, built once.
ord_bench::BenchCatalog& catalog(int items) {
    static std::map<int, std::unique_ptr<ord_bench::BenchCatalog>> made;
    auto& c = made[items];
    if (!c) {
        // clear() destroys the previous catalog before the next one is built, and also the empty
        // entry that c refers to. c must not be used after this, which is why the entry is looked
        // up again as fresh.
        made.clear();  // one open catalog at a time
        auto& fresh = made[items];
        fresh = std::make_unique<ord_bench::BenchCatalog>(categories_of(items));
        fresh->order_all(categories_of(items));
        return *fresh;
    }
    return *c;
}

ord::InvoiceSources bench_sources() {
    // Starts from the program's own sources and replaces some of them, so the others still answer
    // from the open catalog. CA, UPS and VISA also appear in the tax, shipping and payment texts
    // of BenchCatalog.
    ord::InvoiceSources s = ord::program_invoice_sources();
    s.customer_field = [](const std::string& field) -> std::optional<std::string> {
        if (field == "s_cust_state") return "CA";
        return field == "s_cust_name" ? "Ann Lee" : "x";
    };
    s.shipping_method = [] { return std::optional<std::string>("UPS"); };
    s.payment_method = [] { return std::optional<std::string>("VISA"); };
    s.payment_number = [] { return std::optional<std::string>("4111"); };
    s.date_text = [] { return std::string("26  Dec 2026"); };
    s.order_subtotal = [] { return 1000.0; };
    return s;
}

void BM_ComposeInvoice(benchmark::State& state) {
    // Called for its effect: it makes sure that the catalog of this size is the open one before
    // the sources are used.
    catalog(static_cast<int>(state.range(0)));
    ord::InvoiceSources sources = bench_sources();
    std::size_t size = 0;
    for (auto _ : state) {
        auto text = ord::compose_invoice(sources);
        if (!text) state.SkipWithError("no invoice");
        size = text ? text->size() : 0;
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.SetComplexityN(state.range(0));
}

// "$1,234.50" from an amount, as snprintf and a loop make it.
void money(char* out, std::size_t n, double amount) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", amount);
    std::string whole(digits, std::strchr(digits, '.'));
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in "1234" that is at i =
        // 1, giving "1,234". The test on i keeps "123" from starting with a comma.
        if (i && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    std::snprintf(out, n, "$%s%s", grouped.c_str(), std::strchr(digits, '.'));
}

sqlite3* open_db(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    return db;
}

rt::TaggedRecord record_of(sqlite3_stmt* st, int col) {
    // The view points into memory owned by SQLite, which holds only until the statement is stepped
    // or reset, so the record is decoded before returning.
    std::string_view bytes(static_cast<const char*>(sqlite3_column_blob(st, col)),
                           static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
    return std::get<rt::TaggedRecord>(rt::decode_term(bytes));
}

void BM_PlainSqliteListing(benchmark::State& state) {
    auto& cat = catalog(static_cast<int>(state.range(0)));
    sqlite3* ord = open_db(cat.program_dir + "/SHOP.ORD");
    sqlite3* dat = open_db(cat.program_dir + "/SHOP.DAT");
    sqlite3_stmt *chains, *records, *product;
    sqlite3_prepare_v2(ord, "SELECT DISTINCT chain FROM records ORDER BY chain", -1, &chains, nullptr);
    sqlite3_prepare_v2(ord, "SELECT data FROM records WHERE chain = ? ORDER BY ref", -1, &records, nullptr);
    // Should a key occur more than once in a tree, the record with the lowest ref is taken.
    sqlite3_prepare_v2(dat,
                       "SELECT r.data FROM trees t JOIN keys k ON k.tree = t.id JOIN records r ON r.ref = k.ref "
                       "WHERE t.name = ? AND k.key = ? ORDER BY k.ref LIMIT 1",
                       -1, &product, nullptr);
    std::size_t size = 0;
    for (auto _ : state) {
        // One read transaction of each file, as a plain reader does it.
        sqlite3_exec(ord, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(dat, "BEGIN", nullptr, nullptr, nullptr);
        std::string out;
        int listed = 0;
        sqlite3_reset(chains);
        while (sqlite3_step(chains) == SQLITE_ROW) {
            std::string chain(static_cast<const char*>(sqlite3_column_blob(chains, 0)),
                              static_cast<std::size_t>(sqlite3_column_bytes(chains, 0)));
            // A statement that has been stepped must be reset before it is bound again, or SQLite
            // rejects the new value.
            sqlite3_reset(records);
            sqlite3_bind_blob(records, 1, chain.data(), static_cast<int>(chain.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(records) == SQLITE_ROW) {
                rt::TaggedRecord o = record_of(records, 0);
                long item = std::get<rt::FieldInt>(o.fields[0]).value;
                long qty = std::get<rt::FieldInt>(o.fields[1]).value;
                double ext = std::get<rt::FieldReal>(o.fields[2]).value;
                std::string key = std::to_string(item);
                sqlite3_reset(product);
                sqlite3_bind_blob(product, 1, chain.data(), static_cast<int>(chain.size()), SQLITE_TRANSIENT);
                sqlite3_bind_blob(product, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
                // An ordered item without a product is left out and does not count towards the
                // page.
                if (sqlite3_step(product) != SQLITE_ROW) continue;
                rt::TaggedRecord p = record_of(product, 0);
                const std::string& line = std::get<rt::FieldText>(p.fields[0]).value;
                double price = std::get<rt::FieldReal>(p.fields[1]).value;
                char e[64], pr[64], buf[256];
                money(e, sizeof e, ext);
                money(pr, sizeof pr, price);
                // Item 3 gives quantity 2 and its name, with "$7.98" set right in 15 columns and
                // the unit price "$3.99" on the line below. n is used as the length to append, so
                // the text has to fit buf, as these short names do.
                int n = std::snprintf(buf, sizeof buf, "\t%4ld %-40s     %15s \n\t\t\t\t\t%10s\n\n", qty, line.c_str(),
                                      e, pr);
                out.append(buf, static_cast<std::size_t>(n));
                // The count runs on across categories, so a page break follows every 17th line of
                // the whole listing: 58 breaks for 1,000 items.
                if (++listed % 17 == 0) out += "\n\t*****\n\f\n";
            }
        }
        // product may still stand on a row after its last step. Resetting the statements ends
        // their reads, so that COMMIT can release the read transactions.
        sqlite3_reset(chains);
        sqlite3_reset(records);
        sqlite3_reset(product);
        sqlite3_exec(ord, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(dat, "COMMIT", nullptr, nullptr, nullptr);
        size = out.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.SetComplexityN(state.range(0));
    sqlite3_finalize(chains);
    sqlite3_finalize(records);
    sqlite3_finalize(product);
    sqlite3_close(ord);
    sqlite3_close(dat);
}

BENCHMARK(BM_ComposeInvoice)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteListing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
