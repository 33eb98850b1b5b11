// The working screens' calls into the rest of the kit and into the catalog
// store, each in one place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/terms.h"
#include "toolkit/symbol.h"

namespace kit::link {

// --- The on-screen object stack (kinds "s_editor", "s_help", ...) ---
void push_object(const tk::Symbol& kind);
bool remove_object(const tk::Symbol& kind);
// Whether the newest object is a section editor.
bool editor_on_top();

// --- Banner and list boxes ---
bool show_command_line(const tk::Symbol& mode);
void reload_file_lists();
void load_category_lists(std::string_view categories);
void catalog_created();

// --- Catalog store ---
std::optional<std::string> active_catalog_name();
std::optional<std::string> get_catalog_setting(std::string_view key);
bool set_catalog_setting(std::string_view key, std::string_view text);
bool reserved_category(std::string_view category);
constexpr int kErrReservedCategory = 3042;
std::optional<std::vector<int>> insert_product_records(std::string_view category,
                                                       const std::vector<rt::TaggedRecord>& records);
std::optional<int> last_record_number(std::string_view category);
std::optional<rt::TaggedRecord> get_product_record(std::string_view category, int number);
bool replace_product_record(std::string_view category, int number, const rt::TaggedRecord& record);
std::optional<std::vector<rt::TaggedRecord>> read_product_record_page(std::string_view category, int first,
                                                                      int wanted);
bool delete_product_records(std::string_view category, const std::vector<int>& numbers);
bool sort_category_records(std::string_view category);
bool unsort_category_records(std::string_view category);
bool create_catalog_db(std::string_view name);
bool copy_catalog_db(std::string_view source, std::string_view target);
bool make_catalog(std::string_view target);
std::optional<std::string> help_text(std::string_view topic);
std::optional<std::vector<std::string>> help_topic_list();

}  // namespace kit::link
