// The second half of RECOVER: the copy of a damaged catalog holds the
// records and keys that could be read, but its indexes may have lost keys
// or be missing. Here they are made anew from the records themselves.
#include <map>
#include <set>

#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/catalog_db/manager.h"

namespace cs {

using namespace detail;

namespace {

std::optional<rt::db::IndexHandle> open_if_there(const std::string& name) {
    try {
        return rt::db::open_index(kCatalog, name);
    } catch (const rt::RtError& e) {
        if (e.code() != rt::db::kErrNoSuchIndex) throw;
    }
    return std::nullopt;
}

rt::db::IndexHandle made_anew(const std::string& name, int key_length) {
    if (open_if_there(name)) rt::db::delete_index(kCatalog, name);
    return rt::db::create_index(kCatalog, name, key_length, kNodeOrder);
}

std::vector<rt::db::RecordRef> chain_refs(const std::string& chain) {
    std::vector<rt::db::RecordRef> refs;
    for (auto r = rt::db::first_record(kCatalog, chain); r; r = rt::db::next_record(kCatalog, chain, *r))
        refs.push_back(*r);
    return refs;
}

// One record per section: the one the old index named, else the last one.
void repair_sections() {
    std::map<std::string, rt::db::RecordRef> indexed;
    if (auto old = open_if_there(kSystemChain))
        for (auto e = rt::db::first_key(*old); e; e = rt::db::next_key(*old)) indexed.emplace(e->key, e->ref);
    std::map<std::string, rt::db::RecordRef> kept;
    std::vector<rt::db::RecordRef> dropped;
    for (rt::db::RecordRef ref : chain_refs(kSystemChain)) {
        std::optional<rt::SystemRecord> record;
        rt::trap([&] { record = rt::db::fetch_as<rt::SystemRecord>(kCatalog, ref); });
        if (!record) {
            dropped.push_back(ref);
            continue;
        }
        auto [at, fresh] = kept.emplace(record->key, ref);
        if (fresh) continue;
        auto named = indexed.find(record->key);
        bool keep_old = named != indexed.end() && named->second == at->second;
        dropped.push_back(keep_old ? ref : at->second);
        if (!keep_old) at->second = ref;
    }
    for (rt::db::RecordRef ref : dropped) rt::db::delete_record(kCatalog, ref);
    rt::db::IndexHandle index = made_anew(kSystemChain, kSectionKeyLength);
    for (const auto& [key, ref] : kept) rt::db::insert_key(index, key, ref);
}

// The records that read as products, numbered 0..n-1: those the old number
// index still named in their old order, then the others as stored.
void repair_category(const std::string& category) {
    std::vector<rt::db::RecordRef> order;
    std::set<rt::db::RecordRef> placed;
    if (auto old = open_if_there(category + "-cnt"))
        for (const Numbered& n : numbered_records(*old))
            if (n.number >= 0 && placed.insert(n.ref).second) order.push_back(n.ref);
    const std::vector<rt::db::RecordRef> stored = chain_refs(category);
    const std::set<rt::db::RecordRef> in_chain(stored.begin(), stored.end());
    std::erase_if(order, [&](rt::db::RecordRef r) { return !in_chain.count(r); });
    for (rt::db::RecordRef ref : stored)
        if (!placed.count(ref)) order.push_back(ref);

    rt::db::IndexHandle cnt = made_anew(category + "-cnt", kNumberKeyLength);
    rt::db::IndexHandle idx = made_anew(category + "-idx", kLineKeyLength);
    int number = 0;
    for (rt::db::RecordRef ref : order) {
        std::optional<rt::TaggedRecord> record;
        rt::trap([&] { record = rt::db::fetch_as<rt::TaggedRecord>(kCatalog, ref); });
        if (!record || !line_of(*record) || number > kHighestNumber) {
            rt::db::delete_record(kCatalog, ref);
            continue;
        }
        rt::db::insert_key(cnt, number_key(number++), ref);
        rt::db::insert_key(idx, line_key(*record), ref);
    }
}

}  // namespace

void detail::repair_salvaged_catalog() {
    rt::db::Transaction t(kCatalog);
    repair_sections();
    for (const std::string& chain : rt::db::chain_names(kCatalog))
        if (chain != kSystemChain) repair_category(chain);
    t.commit();
}

}  // namespace cs
