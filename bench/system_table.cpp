// The benchmark table: the system's heavy operations, each beside plain
// SQLite doing the same work in the same run (the same records, the same
// transactions and durability, and the formatting where the system formats),
// with the ratios printed at the end. The benchmarks run in rounds, each
// operation just before plain SQLite's, and each round gives a ratio.
//
//   storing a Product Entry text of 1,000 and 10,000 items
//   building a catalog of 20 categories of 500 products
//   the catalog program's start-up on 1,000 and 10,000 order records
//   (and on a small order in catalogs of 1,000, 100,000 and 655,000
//   products, each against the smallest, with the peak of the memory it
//   takes)
//   composing the invoice of an order of 1,000 and 10,000 items
//   one quantity committed on the item screen, with 0, 1,000 and 25,000
//   items of its category ordered (and each against the one with none)
//
// and a few operations beside themselves at a small size, with the ratio of
// the large to the small:
//
//   the catalog program's and the kit's starts in a folder with 20,000 other
//   files, beside their starts in a folder of their own (each program run in
//   a terminal to its first screen; and the catalog program's start-up in
//   process)
//   typing a line of 64k characters into the kit's editors, per key, beside
//   a line of 64 (and in the wrapping editor beside 2k, which fills the
//   window as well)
//
// The stores count their syncs (fsync and fdatasync, the folder's among
// them) per operation: this program's own stand in for the C library's.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ordering_catalog.h"
#include "catalog_program/catalog_data.h"
#include "catalog_program/objects.h"
#include "catalog_program/order_store.h"
#include "catalog_program/screens/card_window.h"
#include "catalog_program/screens/customer_form.h"
#include "catalog_program/screens/input_field.h"
#include "catalog_program/screens/text_display.h"
#include "catalog_program/settings_store.h"
#include "catalog_program/start_state.h"
#include "catalog_store/builder/catalog_builder.h"
#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/products/product_checker.h"
#include "ordering/invoice.h"
#include "runtime/database.h"
#include "runtime/editor.h"
#include "runtime/files.h"
#include "runtime/headless.h"
#include "runtime/held_files.h"
#include "runtime/record_codec.h"
#include "runtime/strings.h"
#include "runtime/windows.h"
#include "tests/support/temp_dir.h"
#include "toolkit/program_hooks.h"

namespace {
std::atomic<long> g_syncs{0};
}  // namespace

extern "C" {

int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    ++g_syncs;
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    ++g_syncs;
    return real(fd);
}

}  // extern "C"

namespace {

// The syncs made while a benchmark's loop is timed, per iteration, as its
// counter "syncs"; made from just before the loop.
class Syncs {
public:
    explicit Syncs(benchmark::State& state) : state_(state), start_(g_syncs) {}
    ~Syncs() {
        if (state_.iterations() > 0)
            state_.counters["syncs"] =
                static_cast<double>(g_syncs - start_ - paused_) / static_cast<double>(state_.iterations());
    }
    Syncs(const Syncs&) = delete;
    Syncs& operator=(const Syncs&) = delete;
    void pause() {
        state_.PauseTiming();
        paused_at_ = g_syncs;
    }
    void resume() {
        paused_ += g_syncs - paused_at_;
        state_.ResumeTiming();
    }

private:
    benchmark::State& state_;
    long start_;
    long paused_ = 0;
    long paused_at_ = 0;
};

// --- Plain SQLite ---

// The database file's tables, as a plain program would make them.
constexpr const char* kPlainSchema =
    "CREATE TABLE records(ref INTEGER PRIMARY KEY AUTOINCREMENT, chain BLOB NOT NULL, data BLOB NOT NULL);"
    "CREATE INDEX records_by_chain ON records(chain);"
    "CREATE TABLE trees(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE, key_length INTEGER NOT NULL,"
    " node_order INTEGER NOT NULL);"
    "CREATE TABLE keys(tree INTEGER NOT NULL, key BLOB NOT NULL, ref INTEGER NOT NULL,"
    " PRIMARY KEY(tree, key, ref)) WITHOUT ROWID;";

class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& bind(int i, std::string_view v) {
        sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bind(int i, sqlite3_int64 v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    bool row() { return sqlite3_step(s_) == SQLITE_ROW; }
    void run() {
        sqlite3_step(s_);
        sqlite3_reset(s_);
    }
    void reset() { sqlite3_reset(s_); }
    std::string_view blob(int col) {
        return {static_cast<const char*>(sqlite3_column_blob(s_, col)),
                static_cast<std::size_t>(sqlite3_column_bytes(s_, col))};
    }
    sqlite3_int64 num(int col) { return sqlite3_column_int64(s_, col); }

private:
    sqlite3_stmt* s_ = nullptr;
};

class PlainDb {
public:
    // A file made new with the tables, or an existing one opened.
    explicit PlainDb(const std::string& file, bool make = true) {
        if (make) ::unlink(file.c_str());
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | (make ? SQLITE_OPEN_CREATE : 0), nullptr);
        exec("PRAGMA synchronous = EXTRA");
        if (make) {
            exec("BEGIN");
            exec(kPlainSchema);
            exec("COMMIT");
        }
        rec_ = std::make_unique<Stmt>(db_, "INSERT INTO records(chain, data) VALUES(?1, ?2)");
        key_ = std::make_unique<Stmt>(db_, "INSERT INTO keys(tree, key, ref) VALUES(?1, ?2, ?3)");
        tree_ = std::make_unique<Stmt>(db_, "INSERT INTO trees(name, key_length, node_order) VALUES(?1, 5, 4)");
    }
    ~PlainDb() {
        rec_.reset();
        key_.reset();
        tree_.reset();
        sqlite3_close(db_);
    }
    sqlite3* get() { return db_; }
    void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    sqlite3_int64 tree(std::string_view name) {
        tree_->bind(1, name).run();
        return sqlite3_last_insert_rowid(db_);
    }
    sqlite3_int64 append(std::string_view chain, std::string_view data) {
        rec_->bind(1, chain).bind(2, data).run();
        return sqlite3_last_insert_rowid(db_);
    }
    void key(sqlite3_int64 tree, std::string_view key, sqlite3_int64 ref) { key_->bind(1, tree).bind(2, key).bind(3, ref).run(); }

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<Stmt> rec_, key_, tree_;
};

// --- The kit's side ---

std::string item_line(int c, int i) { return "Item " + std::to_string(i) + " of group " + std::to_string(c); }

rt::TaggedRecord product(int c, int i) {
    return {{rt::FieldText{"line", item_line(c, i)}, rt::FieldReal{"price", i + 0.25},
             rt::FieldText{"desc", "A longer description of item " + std::to_string(i) + ".\n"}}};
}

std::string product_text(int items) {
    std::string text;
    for (int i = 0; i < items; ++i)
        text += '>' + item_line(0, i) + " $" + std::to_string(i) + ".25\nA longer description of item " +
                std::to_string(i) + ".\n";
    return text;
}

// The kit's directory in a temporary one, with the store ready.
class KitDir {
public:
    KitDir() {
        old_ = rt::current_directory();
        rt::set_current_directory(dir_.str());
        tk::ProgramHooks hooks;
        hooks.error_text = [this](int) {
            ++errors_;
            return std::string();
        };
        tk::install_program_hooks(hooks);
        reset();
    }
    ~KitDir() {
        cs::reset_catalog_store();
        tk::install_program_hooks({});
        rt::set_current_directory(old_);
    }
    void reset() {
        cs::reset_catalog_store();
        cs::set_file_location(cs::kInFile);
        cs::set_maximum_line_item_length(40);
    }
    std::string path(const std::string& name) const { return dir_.str() + "/" + name; }
    int errors() const { return errors_; }

private:
    zuvo_test::TempDir dir_;
    std::string old_;
    int errors_ = 0;
};

void BM_Zuvo_StoreProductText(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KitDir kit;
    const std::string text = product_text(n);
    Syncs syncs(state);
    for (auto _ : state) {
        syncs.pause();
        kit.reset();
        std::filesystem::remove(kit.path("SHOP.DBA"));
        cs::create_catalog_db("SHOP");
        syncs.resume();
        auto items = cs::check_product_text(text);
        if (!items || static_cast<int>(items->size()) != n || !cs::insert_product_records("Books", *items))
            state.SkipWithError("the text was not stored");
    }
    if (kit.errors()) state.SkipWithError("errors were reported");
    state.SetItemsProcessed(state.iterations() * n);
}

// The records of a product text as a plain program reads them: ">line $price"
// then the description (from the end of that line) up to the next ">" line.
std::vector<rt::TaggedRecord> parse_product_text(std::string_view text) {
    std::vector<rt::TaggedRecord> out;
    std::size_t at = 0;
    while (at < text.size() && text[at] == '>') {
        std::size_t eol = text.find('\n', at);
        std::string_view head = text.substr(at + 1, eol - at - 1);
        std::size_t dollar = head.rfind(" $");
        std::size_t next = text.find("\n>", eol);
        next = next == std::string_view::npos ? text.size() : next + 1;
        out.push_back({{rt::FieldText{"line", std::string(head.substr(0, dollar))},
                        rt::FieldReal{"price", std::strtod(std::string(head.substr(dollar + 2)).c_str(), nullptr)},
                        rt::FieldText{"desc", std::string(text.substr(eol, next - eol))}}});
        at = next;
    }
    return out;
}

void BM_Sqlite_StoreProductText(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KitDir kit;
    const std::string text = product_text(n);
    {
        // The same records as the kit stores.
        auto kit_items = cs::check_product_text(text);
        auto plain = parse_product_text(text);
        if (!kit_items || kit_items->size() != plain.size() ||
            rt::encode_term((*kit_items)[n - 1]) != rt::encode_term(plain[n - 1]))
            state.SkipWithError("not the kit's records");
    }
    Syncs syncs(state);
    for (auto _ : state) {
        syncs.pause();
        auto db = std::make_unique<PlainDb>(kit.path("PLAIN.DB"));
        syncs.resume();
        auto records = parse_product_text(text);
        db->exec("BEGIN IMMEDIATE");
        const auto cnt = db->tree("Books-cnt"), idx = db->tree("Books-idx");
        int number = 0;
        for (const auto& r : records) {
            auto ref = db->append("Books", rt::encode_term(r));
            db->key(cnt, std::to_string(++number), ref);
            db->key(idx, rt::to_upper(std::get<rt::FieldText>(r.fields[0]).value), ref);
        }
        db->exec("COMMIT");
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

constexpr int kCategories = 20;
constexpr int kPerCategory = 500;
constexpr std::size_t kProgramSize = 4 * 1024 * 1024;

const std::vector<std::pair<std::string, std::string>> kSections = {
    {"Title", "The Shop\n"}, {"News", "New items every week.\n"}, {"Letter Head", "The Shop\n1 Main St.\n"},
    {"Payment", "VISA\nCheck\n"}, {"Footer", "Thank you.\n"}};

std::string group(int c) { return "Group " + std::to_string(c); }

// A catalog of 20 x 500 products, and a catalog program of the real size.
void make_catalog_to_build() {
    {
        std::string program(kProgramSize, '\x7F');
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
        cs::insert_product_records(group(c), records);
        categories += group(c) + "\n";
    }
    cs::set_catalog_setting("Categories", categories);
}

// The records of a built data file: the sections and every product.
bool built_whole(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    long n = 0;
    {
        Stmt count(db, "SELECT count(*) FROM records");
        if (count.row()) n = count.num(0);
    }
    sqlite3_close(db);
    return n == static_cast<long>(kSections.size()) + kCategories * kPerCategory;
}

void BM_Zuvo_BuildCatalog(benchmark::State& state) {
    KitDir kit;
    make_catalog_to_build();
    Syncs syncs(state);
    for (auto _ : state)
        if (!cs::make_catalog("OUT")) state.SkipWithError("the build failed");
    if (kit.errors()) state.SkipWithError("errors were reported");
    if (!built_whole(kit.path("OUT/SHOP.DAT"))) state.SkipWithError("not every record was written");
    state.SetItemsProcessed(state.iterations() * kCategories * kPerCategory);
}

void copy_program(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    std::vector<char> buf(64 * 1024);
    for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;)
        if (::write(out, buf.data(), static_cast<std::size_t>(n)) != n) break;
    ::close(in);
    ::close(out);
}

// The same build with plain SQLite: the sections and every product read from
// the kit's own catalog file in one read transaction, written to a new file
// in one write transaction, each product with its number key; the program
// copied; both put in place by renaming.
void BM_Sqlite_BuildCatalog(benchmark::State& state) {
    KitDir kit;
    make_catalog_to_build();
    cs::reset_catalog_store();
    std::filesystem::create_directory(kit.path("PLAIN"));
    const std::string dat = kit.path("PLAIN/SHOP.DAT"), new_dat = kit.path("PLAIN/SHOP.DA$");
    const std::string exe = kit.path("PLAIN/SHOP.EXE"), new_exe = kit.path("PLAIN/SHOP.EX$");
    Syncs syncs(state);
    for (auto _ : state) {
        sqlite3* src = nullptr;
        sqlite3_open_v2(kit.path("SHOP.DBA").c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
        {
            Stmt section(src,
                         "SELECT r.data FROM keys k JOIN trees t ON t.id = k.tree JOIN records r ON r.ref = k.ref"
                         " WHERE t.name = CAST('SYSTEM' AS BLOB) AND k.key = ?1");
            Stmt products(src,
                          "SELECT k.key, r.data FROM keys k JOIN trees t ON t.id = k.tree JOIN records r ON r.ref = k.ref"
                          " WHERE t.name = ?1 ORDER BY k.ref DESC");
            PlainDb out(new_dat);
            sqlite3_exec(src, "BEGIN", nullptr, nullptr, nullptr);
            out.exec("BEGIN IMMEDIATE");
            const auto system = out.tree("SYSTEM");
            for (const auto& s : kSections) {
                section.bind(1, s.first);
                if (section.row()) out.key(system, s.first, out.append("SYSTEM", section.blob(0)));
                section.reset();
            }
            for (int c = 0; c < kCategories; ++c) {
                const std::string chain = group(c);
                const auto tree = out.tree(chain);
                products.bind(1, chain + "-cnt");
                while (products.row()) {
                    auto record = std::get<rt::TaggedRecord>(rt::decode_term(products.blob(1)));
                    out.key(tree, products.blob(0), out.append(chain, rt::encode_term(record)));
                }
                products.reset();
            }
            out.exec("COMMIT");
            sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(src);
        copy_program(kit.path("ZUVO.PRG"), new_exe);
        std::rename(new_dat.c_str(), dat.c_str());
        std::rename(new_exe.c_str(), exe.c_str());
    }
    if (!built_whole(dat)) state.SkipWithError("not every record was written");
    state.SetItemsProcessed(state.iterations() * kCategories * kPerCategory);
}

// --- The catalog program's start-up ---

// SHOP.DAT of 20 categories of `products` / 20 items each, and SHOP.ORD of
// `ordered` items of each category spread evenly over it (every item when
// they are as many), made in a directory of their own.
struct StartFiles {
    zuvo_test::TempDir dir;
    StartFiles(int products, int ordered) {
        rt::set_current_directory(dir.str());
        const int per_category = products / kCategories;
        cs::set_file_location(cs::kInFile);
        cs::create_catalog_data_file("SHOP.DAT");
        {
            rt::db::Transaction t(rt::db::Selector::master);  // the data file's, as a build writes it
            cs::store_data_file_setting("Title", "Bench\n");
            for (int c = 0; c < kCategories; ++c)
                for (int i = 0; i < per_category; ++i) cs::store_data_file_record(group(100 + c), i, product(c, i));
            t.commit();
        }
        cs::close_catalog_data_file();
        cp::set_catalog_location(cp::kInFile);
        cp::open_catalog("SHOP");
        cp::create_order_file("SHOP");
        {
            rt::db::Transaction t(rt::db::Selector::quantity);
            const int step = per_category / ordered;
            for (int c = 0; c < kCategories; ++c)
                for (int k = 0; k < ordered; ++k) {
                    const int i = k * step + step / 2;
                    cp::store_item(group(100 + c), i, cp::order_record({i, 2, 2 * (i + 0.25)}));
                }
            t.commit();
        }
        cp::close_order_file();
        cp::close_catalog();
    }
};

// SHOP.ORD with one record per item, per size of the order.
struct OrderFiles : StartFiles {
    explicit OrderFiles(int records) : StartFiles(records, records / kCategories) {}
};

OrderFiles& order_files(int records) {
    static std::map<int, std::unique_ptr<OrderFiles>> made;
    auto& f = made[records];
    if (!f) f = std::make_unique<OrderFiles>(records);
    rt::set_current_directory(f->dir.str());
    return *f;
}

// <name>.DAT and <name>.ORD opened, every order record checked against the
// catalog and its amount set from the present price, the category subtotals
// summed.
void BM_Zuvo_StartupOrder(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    order_files(records);
    tk::install_program_hooks({});
    double total = 0;
    for (auto _ : state) {
        cp::set_catalog_location(cp::kInFile);
        if (!cp::open_catalog("SHOP") || !cp::open_existing_order_file("SHOP")) state.SkipWithError("not opened");
        auto kept = cp::reconcile_order();
        if (!kept) state.SkipWithError("not read");
        for (const auto& c : *kept) total += c.subtotal;
        cp::close_order_file();
        cp::close_catalog();
    }
    // Each category's order: 2 x (i + 0.25) for every item i.
    const int per = records / kCategories;
    const double once = 2.0 * kCategories * (per * (per - 1) / 2 + 0.25 * per);
    if (total != static_cast<double>(state.iterations()) * once) state.SkipWithError("wrong subtotal");
    state.SetItemsProcessed(state.iterations() * records);
}

// The same with plain SQLite: in one write transaction of the order file and
// one read transaction of the data file, every order record by category, the
// line kept with each (the category's second chain in the same file) and the
// price and line of every product of each ordered category, all decoded; each
// kept line compared with its product's, the amounts summed by category.
void BM_Sqlite_StartupOrder(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::string dir = order_files(records).dir.str();
    double total = 0;
    long moved = 0;
    for (auto _ : state) {
        PlainDb ord(dir + "/SHOP.ORD", false);
        sqlite3* dat = nullptr;
        sqlite3_open_v2((dir + "/SHOP.DAT").c_str(), &dat, SQLITE_OPEN_READONLY, nullptr);
        {
            Stmt chains(ord.get(), "SELECT DISTINCT chain FROM records ORDER BY chain");
            Stmt orders(ord.get(), "SELECT ref, data FROM records WHERE chain = ?1 ORDER BY ref");
            Stmt products(dat,
                          "SELECT k.key, r.data FROM keys k JOIN trees t ON t.id = k.tree JOIN records r ON r.ref = k.ref"
                          " WHERE t.name = ?1 ORDER BY k.key");
            ord.exec("BEGIN IMMEDIATE");
            sqlite3_exec(dat, "BEGIN", nullptr, nullptr, nullptr);
            while (chains.row()) {
                const std::string chain(chains.blob(0));
                if (!chain.empty() && chain.front() == '\n') continue;  // a category's lines, read with its order
                struct Shown {
                    double price;
                    std::string line;
                };
                std::map<long, Shown> shown;
                products.bind(1, chain);
                while (products.row()) {
                    auto record = std::get<rt::TaggedRecord>(rt::decode_term(products.blob(1)));
                    shown[std::strtol(std::string(products.blob(0)).c_str(), nullptr, 10)] = {
                        std::get<rt::FieldReal>(record.fields[1]).value,
                        std::move(std::get<rt::FieldText>(record.fields[0]).value)};
                }
                products.reset();
                orders.bind(1, chain);
                double sum = 0;
                while (orders.row()) {
                    auto e = cp::order_entry(std::get<rt::TaggedRecord>(rt::decode_term(orders.blob(1))));
                    if (!e) continue;
                    auto p = shown.find(e->item);
                    if (p != shown.end()) sum += e->qty * p->second.price;
                }
                orders.reset();
                orders.bind(1, "\n" + chain);
                while (orders.row()) {
                    auto record = std::get<rt::TaggedRecord>(rt::decode_term(orders.blob(1)));
                    auto p = shown.find(static_cast<long>(std::get<rt::FieldInt>(record.fields[0]).value));
                    if (p == shown.end() || p->second.line != std::get<rt::FieldText>(record.fields[1]).value)
                        ++moved;
                }
                orders.reset();
                total += sum;
            }
            sqlite3_exec(dat, "COMMIT", nullptr, nullptr, nullptr);
            ord.exec("COMMIT");
        }
        sqlite3_close(dat);
    }
    benchmark::DoNotOptimize(total);
    if (moved != 0) state.SkipWithError("a kept line differs from its product's");
    state.SetItemsProcessed(state.iterations() * records);
}

// --- The catalog program's start against the catalog's size ---

// Bytes that operator new has given out and not taken back, and their peak,
// counted only while a start is measured.
bool g_counting = false;
std::size_t g_heap_now = 0;
std::size_t g_heap_peak = 0;

// The start-up's reading of both files, as BM_Zuvo_StartupOrder, on a
// small order in catalogs of 1,000, 100,000 and 655,000 products: its time,
// and the peak of the memory it takes (the program's heap and SQLite's) in kB.
void BM_Zuvo_StartCatalog(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    static std::map<int, std::unique_ptr<StartFiles>> made;
    auto& files = made[products];
    if (!files) files = std::make_unique<StartFiles>(products, 5);
    rt::set_current_directory(files->dir.str());
    tk::install_program_hooks({});
    double peak_kb = 0;
    for (auto _ : state) {
        const std::size_t heap_before = g_heap_now;
        g_heap_peak = g_heap_now;
        const sqlite3_int64 sqlite_before = sqlite3_memory_used();
        sqlite3_memory_highwater(1);
        g_counting = true;
        cp::set_catalog_location(cp::kInFile);
        if (!cp::open_catalog("SHOP") || !cp::open_existing_order_file("SHOP")) state.SkipWithError("not opened");
        auto kept = cp::reconcile_order();
        if (!kept || kept->size() != static_cast<std::size_t>(kCategories)) state.SkipWithError("not read");
        cp::close_order_file();
        cp::close_catalog();
        g_counting = false;
        peak_kb = static_cast<double>(g_heap_peak - heap_before) / 1024.0 +
                  static_cast<double>(sqlite3_memory_highwater(0) - sqlite_before) / 1024.0;
    }
    state.counters["peak_kb"] = peak_kb;
    state.SetItemsProcessed(state.iterations());
}

// --- The invoice ---

std::map<std::string, int> invoice_categories(int items) {
    std::map<std::string, int> out;
    for (int c = 0; c < 10; ++c) out["Category " + std::to_string(c)] = items / 10;
    return out;
}

// The catalogs of the invoice and commit benchmarks, by name: one open at a
// time, since the catalog program has one catalog.
std::map<std::string, std::unique_ptr<ord_bench::BenchCatalog>>& open_catalogs() {
    static std::map<std::string, std::unique_ptr<ord_bench::BenchCatalog>> made;
    return made;
}

// The catalog of that name, made by `make` when it is not the open one.
template <class Make>
ord_bench::BenchCatalog& bench_catalog(const std::string& name, Make&& make) {
    auto& made = open_catalogs();
    if (auto found = made.find(name); found != made.end()) return *found->second;
    made.clear();
    return *(made[name] = make());
}

// One catalog with an order of every item, per size, built once.
ord_bench::BenchCatalog& invoice_catalog(int items) {
    return bench_catalog("invoice " + std::to_string(items), [items] {
        auto made = std::make_unique<ord_bench::BenchCatalog>(invoice_categories(items));
        made->order_all(invoice_categories(items));
        return made;
    });
}

// After a round: the catalog program's files closed, so that the kit's
// benchmarks of the next round find them so, and back in the directory the
// round started from (the catalogs' directories are gone).
void end_round(const std::string& directory) {
    cp::reset_order_store();
    cp::reset_catalog_data();
    rt::set_current_directory(directory);
    open_catalogs().clear();
}

ord::InvoiceSources invoice_sources() {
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

void BM_Zuvo_ComposeInvoice(benchmark::State& state) {
    invoice_catalog(static_cast<int>(state.range(0)));
    ord::InvoiceSources sources = invoice_sources();
    std::size_t size = 0;
    for (auto _ : state) {
        auto text = ord::compose_invoice(sources);
        if (!text) state.SkipWithError("no invoice");
        size = text ? text->size() : 0;
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// "$1,234.50" from an amount, as snprintf and a loop make it.
std::string money(double amount) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", amount);
    const char* point = std::strchr(digits, '.');
    std::string out = "$";
    const std::size_t whole = static_cast<std::size_t>(point - digits);
    for (std::size_t i = 0; i < whole; ++i) {
        if (i && (whole - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + point;
}

// The invoice made with plain SQLite and snprintf: the ordered records of
// every category in ref order, each product found by its number key, the
// item entries in pages of 17 with the page head, the footer and the page
// line, in one read transaction of each file.
void BM_Sqlite_ComposeInvoice(benchmark::State& state) {
    auto& cat = invoice_catalog(static_cast<int>(state.range(0)));
    sqlite3* ord = nullptr;
    sqlite3* dat = nullptr;
    sqlite3_open_v2((cat.program_dir + "/SHOP.ORD").c_str(), &ord, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2((cat.program_dir + "/SHOP.DAT").c_str(), &dat, SQLITE_OPEN_READONLY, nullptr);
    std::size_t size = 0;
    {
        Stmt chains(ord, "SELECT DISTINCT chain FROM records ORDER BY chain");
        Stmt records(ord, "SELECT data FROM records WHERE chain = ?1 ORDER BY ref");
        Stmt product(dat,
                     "SELECT r.data FROM trees t JOIN keys k ON k.tree = t.id JOIN records r ON r.ref = k.ref "
                     "WHERE t.name = ?1 AND k.key = ?2 ORDER BY k.ref LIMIT 1");
        Stmt section(dat,
                     "SELECT r.data FROM keys k JOIN trees t ON t.id = k.tree JOIN records r ON r.ref = k.ref"
                     " WHERE t.name = CAST('SYSTEM' AS BLOB) AND k.key = ?1");
        std::string stars(67, '*');
        stars.front() = '\t';
        stars.back() = '\n';
        for (auto _ : state) {
            sqlite3_exec(ord, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_exec(dat, "BEGIN", nullptr, nullptr, nullptr);
            std::string footer = "\t";
            section.bind(1, "Footer");
            if (section.row()) footer += std::get<rt::SystemRecord>(rt::decode_term(section.blob(0))).text;
            section.reset();
            std::vector<std::string> entries;
            while (chains.row()) {
                const std::string chain(chains.blob(0));
                records.bind(1, chain);
                while (records.row()) {
                    auto o = std::get<rt::TaggedRecord>(rt::decode_term(records.blob(0)));
                    auto e = cp::order_entry(o);
                    if (!e) continue;
                    product.bind(1, chain).bind(2, std::to_string(e->item));
                    if (product.row()) {
                        auto p = std::get<rt::TaggedRecord>(rt::decode_term(product.blob(0)));
                        const std::string& line = std::get<rt::FieldText>(p.fields[0]).value;
                        char buf[256];
                        int n = std::snprintf(buf, sizeof buf, "\t%4d %-40s     %15s \n\t\t\t\t\t%10s\n\n", e->qty,
                                              line.c_str(), money(e->ext).c_str(),
                                              money(std::get<rt::FieldReal>(p.fields[1]).value).c_str());
                        entries.emplace_back(buf, static_cast<std::size_t>(n));
                    }
                    product.reset();
                }
                records.reset();
            }
            chains.reset();
            sqlite3_exec(ord, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_exec(dat, "COMMIT", nullptr, nullptr, nullptr);
            const int pages = 1 + static_cast<int>((entries.size() + 16) / 17);
            std::string out;
            for (int page = 2; page <= pages; ++page) {
                out += "\t Qty Description                     Price               Extended\n";
                out += stars;
                for (std::size_t i = (page - 2) * 17u; i < entries.size() && i < (page - 1) * 17u; ++i) out += entries[i];
                out += "\n";
                out += stars;
                out += footer;
                char line[80];
                std::snprintf(line, sizeof line, "\n\t\t\t\t\t\t            Page %2d of %2d\n\f\n", page, pages);
                out += line;
            }
            size = out.size();
            benchmark::DoNotOptimize(size);
        }
    }
    sqlite3_close(ord);
    sqlite3_close(dat);
    state.counters["bytes"] = static_cast<double>(size);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// --- The catalog program's start beside other files ---

// Writes `others` files beside a program's files.
void add_other_files(const std::string& dir, int others) {
    for (int i = 0; i < others; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, i % 2 ? "IMG_%05d.JPG" : "notes-%05d.txt", i);
        zuvo_test::write_file(std::filesystem::path(dir) / name, "x");
    }
}

// A built catalog of 20 categories of 50 products, its SHOP.DAT and SHOP.EXE
// in a folder of their own, with `others` other files beside them (a stick's
// root, a downloads folder).
struct StartFolder {
    std::unique_ptr<ord_bench::BenchCatalog> catalog;
    explicit StartFolder(int others) {
        std::map<std::string, int> categories;
        for (int c = 0; c < kCategories; ++c) categories[group(c)] = 50;
        catalog = std::make_unique<ord_bench::BenchCatalog>(categories);
        cp::close_order_file();
        cp::close_catalog();
        // A customer's folder after a Quit: the settings are there.
        zuvo_test::write_file(std::filesystem::path(catalog->program_dir) / "SHOP.CFG",
                              "start_window_colors(7,7)\r\nstart_menu_colors(7,7,15,112)\r\n");
        add_other_files(catalog->program_dir, others);
    }
};

StartFolder& start_folder(int others) {
    static std::map<int, std::unique_ptr<StartFolder>> made;
    auto& f = made[others];
    if (!f) f = std::make_unique<StartFolder>(others);
    return *f;
}

// The program run in an 80x25 terminal, from its start until the screen
// shows `shown`; then ended.
void time_start(benchmark::State& state, const std::string& exe, const std::string& shown) {
    for (auto _ : state) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        int terminal = -1;
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
        if (child == 0) {
            ::setenv("TERM", "xterm", 1);
            ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (child < 0) {
            state.SkipWithError("no terminal");
            break;
        }
        std::string output;
        bool seen = false;
        char buf[4096];
        while (!seen) {
            pollfd p{terminal, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) break;
            const ssize_t n = ::read(terminal, buf, sizeof buf);
            if (n <= 0) break;
            output.append(buf, static_cast<std::size_t>(n));
            seen = output.find(shown) != std::string::npos;
        }
        state.PauseTiming();
        ::kill(child, SIGTERM);
        while (::read(terminal, buf, sizeof buf) > 0) {
        }
        ::waitpid(child, nullptr, 0);
        ::close(terminal);
        if (!seen) state.SkipWithError("the program did not come up");
        state.ResumeTiming();
    }
}

// The catalog program run as SHOP.EXE, to its credits ("Press any key to
// continue").
void BM_Zuvo_ProgramStartBesideFiles(benchmark::State& state) {
    StartFolder& folder = start_folder(static_cast<int>(state.range(0)));
    const std::string exe = folder.catalog->program_dir + "/SHOP.EXE";
    std::filesystem::copy_file(ZUVO_CATALOG_PROGRAM, exe, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
    cp::close_order_file();
    cp::close_catalog();
    time_start(state, exe, "continue");
}

// The kit in a copy of its program folder, to its menu bar and the line
// that names the active file.
void BM_Zuvo_KitStartBesideFiles(benchmark::State& state) {
    static std::map<int, std::unique_ptr<zuvo_test::TempDir>> made;
    auto& dir = made[static_cast<int>(state.range(0))];
    if (!dir) {
        dir = std::make_unique<zuvo_test::TempDir>();
        for (const auto& f : std::filesystem::directory_iterator(ZUVO_DIST_DIR))
            std::filesystem::copy(f.path(), dir->path() / f.path().filename());
        add_other_files(dir->str(), static_cast<int>(state.range(0)));
    }
    time_start(state, dir->str() + "/ZUVO", "Active File");
}

// Everything the catalog program does before its credits: the data file
// opened and checked, the order file made on the first start and opened on
// the later ones, the leftovers of a killed run looked for, the screens.
void BM_Zuvo_StartBesideFiles(benchmark::State& state) {
    StartFolder& folder = start_folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        cp::reset_order_store();
        cp::reset_catalog_data();
        cp::reset_objects();
        cp::reset_start_state();
        cp::clear_settings_store();
        cp::reset_text_display();
        cp::reset_input_field();
        cp::reset_customer_form();
        cp::reset_card_window();
        rt::start_headless();
        tk::reset_toolkit();
        rt::set_program_path(folder.catalog->program_dir + "/SHOP.EXE");
        cp::install_catalog_hooks();
        ord::install_ordering_link();
        state.ResumeTiming();
        if (cp::catalog_main()) state.SkipWithError("the start failed");
        state.PauseTiming();
        cp::close_order_file();
        cp::close_catalog();
        state.ResumeTiming();
    }
}

// --- Typing a long line ---

// One line typed key by key into an editor as the kit opens them, with the
// status line: the scrolling one of the Title (words and blanks), and the
// wrapping one of the News (one word: a line without blanks stays one line
// there). The time is per key.
void type_line(benchmark::State& state, bool text_mode) {
    const auto keys = static_cast<std::size_t>(state.range(0));
    rt::start_headless();
    rt::make_window(1, 0x07, 0x07, "", text_mode ? 8 : 4, 0, text_mode ? 16 : 17, text_mode ? 80 : 59, true,
                    rt::kCentredTitle, rt::kSingleFrame);
    const std::string words = "Every item ships within a week of the order. ";
    std::string line;
    for (std::size_t i = 0; line.size() < keys; ++i) line += text_mode ? static_cast<char>('a' + i % 26) : words[i % words.size()];
    line.resize(keys);
    rt::EditOptions o;
    o.text_mode = text_mode;
    o.status_line = true;
    for (auto _ : state) {
        const rt::EditId id = rt::open_edit("", o);
        for (char c : line) rt::send_edit_key(id, static_cast<unsigned char>(c));
        state.PauseTiming();
        if (rt::edit_text(id) != line) state.SkipWithError("not the line typed");
        rt::close_edit(id);
        state.ResumeTiming();
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Zuvo_TypeLine(benchmark::State& state) { type_line(state, false); }
void BM_Zuvo_TypeLineWrapped(benchmark::State& state) { type_line(state, true); }

// --- One quantity committed ---

// Categories of 25,001 items each, of which 0, 1,000 or 25,000 are ordered
// (items 1 on); the quantity is typed on item 0, the first row.
constexpr int kCommitItems = 25001;
const std::vector<int> kCommitOrdered = {0, 1000, 25000};

std::string commit_category(int ordered) { return "Ordered " + std::to_string(ordered); }

ord_bench::BenchCatalog& commit_catalog() {
    return bench_catalog("commit", [] {
        std::map<std::string, int> categories;
        for (int ordered : kCommitOrdered) categories[commit_category(ordered)] = kCommitItems;
        auto made = std::make_unique<ord_bench::BenchCatalog>(categories);
        rt::db::Transaction t(rt::db::Selector::quantity);
        for (int ordered : kCommitOrdered)
            for (int i = 1; i <= ordered; ++i)
                ord_bench::require(cp::store_item(commit_category(ordered), i, cp::order_record({i, 2, 2 * (i + 0.99)})),
                                   "order");
        t.commit();
        return made;
    });
}

constexpr int kEnter = 0x0D, kEsc = 0x1B, kBackspace = 0x11B;

// On the item screen: the quantity of item 0 typed anew (3 and 4 in turn)
// and Enter, which stores it in the order file and sets the category's
// subtotal. One commit before the timing, so that every timed one replaces
// the item's record.
void BM_Zuvo_CommitQuantity(benchmark::State& state) {
    const int ordered = static_cast<int>(state.range(0));
    commit_catalog();
    const std::string category = commit_category(ordered);
    if (!ord::run_item_list(category)) {
        state.SkipWithError("no item screen");
        return;
    }
    int qty = 3;
    auto commit = [&] {
        qty = 7 - qty;
        ord::item_list_key(kBackspace);
        ord::item_list_key('0' + qty);
        ord::item_list_key(kEnter);
    };
    commit();
    {
        Syncs syncs(state);
        for (auto _ : state) commit();
    }
    ord::item_list_key(kEsc);
    auto record = cp::read_order_item(category, 0);
    auto entry = record ? cp::order_entry(*record) : std::nullopt;
    if (!entry || entry->qty != qty) state.SkipWithError("the quantity was not stored");
    state.SetItemsProcessed(state.iterations());
}

// Plain SQLite: one table of the order, keyed by category and item, with the
// same number of records of the category; one UPSERT of the item's encoded
// record per transaction.
struct PlainOrders {
    zuvo_test::TempDir dir;
    std::string file = dir.str() + "/PLAIN.ORD";
    explicit PlainOrders(int ordered) {
        PlainDb db(file);
        db.exec("BEGIN IMMEDIATE");
        db.exec("CREATE TABLE orders(category BLOB NOT NULL, item INTEGER NOT NULL, data BLOB NOT NULL,"
                " PRIMARY KEY(category, item)) WITHOUT ROWID");
        Stmt insert(db.get(), "INSERT INTO orders(category, item, data) VALUES(?1, ?2, ?3)");
        const std::string category = commit_category(ordered);
        for (int i = 1; i <= ordered; ++i)
            insert.bind(1, category).bind(2, i).bind(3, rt::encode_term(cp::order_record({i, 2, 2 * (i + 0.99)}))).run();
        db.exec("COMMIT");
    }
};

void BM_Sqlite_CommitQuantity(benchmark::State& state) {
    const int ordered = static_cast<int>(state.range(0));
    static std::map<int, std::unique_ptr<PlainOrders>> made;
    auto& files = made[ordered];
    if (!files) files = std::make_unique<PlainOrders>(ordered);
    PlainDb db(files->file, false);
    const std::string category = commit_category(ordered);
    Stmt upsert(db.get(),
                "INSERT INTO orders(category, item, data) VALUES(?1, ?2, ?3)"
                " ON CONFLICT(category, item) DO UPDATE SET data = excluded.data");
    int qty = 3;
    auto commit = [&] {
        qty = 7 - qty;
        db.exec("BEGIN IMMEDIATE");
        upsert.bind(1, category).bind(2, 0).bind(3, rt::encode_term(cp::order_record({0, qty, qty * 0.99}))).run();
        db.exec("COMMIT");
    };
    commit();
    {
        Syncs syncs(state);
        for (auto _ : state) commit();
    }
    state.SetItemsProcessed(state.iterations());
}

// The kit's benchmarks come first: the catalog program's ones leave its
// catalog open.
BENCHMARK(BM_Zuvo_StoreProductText)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_StoreProductText)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_StoreProductText)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_StoreProductText)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_BuildCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_BuildCatalog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_StartupOrder)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_StartupOrder)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_StartupOrder)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_StartupOrder)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_StartCatalog)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_StartCatalog)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_StartCatalog)->Arg(655000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_ComposeInvoice)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_ComposeInvoice)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_ComposeInvoice)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_ComposeInvoice)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_CommitQuantity)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_CommitQuantity)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_CommitQuantity)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_CommitQuantity)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_CommitQuantity)->Arg(25000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_CommitQuantity)->Arg(25000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_ProgramStartBesideFiles)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_ProgramStartBesideFiles)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_KitStartBesideFiles)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_KitStartBesideFiles)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_StartBesideFiles)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_StartBesideFiles)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_TypeLine)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_TypeLine)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_TypeLineWrapped)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_TypeLineWrapped)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zuvo_TypeLineWrapped)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

// The console output of every round, and then the table: each operation's
// time beside plain SQLite's, and their ratio.
class TableReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& context) override {
        return rounds_ > 0 || ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations == 0 || r.run_type != Run::RT_Iteration) continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            double ms = r.real_accumulated_time * 1e3 / static_cast<double>(r.iterations);
            if (auto keys = r.counters.find("keys"); keys != r.counters.end() && keys->second.value > 0)
                ms /= keys->second.value;  // per key
            auto& times = times_[name];
            times.resize(static_cast<std::size_t>(rounds_) + 1);
            times.back() = ms;
            if (auto peak = r.counters.find("peak_kb"); peak != r.counters.end()) {
                auto& values = counters_["peak_kb"][name];
                values.resize(static_cast<std::size_t>(rounds_) + 1);
                values.back() = peak->second.value;
            }
            if (auto syncs = r.counters.find("syncs"); syncs != r.counters.end()) syncs_[name] = syncs->second.value;
            if (std::find(order_.begin(), order_.end(), name) == order_.end()) order_.push_back(name);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        ++rounds_;
    }

    // Medians over the rounds, and each round's ratio: its median and range.
    void print_table() const {
        std::printf("\nmedians of %d rounds, each timing every operation next to plain SQLite\n", rounds_);
        std::printf("%-28s %10s %10s %8s %17s %13s\n", "operation", "ZUVO ms", "SQLite ms", "ratio", "range",
                    "syncs Z/S");
        for (const std::string& name : order_) {
            if (name.rfind("BM_Zuvo_", 0) != 0) continue;
            const std::string what = name.substr(8);
            auto plain = times_.find("BM_Sqlite_" + what);
            if (plain == times_.end()) continue;
            const auto& z = times_.at(name);
            std::vector<double> ratios, zs, ps;
            for (std::size_t i = 0; i < z.size() && i < plain->second.size(); ++i) {
                if (z[i] <= 0 || plain->second[i] <= 0) continue;  // not run in that round
                zs.push_back(z[i]);
                ps.push_back(plain->second[i]);
                ratios.push_back(z[i] / plain->second[i]);
            }
            if (ratios.empty()) continue;
            const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
            std::printf("%-28s %10.2f %10.2f %7.2fx %7.2fx - %5.2fx", what.c_str(), median(zs), median(ps),
                        median(ratios), *lo, *hi);
            auto zsyncs = syncs_.find(name), psyncs = syncs_.find(plain->first);
            if (zsyncs != syncs_.end() && psyncs != syncs_.end())
                std::printf(" %6.1f/%-6.1f", zsyncs->second, psyncs->second);
            std::printf("\n");
        }
        print_growth("BM_Zuvo_StartCatalog/", "1000");
        print_counter("BM_Zuvo_StartCatalog/", "peak_kb");
        print_growth("BM_Zuvo_CommitQuantity/", "0");
        print_growth("BM_Zuvo_ProgramStartBesideFiles/", "0");
        print_growth("BM_Zuvo_KitStartBesideFiles/", "0");
        print_growth("BM_Zuvo_StartBesideFiles/", "0");
        print_growth("BM_Zuvo_TypeLine/", "64", "us", 1e3);  // per key
        print_growth("BM_Zuvo_TypeLineWrapped/", "64", "us", 1e3);
    }

    // Each size of an operation against its smallest, in every round: the
    // median ratio and its range.
    void print_growth(const std::string& operation, const std::string& base, const char* unit = "ms",
                      double per_ms = 1) const {
        auto first = times_.find(operation + base);
        if (first == times_.end()) return;
        const std::string title = "against " + operation.substr(8) + base;
        std::printf("\n%-28s %10s %10s %8s %17s\n", title.c_str(), unit, unit, "ratio", "range");
        for (const std::string& name : order_) {
            if (name.rfind(operation, 0) != 0 || name == first->first) continue;
            const auto& z = times_.at(name);
            std::vector<double> ratios, zs, bs;
            for (std::size_t i = 0; i < z.size() && i < first->second.size(); ++i) {
                if (z[i] <= 0 || first->second[i] <= 0) continue;
                zs.push_back(z[i]);
                bs.push_back(first->second[i]);
                ratios.push_back(z[i] / first->second[i]);
            }
            if (ratios.empty()) continue;
            const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
            std::printf("%-28s %10.3f %10.3f %7.2fx %7.2fx - %5.2fx\n", name.substr(8).c_str(), median(zs) * per_ms,
                        median(bs) * per_ms, median(ratios), *lo, *hi);
        }
    }

    // A counter of each size of an operation: its median and range over the
    // rounds.
    void print_counter(const std::string& operation, const std::string& counter) const {
        auto found = counters_.find(counter);
        if (found == counters_.end()) return;
        std::printf("\n%-28s %10s %17s\n", (operation.substr(8) + " " + counter).c_str(), "median", "range");
        for (const auto& [name, values] : found->second) {
            if (name.rfind(operation, 0) != 0 || values.empty()) continue;
            const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
            std::printf("%-28s %10.0f %8.0f - %6.0f\n", name.substr(8).c_str(), median(values), *lo, *hi);
        }
    }

private:
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> times_;  // by round; 0 where not run
    std::map<std::string, std::map<std::string, std::vector<double>>> counters_;  // counter, operation, by round
    std::map<std::string, double> syncs_;  // per operation, in the last round
    std::vector<std::string> order_;
    int rounds_ = 0;
};

}  // namespace

// The heap that the start's memory counts: every operator new and delete,
// counted while g_counting is set.
void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    if (g_counting) {
        g_heap_now += malloc_usable_size(p);
        g_heap_peak = std::max(g_heap_peak, g_heap_now);
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (p && g_counting) g_heap_now -= std::min(g_heap_now, malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

// --benchmark_repetitions=N (default 5) runs N rounds of the benchmarks, so
// that in every round each operation is timed just before plain SQLite's;
// the ratio is taken in each round.
int main(int argc, char** argv) {
    int rounds = 5;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        constexpr std::string_view flag = "--benchmark_repetitions=";
        if (std::string_view(argv[i]).rfind(flag, 0) == 0)
            rounds = std::max(1, std::atoi(argv[i] + flag.size()));
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    TableReporter reporter;
    const std::string directory = rt::current_directory();
    for (int round = 0; round < rounds; ++round) {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        end_round(directory);
    }
    reporter.print_table();
    benchmark::Shutdown();
    return 0;
}
