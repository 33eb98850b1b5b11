#include "catalog_program/order_store.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <deque>
#include <map>
#include <unordered_map>
#include <utility>

#include "catalog_program/catalog_data.h"
#include "catalog_program/exact_sum.h"
#include "catalog_program/screens/error_messages.h"
#include "catalog_program/start_state.h"
#include "catalog_program/store_traps.h"
#include "runtime/files.h"
#include "runtime/record_codec.h"
#include "runtime/terminal.h"

namespace cp {
namespace {

using namespace detail;
using rt::db::IndexHandle;
using rt::db::RecordRef;

struct Store {
    std::vector<std::pair<std::string, IndexHandle>> trees;  // file_bt_quantity_handle
    // The exact sum of the amounts of a category's records, as the file
    // holds them since the last transaction that changed them; a category
    // missing here is summed from its chain when it is needed.
    std::map<std::string, ExactSum> sums;
    std::optional<int> open_error;
};

Store& store() {
    static Store s;
    return s;
}

std::string key_of(int item) { return std::to_string(item); }

// The order file is this program's alone while it runs, a damaged one is
// refused as it is, never marked, and the order this program stored or
// read is kept in memory too, for when another program's content takes
// the file's place.
constexpr rt::db::Access kOrderAccess{.hold = true, .mark_damage = false, .keep_copy = true};

std::optional<IndexHandle> known_tree(const std::string& category) {
    for (const auto& [c, h] : store().trees)
        if (c == category) return h;
    return std::nullopt;
}

// Every error of the order file is reported; a lock that another program
// holds on it is named as such.
template <class F>
bool order_reported(F&& f) {
    return reported(std::forward<F>(f), order_error_code);
}
template <class F>
bool order_transaction(F&& f) {
    return in_transaction(kQuantity, std::forward<F>(f), order_error_code);
}

// The category's index when the file has one: known, or opened now. Raises
// on any error but its absence, so that a file that cannot be read is never
// taken for one without orders.
std::optional<IndexHandle> existing_tree(const std::string& category) {
    if (auto h = known_tree(category)) return h;
    std::optional<IndexHandle> h;
    if (auto code = rt::trap([&] { h = rt::db::open_index(kQuantity, category); })) {
        if (*code == rt::db::kErrNoSuchIndex) return std::nullopt;
        rt::raise(*code);
    }
    store().trees.emplace_back(category, *h);
    return h;
}

void forget_tree(const std::string& category) {
    std::erase_if(store().trees, [&](const auto& t) { return t.first == category; });
}

// The category's index, made empty when the file has none (made tells so:
// a rollback takes it away again). A read never writes: only a store makes
// an index.
IndexHandle tree_for_storing(const std::string& category, bool& made) {
    if (auto h = existing_tree(category)) return *h;
    IndexHandle h = rt::db::create_index(kQuantity, category, kItemKeyLength, kNodeOrder);
    store().trees.emplace_back(category, h);
    made = true;
    return h;
}

// The amount a record adds to its category's subtotal: an order record's,
// none for a record of another shape.
std::optional<double> amount_of(const rt::TaggedRecord& record) {
    auto entry = order_entry(record);
    return entry ? std::optional<double>(entry->ext) : std::nullopt;
}

std::optional<double> stored_amount(RecordRef ref) {
    const rt::Term term = rt::db::fetch_record(kQuantity, ref);
    const auto* record = std::get_if<rt::TaggedRecord>(&term);
    return record ? amount_of(*record) : std::nullopt;
}

// Stores the item's record, replacing an earlier one in its place; gives
// the amount of the record replaced.
std::optional<double> put_order_record(const std::string& category, int item, const rt::TaggedRecord& record,
                                       bool& made) {
    const IndexHandle tree = tree_for_storing(category, made);
    const std::string key = key_of(item);
    if (auto ref = rt::db::find_key(tree, key)) {
        auto replaced = stored_amount(*ref);
        rt::db::replace_record(kQuantity, *ref, record);
        return replaced;
    }
    rt::db::insert_key(tree, key, rt::db::append_record(kQuantity, category, record));
    return std::nullopt;
}

// Removes the item's record (of the category's chain, or of any chain kept
// the same way): false when it has none; `amount` gets the removed record's.
bool take_order_record(const std::string& category, int item, std::optional<double>* amount = nullptr) {
    auto tree = existing_tree(category);
    if (!tree) return false;
    const std::string key = key_of(item);
    auto ref = rt::db::find_key(*tree, key);
    if (!ref) return false;
    if (amount) *amount = stored_amount(*ref);
    rt::db::delete_record(kQuantity, *ref);
    rt::db::delete_key(*tree, key, *ref);
    return true;
}

// What identifies an entry's product for the customer: the item line its
// item showed when the quantity was stored. The lines of a category's
// entries are kept in a chain and an index of their own, keyed by item
// number as the order records are, and named as the category with a line
// feed in front: no category is so named (a category is one line of the
// catalog's list), and the order records' own rules read only the chains
// and indexes named as categories.
constexpr char kLineMark = '\n';

std::string line_store(const std::string& category) { return kLineMark + category; }

bool is_line_store(std::string_view name) { return !name.empty() && name.front() == kLineMark; }

// A line record: r([fi(row, item number), fs(line, the item line)]).
rt::TaggedRecord line_record(int item, const std::string& line) {
    return {{rt::FieldInt{"row", item}, rt::FieldText{"line", line}}};
}

// The item line of a stored line record, read in place; nothing for a
// record of another shape.
std::optional<std::pair<int, std::string_view>> line_of(std::string_view bytes) {
    std::array<rt::FieldView, 2> f;
    if (rt::view_fields(bytes, f) != 2 || !f[0].is(rt::FieldView::Kind::integer, "row") ||
        !f[1].is(rt::FieldView::Kind::text, "line"))
        return std::nullopt;
    return std::pair{static_cast<int>(f[0].integer), f[1].text};
}

// Keeps the item's line: one key search, and a write only when it changed.
void put_item_line(const std::string& category, int item, const std::string& line, bool& made) {
    const std::string name = line_store(category);
    const IndexHandle tree = tree_for_storing(name, made);
    const std::string key = key_of(item);
    if (auto ref = rt::db::find_key(tree, key)) {
        if (rt::db::fetch_record(kQuantity, *ref) != rt::Term(line_record(item, line)))
            rt::db::replace_record(kQuantity, *ref, line_record(item, line));
        return;
    }
    rt::db::insert_key(tree, key, rt::db::append_record(kQuantity, name, line_record(item, line)));
}

void take_item_line(const std::string& category, int item) { take_order_record(line_store(category), item); }

// Deletes an index and a chain that may not be there.
void delete_store(const std::string& name) {
    forget_tree(name);
    rt::db::delete_chain(kQuantity, name);
    if (auto code = rt::trap([&] { rt::db::delete_index(kQuantity, name); }); code && *code != rt::db::kErrNoSuchIndex)
        rt::raise(*code);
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

// The amounts of the category's records in chain order: those the start-up
// sums for its subtotal.
std::vector<double> chain_amounts(const std::string& category) {
    std::vector<double> out;
    for (const auto& stored : chain_records(category))
        if (auto entry = order_entry(stored.record)) out.push_back(entry->ext);
    return out;
}

// The sum of the category's amounts: kept, or summed from its chain (raises
// as chain_records does).
ExactSum category_sum(const std::string& category) {
    if (auto kept = store().sums.find(category); kept != store().sums.end()) return kept->second;
    return ExactSum(chain_amounts(category));
}

// A sum that a transaction of this store has made true: kept, unless an
// outer transaction of the caller's can still roll the file back.
void keep_sum(const std::string& category, const ExactSum& sum, bool nested) {
    if (nested)
        store().sums.erase(category);
    else
        store().sums.insert_or_assign(category, sum);
}

bool nested_transaction() { return rt::db::transaction_open(kQuantity); }

// When the folder the program works in was removed, the program's folder
// is made again at its path and becomes the current one.
void back_in_program_folder() {
    if (!rt::trap([] { rt::current_directory(); })) return;
    const std::string folder = rt::program_directory();
    if (rt::trap([&] { rt::set_current_directory(folder); }) == rt::kErrPathNotFound) {
        rt::make_directory(folder);
        rt::set_current_directory(folder);
    }
}

// The fields of a stored order record, read in place; nothing for a record
// of another shape. Raises 1303 for a stored term that is no `r` record.
struct EntryFields {
    long item = 0;
    long qty = 0;
    double ext = 0.0;
    // An item number and quantity that an entry gives: an item of 0 to
    // 32767, a quantity of 1 to 9999.
    bool possible() const { return item >= 0 && item <= 32767 && qty >= 1 && qty <= 9999; }
};
std::optional<EntryFields> entry_fields(std::string_view bytes) {
    using Kind = rt::FieldView::Kind;
    std::array<rt::FieldView, 3> f;
    const auto count = rt::view_fields(bytes, f);
    if (!count) rt::raise(rt::db::kErrNotOurs);
    if (*count != 3 || !f[0].is(Kind::integer, "row") || !f[1].is(Kind::integer, "qty") || !f[2].is(Kind::real, "ext"))
        return std::nullopt;
    return EntryFields{f[0].integer, f[1].integer, f[2].real};
}

// Once another program's file has taken the order file's place, a signal
// that ends the program says that the order was not stored.
void order_not_kept_on_signal() {
    const std::string name = catalog_base_name();
    rt::set_signal_line([name](std::string_view signal) {
        return name + " ended by " + std::string(signal) + "; " + name +
               ".ORD was replaced by another program's file; the order was not stored.";
    });
}

// Reports an error of the order file as the dialog shows it; false.
bool order_failed(int code) {
    const int shown = order_error_code(code);
    if (shown == kErrOrderReplaced) order_not_kept_on_signal();
    last_store_error() = shown;
    tk::report_error(shown);
    return false;
}

bool order_file_in_place() {
    auto code = put_order_file_in_place();
    return !code || order_failed(*code);
}

struct Placement {
    int item = 0;
    std::string line;             // the line the item shows
    std::optional<double> price;  // its present price
};

// The lines kept for the category's entries, by item number, read in one
// pass of their chain; their texts are kept together, one allocation for
// them all.
class KeptLines {
public:
    struct Kept {
        RecordRef ref;
        std::string_view line;
    };

    explicit KeptLines(const std::string& category) {
        rt::db::each_chain_record(kQuantity, line_store(category), [&](RecordRef ref, std::string_view bytes) {
            if (auto line = line_of(bytes)) {
                lines_.push_back({line->first, ref, text_.size(), line->second.size()});
                text_.append(line->second);
            }
        });
        // Of two lines kept for one item, the first in the chain is its own.
        std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) { return a.item < b.item; });
    }

    std::optional<Kept> find(int item) const {
        auto it = std::lower_bound(lines_.begin(), lines_.end(), item, [](const Line& l, int i) { return l.item < i; });
        if (it == lines_.end() || it->item != item) return std::nullopt;
        return Kept{it->ref, std::string_view(text_).substr(it->at, it->size)};
    }

private:
    struct Line {
        int item;
        RecordRef ref;
        std::size_t at, size;  // in text_
    };
    std::string text_;
    std::vector<Line> lines_;
};

// Where each entry of the category goes in the catalog as it is now, and
// the line it keeps there; nothing for an entry that is dropped. An entry
// stays on its item while the item shows the entry's line (an entry kept
// without a line: while the item is there, and it takes the line the item
// shows). Then each other entry with a line, in chain order, goes to the
// first item of that line that no entry has; with none left it is dropped.
// So two entries never end on one item.
std::vector<std::optional<Placement>> place_entries(const std::string& category,
                                                    const std::vector<OrderEntry>& entries,
                                                    const KeptLines& lines) {
    std::vector<std::optional<Placement>> out(entries.size());
    if (entries.empty()) return out;
    // What the entries' own items show, read together.
    std::vector<int> items;
    items.reserve(entries.size());
    for (const auto& e : entries) items.push_back(e.item);
    std::vector<std::optional<ShownItem>> here = shown_items(category, items);
    auto line_of_entry = [&](const OrderEntry& e) -> std::optional<std::string_view> {
        if (auto kept = lines.find(e.item)) return kept->line;
        return std::nullopt;
    };
    // Item numbers are 0 to 32767 (EntryFields::possible).
    std::bitset<32768> taken;
    auto take = [&](int item) {
        if (taken[static_cast<std::size_t>(item)]) return false;
        taken[static_cast<std::size_t>(item)] = true;
        return true;
    };
    std::vector<std::size_t> moving;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto line = line_of_entry(entries[i]);
        auto& shown = here[i];
        if (shown && (!line || *line == shown->line)) {
            if (take(entries[i].item)) out[i] = Placement{entries[i].item, std::move(shown->line), shown->price};
        } else if (line) {
            moving.push_back(i);
        }
    }
    if (moving.empty()) return out;
    // An entry whose item shows another line: its line is looked for among
    // all the category's items, read in one pass.
    std::unordered_map<std::string, std::deque<int>> items_of_line;
    const std::vector<std::string>& every = catalog_lines(category);
    for (std::size_t n = 0; n < every.size(); ++n) items_of_line[every[n]].push_back(static_cast<int>(n));
    for (std::size_t i : moving) {
        auto& free = items_of_line[std::string(*line_of_entry(entries[i]))];
        while (!free.empty() && taken[static_cast<std::size_t>(free.front())]) free.pop_front();
        if (free.empty()) continue;
        out[i] = Placement{free.front(), every[static_cast<std::size_t>(free.front())], std::nullopt};
        take(free.front());
        free.pop_front();
    }
    // The present prices of the items the moved entries went to.
    std::vector<int> targets;
    std::vector<std::size_t> moved;
    for (std::size_t i : moving)
        if (out[i]) {
            targets.push_back(out[i]->item);
            moved.push_back(i);
        }
    const auto there = shown_items(category, targets);
    for (std::size_t k = 0; k < moved.size(); ++k)
        if (there[k]) out[moved[k]]->price = there[k]->price;
    return out;
}

// The category's entries put where their products now are (place_entries),
// each amount set to its quantity times the present price, and the lines
// kept with them; the entries kept, with their references, in chain order.
std::vector<std::pair<OrderEntry, RecordRef>> reconcile_category(const std::string& category) {
    std::vector<OrderEntry> entries;
    std::vector<RecordRef> refs;
    rt::db::each_chain_record(kQuantity, category, [&](RecordRef ref, std::string_view bytes) {
        const auto entry = entry_fields(bytes);
        if (!entry) return;  // of no known shape: adds nothing
        // A quantity that no entry gives: the file is damaged.
        if (!entry->possible()) rt::raise(rt::db::kErrMarkedInvalid);
        entries.push_back({static_cast<int>(entry->item), static_cast<int>(entry->qty), entry->ext});
        refs.push_back(ref);
    });
    const KeptLines lines(category);
    const auto placed = place_entries(category, entries, lines);
    // The indexes are opened only for a change.
    bool made = false;
    std::optional<IndexHandle> order_tree, line_tree;
    auto orders_index = [&] {
        if (!order_tree) order_tree = tree_for_storing(category, made);
        return *order_tree;
    };
    auto lines_index = [&] {
        if (!line_tree) line_tree = tree_for_storing(line_store(category), made);
        return *line_tree;
    };
    std::vector<std::pair<OrderEntry, RecordRef>> kept;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const OrderEntry& old = entries[i];
        const auto line = lines.find(old.item);
        if (!placed[i]) {
            rt::db::delete_record(kQuantity, refs[i]);
            rt::db::delete_key(orders_index(), key_of(old.item), refs[i]);
            if (line) {
                rt::db::delete_record(kQuantity, line->ref);
                rt::db::delete_key(lines_index(), key_of(old.item), line->ref);
            }
            continue;
        }
        OrderEntry now = old;
        now.item = placed[i]->item;
        // Every item placed was read as a product: it has its price.
        now.ext = now.qty * placed[i]->price.value_or(0.0);
        const bool moved = now.item != old.item;
        if (moved) {
            rt::db::delete_key(orders_index(), key_of(old.item), refs[i]);
            rt::db::insert_key(orders_index(), key_of(now.item), refs[i]);
        }
        if (!(now == old)) rt::db::replace_record(kQuantity, refs[i], order_record(now));
        if (!line) {
            // An entry stored without its line takes the one its item shows.
            rt::db::insert_key(lines_index(), key_of(now.item),
                               rt::db::append_record(kQuantity, line_store(category),
                                                     line_record(now.item, placed[i]->line)));
        } else {
            if (moved) {
                rt::db::delete_key(lines_index(), key_of(old.item), line->ref);
                rt::db::insert_key(lines_index(), key_of(now.item), line->ref);
            }
            if (moved || line->line != placed[i]->line)
                rt::db::replace_record(kQuantity, line->ref, line_record(now.item, placed[i]->line));
        }
        kept.emplace_back(now, refs[i]);
    }
    return kept;
}

}  // namespace

std::optional<int> put_order_file_in_place() {
    if (!order_file_open()) return std::nullopt;
    // Looked at first, so that a removed name never gets another's content.
    bool own = true;
    if (auto code = rt::trap([&] { own = rt::db::content_kept(kQuantity); })) return code;
    if (!own) return kErrOrderReplaced;
    auto state = rt::db::NameState::kept;
    std::optional<int> code = rt::trap([&] { state = rt::db::name_state(kQuantity); });
    if (!code && state == rt::db::NameState::gone)
        code = rt::trap([] {
            back_in_program_folder();
            rt::db::restore_name(kQuantity);
        });
    if (state == rt::db::NameState::taken || code == rt::kErrLockViolation) return kErrOrderReplaced;
    return code;
}

bool order_content_kept() { return !order_file_open() || rt::db::content_kept(kQuantity); }

bool last_store_replaced() { return last_store_error() == kErrOrderReplaced; }

OrderUnwritable order_file_unwritable() {
    OrderUnwritable out;
    out.error = rt::trap([&] {
        const auto part = rt::db::unwritable(kQuantity);
        out.file = part.file;
        out.folder = part.folder;
    });
    return out;
}

void remove_stale_order_journal() {
    rt::trap([] { rt::db::remove_stale_journal(kQuantity); });
}

rt::TaggedRecord order_record(const OrderEntry& e) {
    return {{rt::FieldInt{"row", e.item}, rt::FieldInt{"qty", e.qty}, rt::FieldReal{"ext", e.ext}}};
}

std::optional<OrderEntry> order_entry(const rt::TaggedRecord& record) {
    auto f = three_fields<rt::FieldInt, rt::FieldInt, rt::FieldReal>(record, "row", "qty", "ext");
    if (!f) return std::nullopt;
    const auto& [row, qty, ext] = *f;
    return OrderEntry{static_cast<int>(row.value), static_cast<int>(qty.value), ext.value};
}

int order_error_code(int code) {
    if (code == rt::db::kErrReplaced) return kErrOrderReplaced;
    return code == rt::kErrSharingViolation || code == rt::kErrLockViolation ? kErrOrderInUse : code;
}

bool create_order_file(const std::string& base_name) {
    store().trees.clear();
    store().sums.clear();
    // The start-up tells the error's own number: a file that another program
    // made at the same instant is held by it (7033).
    store().open_error = rt::trap([&] { rt::db::create_database(kQuantity, base_name + ".ORD", kOrderAccess); });
    return !store().open_error || order_failed(*store().open_error);
}

bool open_existing_order_file(const std::string& base_name) {
    store().trees.clear();
    store().sums.clear();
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
    order_reported([&] {
        order_content_kept();
        out = rt::db::chain_names(kQuantity);
        std::erase_if(*out, is_line_store);
    });
    return out;
}

std::optional<std::vector<rt::TaggedRecord>> ordered_item(const std::string& category) {
    std::optional<std::vector<rt::TaggedRecord>> out;
    order_reported([&] {
        order_content_kept();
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

std::optional<std::vector<double>> ordered_amounts(const std::string& category) {
    std::optional<std::vector<double>> out;
    order_reported([&] {
        order_content_kept();
        out = chain_amounts(category);
    });
    return out;
}

std::optional<double> ordered_subtotal(const std::string& category) {
    const bool nested = nested_transaction();
    std::optional<double> out;
    order_reported([&] {
        order_content_kept();
        const ExactSum sum = category_sum(category);
        keep_sum(category, sum, nested);
        out = sum.value();
    });
    return out;
}

bool store_item(const std::string& category, int item, const rt::TaggedRecord& record) {
    if (!order_file_in_place()) return false;
    store().sums.erase(category);  // summed from the chain when next needed
    bool made = false;
    const bool ok = order_transaction([&] {
        put_order_record(category, item, record, made);
        return true;
    });
    if (!ok && made) forget_tree(category);
    return ok;
}

std::optional<double> commit_order_entry(const std::string& category, int item,
                                         const std::optional<rt::TaggedRecord>& record,
                                         const std::optional<std::string>& line) {
    if (!order_file_in_place()) return std::nullopt;
    const bool nested = nested_transaction();
    bool made = false, made_lines = false;
    ExactSum sum;
    const bool ok = order_transaction([&] {
        // The old record's amount goes out of the sum, the new one's comes
        // in: one record read and written, whatever the category holds.
        sum = category_sum(category);
        std::optional<double> old;
        if (record) {
            old = put_order_record(category, item, *record, made);
            if (auto amount = amount_of(*record)) sum.add(*amount);
        } else {
            take_order_record(category, item, &old);
        }
        // The entry's line goes with it, in the same transaction.
        if (record && line)
            put_item_line(category, item, *line, made_lines);
        else
            take_item_line(category, item);
        if (old) sum.remove(*old);
        return true;
    });
    if (!ok) {
        if (made) forget_tree(category);
        if (made_lines) forget_tree(line_store(category));
        return std::nullopt;
    }
    keep_sum(category, sum, nested);
    return sum.value();
}

std::optional<std::vector<std::optional<rt::TaggedRecord>>> read_order_items(const std::string& category, int first,
                                                                             int count) {
    std::vector<std::optional<rt::TaggedRecord>> out;
    if (count <= 0) return out;
    const bool ok = order_reported([&] {
        order_content_kept();
        const auto tree = existing_tree(category);
        for (int item = first; item < first + count; ++item) {
            std::optional<rt::TaggedRecord> record;
            if (tree)
                if (auto ref = rt::db::find_key(*tree, key_of(item)))
                    record = rt::db::fetch_as<rt::TaggedRecord>(kQuantity, *ref);
            out.push_back(std::move(record));
        }
    });
    if (!ok) return std::nullopt;
    return out;
}

std::optional<rt::TaggedRecord> read_order_item(const std::string& category, int item) {
    auto records = read_order_items(category, item, 1);
    if (!records) return std::nullopt;
    return std::move(records->front());
}

bool remove_item(const std::string& category, int item) {
    if (!order_file_in_place()) return false;
    store().sums.erase(category);
    bool removed = false;
    order_transaction([&] {
        removed = take_order_record(category, item);
        take_item_line(category, item);
        return true;
    });
    return removed;
}

Cleared clear_category(const std::string& category) {
    if (!order_file_in_place()) return Cleared::failed;
    bool none = false;
    const bool ok = order_transaction([&] {
        none = !existing_tree(category);
        if (none) return false;
        // Deleting the index closes its handles, whatever becomes of the
        // transaction: the entry goes, and the index is opened anew.
        forget_tree(category);
        rt::db::delete_index(kQuantity, category);
        none = !rt::db::delete_chain(kQuantity, category);
        if (!none) delete_store(line_store(category));
        return !none;
    });
    if (ok) {
        store().sums.erase(category);
        return Cleared::cleared;
    }
    return none ? Cleared::nothing : Cleared::failed;
}

void close_order_file() {
    store().trees.clear();
    store().sums.clear();
    rt::trap([] { rt::db::close_database(kQuantity); });
}

bool clear_whole_order(const std::string& base_name) {
    store().trees.clear();
    store().sums.clear();
    if (!order_file_open()) return create_order_file(base_name);
    // Emptied in place and in one step, the file stays held: no other
    // program can take it in between, and a kill keeps the order whole.
    if (!order_file_in_place()) return false;
    return order_reported([] { rt::db::empty_database(kQuantity); });
}

std::optional<std::vector<CategoryAmounts>> reconcile_order() {
    const std::vector<std::string> known = categories();
    const bool nested = nested_transaction();
    std::vector<CategoryAmounts> kept;
    std::vector<ExactSum> sums;
    store().sums.clear();
    const bool ok = order_transaction([&] {
        // The catalog is read in one state of its file.
        std::optional<rt::db::Reading> catalog;
        if (catalog_open()) catalog.emplace(kMaster);
        const std::vector<std::string> names = rt::db::chain_names(kQuantity);
        for (const auto& category : names) {
            if (is_line_store(category)) continue;
            if (std::find(known.begin(), known.end(), category) == known.end()) {
                // A category the catalog no longer has goes with its index.
                delete_store(category);
                continue;
            }
            CategoryAmounts amounts{category, {}};
            for (const auto& [entry, ref] : reconcile_category(category)) amounts.amounts.push_back(entry.ext);
            if (!amounts.amounts.empty() || rt::db::first_record(kQuantity, category)) {
                sums.emplace_back(amounts.amounts);
                amounts.subtotal = sums.back().value();
                kept.push_back(std::move(amounts));
            }
        }
        // Lines whose entries are all gone go too.
        for (const auto& name : names)
            if (is_line_store(name) && std::none_of(kept.begin(), kept.end(), [&](const CategoryAmounts& c) {
                    return std::string_view(name).substr(1) == c.category;
                }))
                delete_store(name);
        return true;
    });
    if (!ok) {
        store().trees.clear();  // an index made in the transaction is gone
        return std::nullopt;
    }
    if (!nested)
        for (std::size_t i = 0; i < kept.size(); ++i) store().sums.insert_or_assign(kept[i].category, sums[i]);
    return kept;
}

void reset_order_store() {
    close_order_file();
    store() = Store{};
}

}  // namespace cp
