// The data file of a runnable catalog, as a build writes it: the sections in
// the chain and index "SYSTEM", the compiled scripts in the chains "Tax" and
// "Shipping", and per category a chain of products with an index of the
// same name keyed by the item numbers.
#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/catalog_db/manager.h"

namespace cs {

using namespace detail;

namespace {

std::optional<rt::db::IndexHandle> data_category_tree(const std::string& category) {
    Manager& m = manager();
    for (const auto& [name, tree] : m.data_trees)
        if (name == category) return tree;
    rt::db::IndexHandle tree;
    if (!data_change([&] {
            tree = rt::db::create_index(kData, category, kNumberKeyLength, kNodeOrder);
            return true;
        }))
        return std::nullopt;
    m.data_trees.emplace_back(category, tree);
    return tree;
}

}  // namespace

bool create_catalog_data_file(std::string_view file) {
    const rt::db::NewIndex system{kSystemChain, kSectionKeyLength, kNodeOrder};
    if (!reported([&] { rt::db::create_database(kData, file, {}, {&system, 1}); })) return false;
    rt::db::IndexHandle tree;
    if (!reported([&] { tree = rt::db::open_index(kData, kSystemChain); })) return false;
    manager().data_system_index = tree;
    return true;
}

bool store_data_file_setting(std::string_view key, std::string_view text) {
    const auto tree = manager().data_system_index;
    if (!tree) return false;
    return data_change([&] {
        rt::db::RecordRef ref =
            rt::db::append_record(kData, kSystemChain, rt::SystemRecord{std::string(key), std::string(text)});
        rt::db::insert_key(*tree, key, ref);
        return true;
    });
}

bool store_data_file_script(std::string_view chain, const rt::StatementList& statements) {
    return data_change([&] {
        rt::db::append_record(kData, chain, statements);
        return true;
    });
}

bool store_data_file_record(std::string_view category, int number, const rt::TaggedRecord& record) {
    const std::string chain(category);
    auto tree = data_category_tree(chain);
    if (!tree) return false;
    return data_change([&] {
        rt::db::insert_key(*tree, number_key(number), rt::db::append_record(kData, chain, record));
        return true;
    });
}

bool close_catalog_data_file() {
    if (!reported([] { rt::db::close_database(kData); })) return false;
    Manager& m = manager();
    m.data_system_index.reset();
    m.data_trees.clear();
    return true;
}

}  // namespace cs
