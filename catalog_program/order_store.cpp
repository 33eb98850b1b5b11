#include "catalog_program/order_store.h"

#include <algorithm>
#include <utility>

#include "catalog_program/catalog_data.h"
#include "catalog_program/store_traps.h"
#include "runtime/files.h"

namespace cp {
namespace {

using namespace detail;
using rt::db::IndexHandle;
using rt::db::RecordRef;

struct Store {
    std::vector<std::pair<std::string, IndexHandle>> trees;  // file_bt_quantity_handle
    std::optional<int> open_error;
};

Store& store() {
    static Store s;
    return s;
}

std::string key_of(int item) { return std::to_string(item); }

// The order file is this program's alone while it runs, and a damaged one is
// refused as it is, never marked.
constexpr rt::db::Access kOrderAccess{.hold = true, .mark_damage = false};

std::optional<IndexHandle> known_tree(const std::string& category) {
    for (const auto& [c, h] : store().trees)
        if (c == category) return h;
    return std::nullopt;
}

// The category's index: known, opened, or (for a store) created empty.
// A read never writes: without an index there is nothing to read.
std::optional<IndexHandle> order_category_tree(const std::string& category, bool create = true) {
    if (auto h = known_tree(category)) return h;
    std::optional<IndexHandle> h;
    if (rt::trap([&] { h = rt::db::open_index(kQuantity, category); }) &&
        (!create || !reported([&] { h = rt::db::create_index(kQuantity, category, kItemKeyLength, kNodeOrder); })))
        return std::nullopt;
    store().trees.emplace_back(category, *h);
    return h;
}

struct StoredRecord {
    RecordRef ref;
    rt::TaggedRecord record;
};

// Every record of the chain with its reference; raises on error (1303 for
// a record of another kind).
std::vector<StoredRecord> chain_records(const std::string& category) {
    std::vector<StoredRecord> out;
    for (auto& stored : rt::db::chain_records(kQuantity, category)) {
        auto* record = std::get_if<rt::TaggedRecord>(&stored.record);
        if (!record) rt::raise(rt::db::kErrNotOurs);
        out.push_back({stored.ref, std::move(*record)});
    }
    return out;
}

// The present price of each ordered item: one pass over the category when
// much of it is ordered, else one look-up per item.
class PriceList {
public:
    PriceList(const std::string& category, std::size_t ordered) : category_(category) {
        const int last = category_item_count(category).value_or(-1);
        if (last >= 0 && ordered * 4 >= static_cast<std::size_t>(last) + 1) {
            prices_ = category_prices(category);
            whole_ = true;
        }
    }
    std::optional<double> price(int item) const {
        if (!whole_) {
            auto product = find_product(category_, item);
            return product ? std::optional<double>(product->price) : std::nullopt;
        }
        if (item < 0 || static_cast<std::size_t>(item) >= prices_.size()) return std::nullopt;
        return prices_[static_cast<std::size_t>(item)];
    }

private:
    std::string category_;
    std::vector<std::optional<double>> prices_;
    bool whole_ = false;
};

void forget_tree(const std::string& category) {
    std::erase_if(store().trees, [&](const auto& t) { return t.first == category; });
}

}  // namespace

rt::TaggedRecord order_record(const OrderEntry& e) {
    return {{rt::FieldInt{"row", e.item}, rt::FieldInt{"qty", e.qty}, rt::FieldReal{"ext", e.ext}}};
}

std::optional<OrderEntry> order_entry(const rt::TaggedRecord& record) {
    auto f = three_fields<rt::FieldInt, rt::FieldInt, rt::FieldReal>(record, "row", "qty", "ext");
    if (!f) return std::nullopt;
    const auto& [row, qty, ext] = *f;
    return OrderEntry{static_cast<int>(row.value), static_cast<int>(qty.value), ext.value};
}

bool create_order_file(const std::string& base_name) {
    store().trees.clear();
    return reported([&] { rt::db::create_database(kQuantity, base_name + ".ORD", kOrderAccess); });
}

bool open_existing_order_file(const std::string& base_name) {
    store().trees.clear();
    store().open_error = rt::trap([&] {
        rt::db::open_database(kQuantity, base_name + ".ORD", kOrderAccess);
        // Sections belong to a catalog, never to an order: such a file is
        // another one of ours under the order's name, and stays untouched.
        if (rt::db::first_record(kQuantity, "SYSTEM")) {
            rt::db::close_database(kQuantity);
            rt::raise(rt::db::kErrNotOurs);
        }
    });
    return !store().open_error;
}

std::optional<int> order_open_error() { return store().open_error; }

bool order_file_open() { return rt::db::database_open(kQuantity); }

std::optional<std::vector<std::string>> ordered_categories() {
    std::optional<std::vector<std::string>> out;
    reported([&] { out = rt::db::chain_names(kQuantity); });
    return out;
}

std::optional<std::vector<rt::TaggedRecord>> ordered_item(const std::string& category) {
    std::optional<std::vector<rt::TaggedRecord>> out;
    reported([&] {
        std::vector<rt::TaggedRecord> records;
        for (auto& r : chain_records(category)) records.push_back(std::move(r.record));
        out = std::move(records);
    });
    return out;
}

std::optional<std::vector<OrderEntry>> ordered_entries(const std::string& category) {
    auto records = ordered_item(category);
    if (!records) return std::nullopt;
    std::vector<OrderEntry> out;
    for (const auto& r : *records)
        if (auto e = order_entry(r)) out.push_back(*e);
    return out;
}

bool store_item(const std::string& category, int item, const rt::TaggedRecord& record) {
    // The index comes first, so that a record is never stored without its key.
    auto tree = order_category_tree(category);
    if (!tree) return false;
    return in_transaction(kQuantity, [&] {
        const std::string key = key_of(item);
        if (auto ref = rt::db::find_key(*tree, key)) {
            rt::db::replace_record(kQuantity, *ref, record);
        } else {
            RecordRef added = rt::db::append_record(kQuantity, category, record);
            rt::db::insert_key(*tree, key, added);
        }
        return true;
    });
}

std::optional<rt::TaggedRecord> read_order_item(const std::string& category, int item) {
    auto tree = order_category_tree(category, false);
    if (!tree) return std::nullopt;
    std::optional<rt::TaggedRecord> out;
    reported([&] {
        if (auto ref = rt::db::find_key(*tree, key_of(item))) out = rt::db::fetch_as<rt::TaggedRecord>(kQuantity, *ref);
    });
    return out;
}

bool remove_item(const std::string& category, int item) {
    auto tree = order_category_tree(category, false);
    if (!tree) return false;
    return in_transaction(kQuantity, [&] {
        const std::string key = key_of(item);
        auto ref = rt::db::find_key(*tree, key);
        if (!ref) return false;
        rt::db::delete_record(kQuantity, *ref);
        rt::db::delete_key(*tree, key, *ref);
        return true;
    });
}

bool clear_category(const std::string& category) {
    if (!known_tree(category)) return false;
    forget_tree(category);
    return in_transaction(kQuantity, [&] {
        rt::db::delete_index(kQuantity, category);
        return rt::db::delete_chain(kQuantity, category);
    });
}

void close_order_file() {
    store().trees.clear();
    rt::trap([] { rt::db::close_database(kQuantity); });
}

bool clear_order(const std::string& base_name) {
    if (catalog_location() != kInFile) return false;
    return reported([&] { rt::db::delete_database(base_name + ".ORD"); });
}

bool clear_whole_order(const std::string& base_name) {
    store().trees.clear();
    // Emptied in place and in one step, the file stays held: no other
    // program can take it in between, and a kill keeps the order whole.
    if (order_file_open() && rt::file_exists(base_name + ".ORD"))
        return reported([] { rt::db::empty_database(kQuantity); });
    // The file was removed while the program ran: a new one.
    close_order_file();
    return create_order_file(base_name);
}

std::optional<std::vector<CategoryAmounts>> reconcile_order() {
    const std::vector<std::string> known = categories();
    std::vector<CategoryAmounts> kept;
    const bool ok = in_transaction(kQuantity, [&] {
        // The catalog is read under one lock too, where its file allows.
        std::optional<rt::db::Transaction> reading;
        rt::trap([&] { reading.emplace(kMaster); });
        for (const auto& category : rt::db::chain_names(kQuantity)) {
            if (std::find(known.begin(), known.end(), category) == known.end()) {
                // A category the catalog no longer has goes with its index.
                forget_tree(category);
                rt::db::delete_chain(kQuantity, category);
                rt::trap([&] { rt::db::delete_index(kQuantity, category); });
                continue;
            }
            CategoryAmounts amounts{category, {}};
            std::optional<IndexHandle> tree;
            auto records = chain_records(category);
            const PriceList prices(category, records.size());
            for (auto& stored : records) {
                auto entry = order_entry(stored.record);
                if (!entry) continue;  // of no known shape: adds nothing
                auto price = prices.price(entry->item);
                if (!price) {
                    if (!tree) tree = order_category_tree(category);
                    rt::db::delete_record(kQuantity, stored.ref);
                    if (tree) rt::db::delete_key(*tree, key_of(entry->item), stored.ref);
                    continue;
                }
                const double ext = entry->qty * *price;
                if (ext != entry->ext) {
                    entry->ext = ext;
                    rt::db::replace_record(kQuantity, stored.ref, order_record(*entry));
                }
                amounts.amounts.push_back(ext);
            }
            if (!amounts.amounts.empty() || rt::db::first_record(kQuantity, category)) kept.push_back(std::move(amounts));
        }
        if (reading) reading->commit();
        return true;
    });
    if (!ok) {
        store().trees.clear();  // an index made in the transaction is gone
        return std::nullopt;
    }
    return kept;
}

void reset_order_store() {
    close_order_file();
    store() = Store{};
}

}  // namespace cp
