// Section texts of the open catalog: system(key, text) records in the chain
// "SYSTEM", found by key through the index "SYSTEM".
#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/catalog_db/manager.h"

namespace cs {

using namespace detail;

Reading<std::string> read_catalog_setting(std::string_view key) {
    const Manager& m = manager();
    if (!m.system_index) return {};
    std::optional<rt::SystemRecord> record;
    // An error is reported and returned as unread, so a caller can tell a setting that could not
    // be read from one that does not exist.
    if (!reported([&] {
            if (auto ref = rt::db::find_key(*m.system_index, key))
                record = rt::db::fetch_as<rt::SystemRecord>(kCatalog, *ref);
        }))
        return {std::nullopt, true};
    // The record must carry the very key asked for; a different one counts as no setting, not as
    // an error.
    if (!record || record->key != key) return {};
    return {std::move(record->text)};
}

std::optional<std::string> get_catalog_setting(std::string_view key) { return read_catalog_setting(key).value; }

bool set_catalog_setting(std::string_view key, std::string_view text) {
    const Manager& m = manager();
    if (!m.system_index) return false;
    const rt::db::IndexHandle index = *m.system_index;
    const rt::SystemRecord record{std::string(key), std::string(text)};
    return catalog_change([&] {
        // A known key keeps its record reference, so the index needs no change. For a new key the
        // record is appended first, because the index entry needs its reference; both steps share
        // one transaction.
        if (auto ref = rt::db::find_key(index, key)) {
            rt::db::replace_record(kCatalog, *ref, record);
        } else {
            rt::db::insert_key(index, key, rt::db::append_record(kCatalog, kSystemChain, record));
        }
        return true;
    });
}

}  // namespace cs
