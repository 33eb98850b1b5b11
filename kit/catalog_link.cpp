/*
 * Forwards the kit's catalog operations to the cs store, mostly unchanged. Results pass straight
 * back to the caller, while the open catalog's name travels the other way, through a callback into
 * the banner.
 */
#include "kit/catalog_link.h"

#include "catalog_store/builder/catalog_builder.h"
#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/products/product_checker.h"
#include "kit/banner.h"

namespace kit {

void connect_catalog_store() {
    // The result of show_active_file is dropped: without a banner window it returns false and
    // writes nothing.
    cs::set_active_file_display([](const std::string& name) { show_active_file(name); });
}

bool open_help_database() {
    cs::set_help_location(cs::kInFile);
    // A failed open returns before the catalog file location is set, so that setting stays as it
    // was.
    if (!cs::open_help_db("ZUVO.HLP")) return false;
    cs::set_file_location(cs::kInFile);
    return true;
}

std::string list_catalog_files() { return cs::list_catalog_files(); }

bool open_catalog_db(const std::string& name) { return cs::open_catalog_db(name); }

void close_catalog_db() { cs::close_catalog_db(); }

bool delete_catalog_db(const std::string& name) { return cs::delete_catalog_db(name); }

bool recover_catalog_db(const std::string& name) { return cs::recover_catalog_db(name); }

std::optional<std::string> active_catalog_name() { return cs::active_catalog_name(); }

std::optional<std::string> read_section(const tk::Symbol& key) {
    auto stored = cs::read_catalog_setting(key);
    // Tested before value, which is also empty for a section never stored.
    if (stored.unread) return std::nullopt;
    return stored.value.value_or("");
}

bool make_catalog(const std::string& target) { return cs::make_catalog(target); }

void set_product_line_limit(int length) { cs::set_maximum_line_item_length(length); }

void reset_catalog_link() { cs::reset_catalog_store(); }

}  // namespace kit
