#include "catalog_program/catalog_data.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "catalog_program/store_traps.h"
#include "runtime/files.h"

namespace cp {
namespace {

using namespace detail;
using rt::db::IndexHandle;

struct CategoryEntry {
    std::string category;
    IndexHandle index;
    int last = -1;
    std::vector<double> prices;  // by item number, as read at open
    std::vector<std::string> lines;  // the same, when the open read them
};

struct Reader {
    std::optional<tk::Symbol> location;
    std::vector<CategoryEntry> categories;
    std::optional<IndexHandle> system_index;
    std::optional<int> open_error;
    std::string base_name;
};

Reader& reader() {
    static Reader r;
    return r;
}

const CategoryEntry* entry_of(const std::string& category) {
    for (const auto& e : reader().categories)
        if (e.category == category) return &e;
    return nullptr;
}

// The record under the item's key, or nothing (absent key, or an error,
// which is reported).
std::optional<rt::TaggedRecord> record_at(IndexHandle index, int item) {
    std::optional<rt::TaggedRecord> out;
    reported([&] {
        if (auto ref = rt::db::find_key(index, std::to_string(item)))
            out = rt::db::fetch_as<rt::TaggedRecord>(kMaster, *ref);
    });
    return out;
}

// Opens the index of a category and records it; reported on error.
bool add_category(const std::string& name) {
    return reported([&] {
        IndexHandle index = rt::db::open_index(kMaster, name);
        const long keys = rt::db::key_count(index);
        reader().categories.push_back({name, index, static_cast<std::int16_t>(keys - 1), {}, {}});
    });
}

// Reads every product record of the category once and keeps its price. A
// category whose items are not each there under their number, as a record
// of a product's shape, is damage of the file (1317): an item is never
// taken for one the catalog no longer has.
void check_products(CategoryEntry& e) {
    if (e.last < 0) return;
    std::vector<std::optional<double>> prices(static_cast<std::size_t>(e.last) + 1);
    std::vector<std::string> lines(prices.size());
    std::vector<rt::db::KeyedRecord> keyed;
    if (auto code = rt::trap([&] { keyed = rt::db::index_records(e.index); }))
        rt::raise(*code == rt::db::kErrNotOurs ? rt::db::kErrMarkedInvalid : *code);
    for (const auto& k : keyed) {
        int item = -1;
        auto [end, ec] = std::from_chars(k.key.data(), k.key.data() + k.key.size(), item);
        const auto* record = std::get_if<rt::TaggedRecord>(&k.record);
        auto product = record ? product_of(*record) : std::nullopt;
        if (ec != std::errc() || end != k.key.data() + k.key.size() || k.key != std::to_string(item) || item < 0 ||
            item > e.last || prices[static_cast<std::size_t>(item)] || !product)
            rt::raise(rt::db::kErrMarkedInvalid);
        prices[static_cast<std::size_t>(item)] = product->price;
        lines[static_cast<std::size_t>(item)] = std::move(product->line);
    }
    e.prices.clear();
    for (const auto& p : prices) {
        if (!p) rt::raise(rt::db::kErrMarkedInvalid);  // a key whose record is gone
        e.prices.push_back(*p);
    }
    e.lines = std::move(lines);
}

bool classify(const std::string& name) {
    if (name == "Tax" || name == "Shipping") return true;
    if (name == "SYSTEM") {
        std::optional<IndexHandle> index;
        if (reported([&] { index = rt::db::open_index(kMaster, name); })) {
            reader().system_index = index;
            return true;
        }
    }
    return add_category(name);
}

}  // namespace

std::optional<Product> product_of(const rt::TaggedRecord& record) {
    auto f = three_fields<rt::FieldText, rt::FieldReal, rt::FieldText>(record, "line", "price", "desc");
    if (!f) return std::nullopt;
    const auto& [line, price, desc] = *f;
    return Product{line.value, price.value, desc.value};
}

void set_catalog_location(const tk::Symbol& place) { reader().location = place; }

std::optional<tk::Symbol> catalog_location() { return reader().location; }

bool open_catalog(const std::string& base_name) {
    Reader& r = reader();
    rt::trap([] { rt::db::close_database(kMaster); });
    r.categories.clear();
    r.system_index.reset();
    r.open_error.reset();
    if (r.location != kInFile) return false;
    r.base_name = base_name;
    std::vector<std::string> names;
    bool ok = reported([&] { rt::db::open_database(kMaster, base_name + ".DAT"); });
    {
        // Read under one lock where the file allows.
        std::optional<rt::db::Transaction> reading;
        if (ok) rt::trap([&] { reading.emplace(kMaster); });
        ok = ok && reported([&] {
            names = rt::db::chain_names(kMaster);
            // Every data file the builder writes has its sections; a file of
            // ours without them (an order file, for one) is no catalog.
            if (std::find(names.begin(), names.end(), "SYSTEM") == names.end()) {
                reading.reset();
                rt::db::close_database(kMaster);
                rt::raise(rt::db::kErrNotOurs);
            }
        });
        for (std::size_t i = 0; ok && i < names.size(); ++i) ok = classify(names[i]);
        for (auto& e : r.categories)
            if (ok) ok = reported([&] { check_products(e); });
        if (ok && reading) rt::trap([&] { reading->commit(); });
    }
    if (!ok) r.open_error = last_store_error();
    return ok;
}

std::optional<int> catalog_open_error() { return reader().open_error; }

bool catalog_open() { return rt::db::database_open(kMaster); }

std::string category_list() {
    std::string text;
    for (const auto& e : reader().categories) text += e.category + "\n";
    return text;
}

std::vector<std::string> categories() {
    std::vector<std::string> out;
    for (const auto& e : reader().categories) out.push_back(e.category);
    return out;
}

std::optional<int> category_item_count(const std::string& category) {
    if (const auto* e = entry_of(category)) return e->last;
    return std::nullopt;
}

std::optional<rt::TaggedRecord> read_item(const std::string& category, int item) {
    const auto* e = entry_of(category);
    if (!e) return std::nullopt;
    return record_at(e->index, item);
}

std::optional<Product> read_product(const std::string& category, int item) {
    auto record = read_item(category, item);
    if (!record) return std::nullopt;
    return product_of(*record);
}

std::optional<double> catalog_price(const std::string& category, int item) {
    const auto* e = entry_of(category);
    if (!e || item < 0 || static_cast<std::size_t>(item) >= e->prices.size()) return std::nullopt;
    return e->prices[static_cast<std::size_t>(item)];
}

namespace {

std::string line_of_record(const rt::Term& term) {
    const auto* record = std::get_if<rt::TaggedRecord>(&term);
    auto product = record ? product_of(*record) : std::nullopt;
    if (!product) rt::raise(rt::db::kErrMarkedInvalid);
    return product->line;
}

// Whether the open read the category's lines.
bool lines_known(const CategoryEntry& e) { return e.lines.size() == static_cast<std::size_t>(e.last + 1); }

}  // namespace

std::optional<std::string> catalog_line(const std::string& category, int item) {
    const auto* e = entry_of(category);
    if (!e || item < 0 || item > e->last) return std::nullopt;
    if (lines_known(*e)) return e->lines[static_cast<std::size_t>(item)];
    auto ref = rt::db::find_key(e->index, std::to_string(item));
    if (!ref) rt::raise(rt::db::kErrMarkedInvalid);
    return line_of_record(rt::db::fetch_record(kMaster, *ref));
}

const std::vector<std::string>& catalog_lines(const std::string& category) {
    static const std::vector<std::string> none;
    CategoryEntry* e = nullptr;
    for (auto& c : reader().categories)
        if (c.category == category) {
            e = &c;
            break;
        }
    if (!e || e->last < 0) return none;
    if (lines_known(*e)) return e->lines;
    // The keys come in byte order ("10" before "2"): each goes to its number.
    std::vector<std::optional<std::string>> found(static_cast<std::size_t>(e->last) + 1);
    for (const auto& k : rt::db::index_records(e->index)) {
        int item = -1;
        auto [end, ec] = std::from_chars(k.key.data(), k.key.data() + k.key.size(), item);
        if (ec != std::errc() || end != k.key.data() + k.key.size() || item < 0 || item > e->last ||
            found[static_cast<std::size_t>(item)])
            rt::raise(rt::db::kErrMarkedInvalid);
        found[static_cast<std::size_t>(item)] = line_of_record(k.record);
    }
    std::vector<std::string> lines;
    for (auto& line : found) {
        if (!line) rt::raise(rt::db::kErrMarkedInvalid);
        lines.push_back(std::move(*line));
    }
    e->lines = std::move(lines);
    return e->lines;
}

std::optional<ItemPage> read_item_page(const std::string& category, int first, int wanted) {
    const auto* e = entry_of(category);
    if (!e) return std::nullopt;
    const auto limit = static_cast<std::int16_t>(first + wanted - 1);
    const auto count = static_cast<std::int16_t>(std::min<int>(e->last, limit) - first + 1);
    ItemPage page;
    if (count == 0) return page;
    if (count < 0) return std::nullopt;  // the first item is past the end
    for (int item = first; item < first + count; ++item) {
        auto record = record_at(e->index, item);
        if (!record) return std::nullopt;
        page.records.push_back(std::move(*record));
    }
    page.count = count;
    return page;
}

std::optional<rt::StatementList> compiled_script(const std::string& chain) {
    std::optional<rt::StatementList> out;
    reported([&] {
        if (auto ref = rt::db::first_record(kMaster, chain)) out = rt::db::fetch_as<rt::StatementList>(kMaster, *ref);
    });
    return out;
}

std::optional<std::string> system_text(const std::string& key) {
    const auto& index = reader().system_index;
    if (!index) return std::nullopt;
    std::optional<rt::SystemRecord> record;
    reported([&] {
        if (auto ref = rt::db::find_key(*index, key)) record = rt::db::fetch_as<rt::SystemRecord>(kMaster, *ref);
    });
    if (!record || record->key != key) return std::nullopt;
    return record->text;
}

std::optional<rt::Date> catalog_date() {
    std::optional<rt::Date> out;
    reported([&] {
        const std::string wanted = reader().base_name + ".DAT";
        for (const auto& match : rt::find_files(wanted))
            if (rt::matches_mask(match.name, wanted)) {
                out = rt::Date{match.modified.year, match.modified.month, match.modified.day};
                return;
            }
    });
    return out;
}

bool close_catalog() {
    return reported([] { rt::db::close_database(kMaster); });
}

void close_catalog_file() { rt::db::close_database(kMaster); }

void reset_catalog_data() {
    rt::trap([] { rt::db::close_database(kMaster); });
    reader() = Reader{};
}

}  // namespace cp
