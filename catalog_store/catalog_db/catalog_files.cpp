// Whole catalog files: create, open, close, delete, copy, list, recover, and
// the per-category indexes.
#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/catalog_db/manager.h"
#include "runtime/files.h"

namespace cs {

using namespace detail;

namespace {

const std::string kScratchFile = "$$TEMP.DBA";

bool in_file_location() {
    const Manager& m = manager();
    return m.file_location && *m.file_location == kInFile;
}

// Forgets the open catalog: its entries and its name in the banner.
void forget_catalog() {
    Manager& m = manager();
    m.active.reset();
    m.system_index.reset();
    m.categories.clear();
    show_active_file(kNoActiveFile);
}

// The close that starts Create and oPen: an error only means there was
// nothing to close.
void close_quietly() {
    rt::trap([] { rt::db::close_database(kCatalog); });
    forget_catalog();
}

void become_active(std::string_view name, rt::db::IndexHandle system_index) {
    Manager& m = manager();
    m.active = std::string(name);
    m.system_index = system_index;
    show_active_file(std::string(name));
}

// Runs f, an operation on a catalog file, under an error trap: a file that
// another program holds is reported as the kit's own 3046.
template <class F>
bool reported_on_catalog(F&& f) {
    if (auto code = rt::trap(f)) {
        report(*code == rt::kErrLockViolation ? kErrCatalogInUse : *code);
        return false;
    }
    return true;
}

bool refuse_name(std::string_view name) {
    if (auto code = catalog_name_error(name)) {
        report(*code);
        return true;
    }
    return false;
}

rt::db::IndexHandle open_or_create_index(const std::string& name, int key_length) {
    try {
        return rt::db::open_index(kCatalog, name);
    } catch (const rt::RtError& e) {
        if (e.code() != rt::db::kErrNoSuchIndex) throw;
    }
    return rt::db::create_index(kCatalog, name, key_length, kNodeOrder);
}

}  // namespace

void set_file_location(const tk::Symbol& place) { manager().file_location = place; }

bool create_catalog_db(std::string_view name) {
    if (refuse_name(name)) return false;
    close_quietly();
    if (!in_file_location()) return false;
    const std::string file = catalog_file(name);
    bool exists = false;
    if (!reported([&] { exists = rt::file_exists(file); })) return false;
    if (exists) {
        report(kErrFileExists);
        return false;
    }
    // Held from its first byte, and named only with its index: no other kit
    // opens it, and no kill or power cut leaves it, before it is whole.
    const rt::db::NewIndex system{kSystemChain, kSectionKeyLength, kNodeOrder};
    if (!reported_on_catalog([&] { rt::db::create_database(kCatalog, file, {.hold = true}, {&system, 1}); }))
        return false;
    rt::db::IndexHandle index;
    if (!reported([&] { index = rt::db::open_index(kCatalog, kSystemChain); })) {
        rt::db::discard_database(kCatalog);
        return false;
    }
    become_active(name, index);
    return true;
}

bool open_catalog_db(std::string_view name) {
    if (refuse_name(name)) return false;
    close_quietly();
    if (!in_file_location()) return false;
    // Held before a byte of it is read: another kit's catalog is refused at
    // once, never checked, marked or waited for here.
    if (!reported_on_catalog([&] { rt::db::open_database(kCatalog, catalog_file(name), {.hold = true}); }))
        return false;
    rt::db::IndexHandle index;
    std::optional<int> code = rt::trap([&] { index = rt::db::open_index(kCatalog, kSystemChain); });
    if (code) {
        rt::db::close_database(kCatalog);
        // Every catalog has the index from its start: without it, the file
        // is damaged, for RECOVER to rebuild.
        report(code == rt::db::kErrNoSuchIndex ? rt::db::kErrMarkedInvalid : *code);
        return false;
    }
    // A journal that a killed kit left and SQLite did not play back.
    rt::trap([] { rt::db::remove_stale_journal(kCatalog); });
    become_active(name, index);
    return true;
}

void close_catalog_db() {
    if (!reported([] { rt::db::close_database(kCatalog); })) return;
    forget_catalog();
}

bool delete_catalog_db(std::string_view name) {
    if (refuse_name(name)) return false;
    const Manager& m = manager();
    if (m.active && same_name(*m.active, name)) close_catalog_db();
    return reported_on_catalog([&] { rt::db::delete_database(catalog_file(name)); });
}

bool copy_catalog_db(std::string_view source, std::string_view target) {
    if (refuse_name(source) || refuse_name(target)) return false;
    const Manager& m = manager();
    if (same_name(source, target) || (m.active && same_name(*m.active, target))) {
        report(kErrCopyOntoItself);
        return false;
    }
    return reported_on_catalog([&] { rt::db::copy_database_file(catalog_file(source), catalog_file(target)); });
}

std::string list_catalog_files() {
    std::string text;
    reported([&] {
        for (const auto& e : rt::find_files("*.DBA")) {
            if (same_name(e.name, kScratchFile)) continue;
            text += e.name.substr(0, e.name.find('.')) + "\n";
        }
    });
    return text;
}

bool recover_catalog_db(std::string_view name) {
    if (refuse_name(name)) return false;
    const std::string file = catalog_file(name);
    // The damaged file is read under kData, held from before its first byte
    // is read until the clean copy has its name: another kit that has it
    // open keeps it as it is, and no kit opens it meanwhile.
    if (!reported_on_catalog([&] { rt::db::open_invalid_database(kData, file, {.hold = true}); })) return false;
    // The scratch copy is held from its first byte until it has taken the
    // file's place or is gone, so another kit's RECOVER cannot use it too.
    // It is made a whole catalog before it takes the file's place.
    const bool recovered = reported([&] { rt::db::copy_database(kData, kScratchFile, kCatalog); }) &&
                           reported([] { repair_salvaged_catalog(); }) &&
                           reported_on_catalog([&] { rt::db::close_database_as(kCatalog, file, kData); });
    if (!recovered) rt::db::discard_database(kCatalog);
    rt::db::close_database(kData);
    return recovered;
}

std::optional<std::string> active_catalog_name() { return manager().active; }

std::optional<std::string> list_catalog_chains() {
    if (!manager().system_index) return std::nullopt;
    std::vector<std::string> chains;
    if (!reported([&] { chains = rt::db::chain_names(kCatalog); })) return std::nullopt;
    std::string text;
    for (const std::string& chain : chains) {
        if (!category_entry(chain) && !open_category_trees(chain)) return std::nullopt;
        text += chain + "\n";
    }
    return text;
}

std::optional<CategoryTrees> open_category_trees(std::string_view category) {
    if (!manager().system_index) return std::nullopt;
    const std::string name(category);
    CategoryEntry entry{name, {}, {}, -1};
    bool ok = catalog_change([&] {
        entry.cnt = open_or_create_index(name + "-cnt", kNumberKeyLength);
        entry.idx = open_or_create_index(name + "-idx", kLineKeyLength);
        entry.last = static_cast<int>(rt::db::key_count(entry.cnt)) - 1;
        return true;
    });
    if (!ok) return std::nullopt;
    manager().categories.push_back(entry);
    return CategoryTrees{entry.cnt, entry.idx};
}

}  // namespace cs
