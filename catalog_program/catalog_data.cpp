#include "catalog_program/catalog_data.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "catalog_program/store_traps.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/record_codec.h"

namespace cp {
namespace {

using namespace detail;
using rt::db::IndexHandle;

struct CategoryEntry {
    std::string category;
    IndexHandle index;
    int last = -1;
    std::vector<std::string> lines;  // by item number, once catalog_lines read them
};

struct Reader {
    std::optional<tk::Symbol> location;
    std::vector<CategoryEntry> categories;
    std::optional<IndexHandle> system_index;
    std::optional<int> open_error;
    std::string base_name;
    std::optional<int> read_error;  // of shown_items or catalog_lines
};

Reader& reader() {
    static Reader r;
    return r;
}

// The match is exact and case-sensitive. The pointer goes into the categories vector, so it must
// not be kept across open_catalog or reset_catalog_data.
const CategoryEntry* entry_of(const std::string& category) {
    for (const auto& e : reader().categories)
        if (e.category == category) return &e;
    return nullptr;
}

// The line and price of a record of a product's shape; nothing for a record
// of another shape.
std::optional<ShownItem> shown_of(const rt::TaggedRecord& record) {
    auto f = three_fields<rt::FieldText, rt::FieldReal, rt::FieldText>(record, "line", "price", "desc");
    if (!f) return std::nullopt;
    return ShownItem{std::get<0>(*f).value, std::get<1>(*f).value};
}

// The line and price of a stored product record, read in place; nothing
// for a record of another shape or kind.
std::optional<std::pair<std::string_view, double>> shown_in(std::string_view bytes) {
    using Kind = rt::FieldView::Kind;
    std::array<rt::FieldView, 3> f;
    if (rt::view_fields(bytes, f) != 3 || !f[0].is(Kind::text, "line") || !f[1].is(Kind::real, "price") ||
        !f[2].is(Kind::text, "desc"))
        return std::nullopt;
    return std::pair{f[0].text, f[1].real};
}

// Damage of the file that SQLite does not see: the builder's layout broken.
[[noreturn]] void damaged() { rt::raise(rt::db::kErrMarkedInvalid); }

// The item number of a key of the category: its digits, without a leading
// zero, of an item from 0 to the last; nothing for any other key.
std::optional<int> item_of_key(std::string_view key, int last) {
    int item = -1;
    if (key.empty() || key[0] < '0' || key[0] > '9' || (key[0] == '0' && key.size() > 1)) return std::nullopt;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), item);
    if (ec != std::errc() || end != key.data() + key.size() || item > last) return std::nullopt;
    return item;
}

// The record of an item of the category as a product's; an item within the
// category's items that has no key, or whose record is of another shape, is
// damage (1317), never an item the catalog does not have. Nothing for an
// item beyond them.
std::optional<rt::TaggedRecord> product_record(const CategoryEntry& e, int item) {
    if (item < 0 || item > e.last) return std::nullopt;
    auto ref = rt::db::find_key(e.index, std::to_string(item));
    if (!ref) damaged();
    rt::Term term;
    if (auto code = rt::trap([&] { term = rt::db::fetch_record(kMaster, *ref); })) {
        if (*code == rt::db::kErrNotOurs || *code == rt::db::kErrNoSuchRecord) damaged();
        rt::raise(*code);
    }
    auto* record = std::get_if<rt::TaggedRecord>(&term);
    if (!record || !shown_of(*record)) damaged();
    return std::move(*record);
}

// Each key of the category with its record's stored bytes, in key order;
// a record that is no record at all is damage (1317).
template <class Each>
void each_product(const CategoryEntry& e, Each&& each) {
    if (auto code = rt::trap([&] {
            rt::db::each_index_record(e.index, [&](std::string_view key, rt::db::RecordRef, std::string_view bytes) {
                each(key, bytes);
            });
        }))
        *code == rt::db::kErrNotOurs ? damaged() : rt::raise(*code);
}

// The record under the item's key, or nothing (an item beyond the
// category's items, or an error, which is reported).
std::optional<rt::TaggedRecord> record_at(const CategoryEntry& e, int item) {
    std::optional<rt::TaggedRecord> out;
    reported([&] { out = product_record(e, item); });
    return out;
}

// Opens the index of a category and records it with its number of keys
// (as counted in `sizes`); reported on error.
bool add_category(const std::string& name, const std::vector<rt::db::IndexSize>& sizes) {
    return reported([&] {
        IndexHandle index = rt::db::open_index(kMaster, name);
        auto size = std::find_if(sizes.begin(), sizes.end(), [&](const auto& s) { return s.name == name; });
        const long keys = size != sizes.end() ? size->keys : rt::db::key_count(index);
        reader().categories.push_back({name, index, static_cast<std::int16_t>(keys - 1), {}});
    });
}

// What the builder always writes, counted without reading a product: an
// index for every category's chain and a chain for every index but the
// sections', and as many keys as records. Anything else is damage (1317),
// so that no order entry is taken for an item the catalog no longer has.
void check_categories(const std::vector<rt::db::IndexSize>& sizes) {
    for (const auto& size : sizes)
        if (size.name != "SYSTEM" && (!entry_of(size.name) || size.keys != size.records)) damaged();
}

bool classify(const std::string& name, const std::vector<rt::db::IndexSize>& sizes) {
    if (name == "Tax" || name == "Shipping") return true;
    if (name == "SYSTEM") {
        std::optional<IndexHandle> index;
        if (reported([&] { index = rt::db::open_index(kMaster, name); })) {
            reader().system_index = index;
            return true;
        }
    }
    return add_category(name, sizes);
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
    r.read_error.reset();
    if (r.location != kInFile) return false;
    r.base_name = base_name;
    std::vector<std::string> names;
    std::vector<rt::db::IndexSize> sizes;
    // Only what the start needs is read of it: damage elsewhere is met, and
    // reported, where its page is read.
    bool ok = reported([&] { rt::db::open_database(kMaster, base_name + ".DAT", {.check_whole = false}); });
    {
        // Read as one state of the file, beside any other reader of it.
        std::optional<rt::db::Reading> reading;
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
            sizes = rt::db::index_sizes(kMaster);
        });
        for (std::size_t i = 0; ok && i < names.size(); ++i) ok = classify(names[i], sizes);
        ok = ok && reported([&] { check_categories(sizes); });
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
    return record_at(*e, item);
}

std::optional<Product> read_product(const std::string& category, int item) {
    auto record = read_item(category, item);
    if (!record) return std::nullopt;
    return product_of(*record);
}

std::vector<std::optional<ShownItem>> shown_items(const std::string& category, const std::vector<int>& items) try {
    std::vector<std::optional<ShownItem>> out(items.size());
    const auto* e = entry_of(category);
    if (!e || items.empty()) return out;
    rt::db::Reading reading(kMaster);
    // Few of the category's items: each read by its key.
    if (items.size() * 4 < static_cast<std::size_t>(e->last + 1)) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (auto record = product_record(*e, items[i])) out[i] = shown_of(*record);
        return out;
    }
    // Many: one pass over the category, decoding only the items asked for.
    // They are at least a quarter of its items, so that a place for each
    // of its items costs what the order does.
    constexpr int kNone = -1;
    std::vector<int> place(static_cast<std::size_t>(e->last) + 1, kNone);
    int places = 0;
    for (int item : items)
        if (item >= 0 && item <= e->last && place[static_cast<std::size_t>(item)] == kNone)
            place[static_cast<std::size_t>(item)] = places++;
    auto place_of = [&](std::string_view key) {
        const auto item = item_of_key(key, e->last);
        return item ? place[static_cast<std::size_t>(*item)] : kNone;
    };
    std::vector<std::optional<ShownItem>> found(static_cast<std::size_t>(places));
    each_product(*e, [&](std::string_view key, std::string_view bytes) {
        const int at = place_of(key);
        if (at == kNone) return;
        auto& item = found[static_cast<std::size_t>(at)];
        if (item) return;  // the first of equal keys, as a search finds it
        const auto shown = shown_in(bytes);
        if (!shown) damaged();
        item = ShownItem{std::string(shown->first), shown->second};
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] < 0 || items[i] > e->last) continue;  // beyond the category's items
        out[i] = found[static_cast<std::size_t>(place[static_cast<std::size_t>(items[i])])];
        if (!out[i]) damaged();  // no key, or a key whose record is gone
    }
    return out;
} catch (const rt::RtError& e) {
    reader().read_error = e.code();
    throw;
}

const std::vector<std::string>& catalog_lines(const std::string& category) try {
    static const std::vector<std::string> none;
    auto e = std::find_if(reader().categories.begin(), reader().categories.end(),
                          [&](const CategoryEntry& c) { return c.category == category; });
    if (e == reader().categories.end() || e->last < 0) return none;
    if (e->lines.size() == static_cast<std::size_t>(e->last + 1)) return e->lines;
    rt::db::Reading reading(kMaster);
    // The keys come in byte order ("10" before "2"): each goes to its number.
    std::vector<std::optional<std::string>> found(static_cast<std::size_t>(e->last) + 1);
    each_product(*e, [&](std::string_view key, std::string_view bytes) {
        const auto item = item_of_key(key, e->last);
        if (!item) damaged();
        auto& line = found[static_cast<std::size_t>(*item)];
        if (line) return;  // the first of equal keys, as a search finds it
        const auto shown = shown_in(bytes);
        if (!shown) damaged();
        line = std::string(shown->first);
    });
    std::vector<std::string> lines;
    lines.reserve(found.size());
    for (auto& line : found) {
        if (!line) damaged();  // a number without its key
        lines.push_back(std::move(*line));
    }
    e->lines = std::move(lines);
    return e->lines;
} catch (const rt::RtError& e) {
    reader().read_error = e.code();
    throw;
}

std::optional<int> catalog_read_error() { return reader().read_error; }

std::optional<ItemPage> read_item_page(const std::string& category, int first, int wanted) {
    const auto* e = entry_of(category);
    if (!e) return std::nullopt;
    const auto limit = static_cast<std::int16_t>(first + wanted - 1);
    const auto count = static_cast<std::int16_t>(std::min<int>(e->last, limit) - first + 1);
    ItemPage page;
    if (count == 0) return page;
    if (count < 0) return std::nullopt;  // the first item is past the end
    for (int item = first; item < first + count; ++item) {
        auto record = record_at(*e, item);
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
    // The record must carry exactly the key asked for, even when the index found one.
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
    // This drops the location too, so set_catalog_location must be called again before the next
    // open_catalog.
    reader() = Reader{};
}

}  // namespace cp
