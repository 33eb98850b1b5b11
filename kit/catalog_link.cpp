#include "kit/catalog_link.h"

#include "catalog_store/products/product_checker.h"

namespace kit {

// Stand-ins until the catalog database manager is there: no help database
// is needed, no catalog can be found or opened.
bool open_help_database() { return true; }

std::string list_catalog_files() { return {}; }

bool open_catalog_db(const std::string&) { return false; }

void close_catalog_db() {}

bool delete_catalog_db(const std::string&) { return false; }

bool recover_catalog_db(const std::string&) { return false; }

std::optional<std::string> active_catalog_name() { return std::nullopt; }

std::optional<std::string> get_catalog_setting(const tk::Symbol&) { return std::nullopt; }

bool make_catalog(const std::string&) { return false; }

void set_product_line_limit(int length) { cs::set_maximum_line_item_length(length); }

}  // namespace kit
