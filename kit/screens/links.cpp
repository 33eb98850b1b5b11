/*
 * Passes pushes and removals of on-screen objects to the toolkit's program hooks and answers the
 * remaining calls with fixed results. The catalog calls touch no data: those with a value to
 * return give nullopt, and those that change something give false, so callers take their failure
 * path.
 */
#include "kit/screens/links.h"

#include "toolkit/program_hooks.h"

// Stand-ins until the kit core and the catalog store are in.
namespace kit::link {

void push_object(const tk::Symbol& kind) {
    // The hook may be unset, and calling an empty one would fail; the push is then dropped without
    // notice, as there is no result to tell the caller.
    if (tk::program_hooks().push_object) tk::program_hooks().push_object(kind);
}
bool remove_object(const tk::Symbol& kind) { return tk::call_hook(tk::program_hooks().remove_object, kind); }
bool editor_on_top() { return false; }

// True although nothing is drawn, so a caller that tests the result carries on.
bool show_command_line(const tk::Symbol&) { return true; }
void reload_file_lists() {}
void load_category_lists(std::string_view) {}
void catalog_created() {}

std::optional<std::string> active_catalog_name() { return std::nullopt; }
std::optional<std::string> get_catalog_setting(std::string_view) { return std::nullopt; }
bool set_catalog_setting(std::string_view, std::string_view) { return false; }
// False here means that the name is free, not that a step failed: no category is turned down as
// reserved.
bool reserved_category(std::string_view) { return false; }
std::optional<std::vector<int>> insert_product_records(std::string_view, const std::vector<rt::TaggedRecord>&) {
    return std::nullopt;
}
std::optional<int> last_record_number(std::string_view) { return std::nullopt; }
std::optional<rt::TaggedRecord> get_product_record(std::string_view, int) { return std::nullopt; }
bool replace_product_record(std::string_view, int, const rt::TaggedRecord&) { return false; }
std::optional<std::vector<rt::TaggedRecord>> read_product_record_page(std::string_view, int, int) {
    return std::nullopt;
}
bool delete_product_records(std::string_view, const std::vector<int>&) { return false; }
bool sort_category_records(std::string_view) { return false; }
bool unsort_category_records(std::string_view) { return false; }
bool create_catalog_db(std::string_view) { return false; }
bool copy_catalog_db(std::string_view, std::string_view) { return false; }
bool make_catalog(std::string_view) { return false; }
std::optional<std::string> help_text(std::string_view) { return std::nullopt; }
// Nullopt is not the same as an empty list: a caller that tests the optional sees a failure, not a
// database without topics.
std::optional<std::vector<std::string>> help_topic_list() { return std::nullopt; }

}  // namespace kit::link
