// Sorting and unsorting a category: its number index is made anew, in the
// order of the line index or of the chain; records and lines stay as they
// are.
#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/catalog_db/manager.h"

namespace cs {

using namespace detail;

namespace {

enum class Order { by_line, as_stored };

bool renumber(std::string_view category, Order order) {
    CategoryEntry* e = category_entry(category);
    if (!e || reserved_category(category)) return false;
    const std::string chain(category);
    const rt::db::IndexHandle old_cnt = e->cnt, idx = e->idx;
    rt::db::IndexHandle cnt;
    int count = 0;
    bool ok = catalog_change([&] {
        rt::db::close_index(old_cnt);
        rt::db::delete_index(kCatalog, chain + "-cnt");
        cnt = rt::db::create_index(kCatalog, chain + "-cnt", kNumberKeyLength, kNodeOrder);
        if (order == Order::by_line) {
            for (auto k = rt::db::first_key(idx); k; k = rt::db::next_key(idx))
                rt::db::insert_key(cnt, number_key(count++), k->ref);
        } else {
            for (auto r = rt::db::first_record(kCatalog, chain); r; r = rt::db::next_record(kCatalog, chain, *r))
                rt::db::insert_key(cnt, number_key(count++), *r);
        }
        return true;
    });
    if (!ok) return false;
    if (CategoryEntry* entry = category_entry(category)) {
        entry->cnt = cnt;
        entry->last = count - 1;
    }
    return true;
}

}  // namespace

bool sort_category_records(std::string_view category) { return renumber(category, Order::by_line); }

bool unsort_category_records(std::string_view category) { return renumber(category, Order::as_stored); }

}  // namespace cs
