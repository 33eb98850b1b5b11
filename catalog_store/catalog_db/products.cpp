// Product records of the open catalog, by category and record number.
#include <algorithm>
#include <set>

#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/catalog_db/manager.h"
#include "runtime/strings.h"

namespace cs {

using namespace detail;

// The line counts only as the very first field and only under the name "line". The result points
// into the record, so it must not outlive it.
const std::string* detail::line_of(const rt::TaggedRecord& record) {
    if (record.fields.empty()) return nullptr;
    const auto* line = std::get_if<rt::FieldText>(&record.fields.front());
    return line && line->name == "line" ? &line->value : nullptr;
}

// Dereferences the line without a test; callers must have found line_of non-null first.
std::string detail::line_key(const rt::TaggedRecord& record) { return rt::to_upper(*line_of(record)); }

std::vector<Numbered> detail::numbered_records(rt::db::IndexHandle cnt) {
    std::vector<Numbered> all;
    for (auto e = rt::db::first_key(cnt); e; e = rt::db::next_key(cnt)) {
        auto n = rt::text_to_integer(e->key);
        all.push_back({n ? static_cast<int>(*n) : -1, e->ref});
    }
    // Keys are decimal text, in which "10" sorts before "2", so the numbers are sorted as integers
    // here. A key that is no number carries -1 and comes first.
    std::sort(all.begin(), all.end(), [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
    return all;
}

std::optional<int> last_record_number(std::string_view category) {
    if (const CategoryEntry* e = category_entry(category)) return e->last;
    // A category not yet recorded is opened on demand, and its entry is then looked up afresh.
    if (!open_category_trees(category)) return std::nullopt;
    return category_entry(category)->last;
}

std::optional<std::vector<int>> insert_product_records(std::string_view category,
                                                       const std::vector<rt::TaggedRecord>& records) {
    if (!manager().system_index) return std::nullopt;
    if (reserved_category(category)) {
        report(kErrReservedCategory);
        return std::nullopt;
    }
    // Every record is checked before the transaction begins, because line_key below relies on a
    // line being there.
    for (const auto& r : records)
        if (!line_of(r)) return std::nullopt;
    const std::string chain(category);
    std::vector<int> numbers;
    bool ok = catalog_change([&] {
        if (!category_entry(category) && !open_category_trees(category)) return false;
        const CategoryEntry& e = *category_entry(category);
        // The limit applies to the last number given out: with last at 32760, six more records
        // reach 32766 and are accepted, seven are refused.
        if (e.last + static_cast<long>(records.size()) > kHighestNumber) {
            report(kErrTooManyRecords);
            return false;
        }
        // Counting goes on in a local copy; the entry itself stays unchanged until the transaction
        // has been committed.
        int number = e.last;
        for (const auto& r : records) {
            rt::db::RecordRef ref = rt::db::append_record(kCatalog, chain, r);
            rt::db::insert_key(e.cnt, number_key(++number), ref);
            rt::db::insert_key(e.idx, line_key(r), ref);
            numbers.push_back(number);
        }
        return true;
    });
    if (!ok) return std::nullopt;
    // Runs only after success; after a failure resync_categories has already set the entries from
    // the file. With no records given, numbers is empty and last stays as it was.
    if (!numbers.empty()) category_entry(category)->last = numbers.back();
    return numbers;
}

std::optional<int> insert_product_record(std::string_view category, const rt::TaggedRecord& record) {
    auto numbers = insert_product_records(category, {record});
    if (!numbers) return std::nullopt;
    return numbers->front();
}

// Tells two empty results apart: an unknown category or number leaves unread false, an error in
// the file sets it to true.
Reading<rt::TaggedRecord> read_product_record(std::string_view category, int number) {
    const CategoryEntry* e = category_entry(category);
    if (!e) return {};
    Reading<rt::TaggedRecord> read;
    read.unread = !reported([&] {
        if (auto ref = rt::db::find_key(e->cnt, number_key(number)))
            read.value = rt::db::fetch_as<rt::TaggedRecord>(kCatalog, *ref);
    });
    if (read.unread) read.value.reset();
    return read;
}

std::optional<rt::TaggedRecord> get_product_record(std::string_view category, int number) {
    return read_product_record(category, number).value;
}

bool replace_product_record(std::string_view category, int number, const rt::TaggedRecord& record) {
    const CategoryEntry* e = category_entry(category);
    if (!e || !line_of(record)) return false;
    // The handles are copied out of the entry, so the change itself does not depend on the pointer
    // into the manager's list.
    const rt::db::IndexHandle cnt = e->cnt, idx = e->idx;
    return catalog_change([&] {
        const std::string key = number_key(number);
        auto ref = rt::db::find_key(cnt, key);
        if (!ref) return false;
        // The old record is read before it is overwritten, since its line is needed to find the
        // key to remove. If "Lamp" becomes "Desk lamp", the key "LAMP" goes and "DESK LAMP" comes
        // in, both for the same record reference. The number of records stays the same, so last
        // needs no update.
        auto old = rt::db::fetch_as<rt::TaggedRecord>(kCatalog, *ref);
        if (!line_of(old)) return false;
        rt::db::replace_record(kCatalog, *ref, record);
        rt::db::delete_key(cnt, key, *ref);
        rt::db::delete_key(idx, line_key(old), *ref);
        rt::db::insert_key(cnt, key, *ref);
        rt::db::insert_key(idx, line_key(record), *ref);
        return true;
    });
}

std::optional<std::vector<rt::TaggedRecord>> read_product_record_page(std::string_view category, int first,
                                                                      int wanted) {
    const CategoryEntry* e = category_entry(category);
    if (!e) return std::nullopt;
    // With last 9, a page from 8 with 5 wanted gives min(9, 12) - 8 + 1 = 2 records. Starting at
    // 10 gives 0 and an empty page; starting at 11 gives -1 and nothing at all.
    const int count = std::min(e->last, first + wanted - 1) - first + 1;
    if (count < 0) return std::nullopt;
    std::vector<rt::TaggedRecord> records;
    bool complete = true;
    if (!reported([&] {
            for (int n = first; n < first + count && complete; ++n) {
                auto ref = rt::db::find_key(e->cnt, number_key(n));
                if (ref)
                    records.push_back(rt::db::fetch_as<rt::TaggedRecord>(kCatalog, *ref));
                else
                    complete = false;
            }
        }))
        return std::nullopt;
    // A gap in the numbers voids the whole page, so callers never take a shortened page for a
    // complete one.
    if (!complete) return std::nullopt;
    return records;
}

bool delete_product_records(std::string_view category, const std::vector<int>& numbers) {
    CategoryEntry* e = category_entry(category);
    if (!e) return false;
    const rt::db::IndexHandle cnt = e->cnt, idx = e->idx;
    // The set removes repeated numbers, so its size can be compared with the count of records
    // found.
    const std::set<int> doomed(numbers.begin(), numbers.end());
    int last = -1;
    bool ok = catalog_change([&] {
        std::vector<Numbered> survivors;
        std::size_t found = 0;
        // numbered_records returns a finished list, so deleting keys in this loop does not disturb
        // a walk through the index.
        for (const Numbered& r : numbered_records(cnt)) {
            if (!doomed.count(r.number)) {
                survivors.push_back(r);
                continue;
            }
            ++found;
            auto record = rt::db::fetch_as<rt::TaggedRecord>(kCatalog, r.ref);
            if (line_of(record)) rt::db::delete_key(idx, line_key(record), r.ref);
            rt::db::delete_key(cnt, number_key(r.number), r.ref);
            rt::db::delete_record(kCatalog, r.ref);
        }
        // Giving false here leaves the transaction uncommitted, so the deletions already made
        // above do not stay in the file.
        if (found != doomed.size()) return false;  // a number without a record
        // The others are numbered 0..n-1 in their present order.
        for (std::size_t i = 0; i < survivors.size(); ++i)
            if (survivors[i].number != static_cast<int>(i))
                rt::db::delete_key(cnt, number_key(survivors[i].number), survivors[i].ref);
        // New keys go in only after all outdated ones are gone. Deleting 1 from 0, 1, 2, 3 leaves
        // 0, 2, 3: first the keys "2" and "3" are removed, then "1" and "2" are inserted for the
        // same two records. The "-idx" keys hold the line and the reference, so renumbering does
        // not touch them.
        for (std::size_t i = 0; i < survivors.size(); ++i)
            if (survivors[i].number != static_cast<int>(i))
                rt::db::insert_key(cnt, number_key(static_cast<int>(i)), survivors[i].ref);
        // Three survivors give 2; when none is left this is -1, the value of an empty category.
        last = static_cast<int>(survivors.size()) - 1;
        return true;
    });
    if (!ok) return false;
    if (CategoryEntry* entry = category_entry(category)) entry->last = last;
    return true;
}

}  // namespace cs
