/*
 * Keeps the state that the catalog database operations share in one function-local object, which
 * manager() hands out by reference, so what one operation records the next one sees. After a
 * failed change resync_categories rebuilds the category entries from the file, and category_entry
 * finds them by exact name. Catalog names and reserved categories are instead compared without
 * regard to case. The display callback for the active file name lives outside the Manager, so
 * reset_catalog_store leaves it in place.
 */
#include "catalog_store/catalog_db/manager.h"

#include <array>

#include "catalog_store/catalog_db/catalog_db.h"
#include "runtime/strings.h"
#include "toolkit/dialogs/error_dialog.h"

namespace cs {
namespace detail {

Manager& manager() {
    static Manager m;
    return m;
}

void report(int code) { tk::report_error(code); }

// An entry survives only if both its indexes open again and its keys can be counted. The list is
// replaced at the end, so a CategoryEntry pointer taken before this call must not be used after
// it.
void resync_categories() {
    Manager& m = manager();
    std::vector<CategoryEntry> kept;
    for (CategoryEntry& e : m.categories) {
        rt::db::close_index(e.cnt);
        rt::db::close_index(e.idx);
        auto lost = rt::trap([&] {
            e.cnt = rt::db::open_index(kCatalog, e.category + "-cnt");
            e.idx = rt::db::open_index(kCatalog, e.category + "-idx");
            // Record numbers run from 0, so three keys give 2 and an empty index gives -1.
            e.last = static_cast<int>(rt::db::key_count(e.cnt)) - 1;
        });
        if (!lost) kept.push_back(std::move(e));
    }
    m.categories = std::move(kept);
}

// The pointer leads into the manager's vector and holds until that vector grows or is replaced.
CategoryEntry* category_entry(std::string_view category) {
    for (CategoryEntry& e : manager().categories)
        if (e.category == category) return &e;
    return nullptr;
}

std::string number_key(int number) { return rt::integer_to_text(number); }

std::string catalog_file(std::string_view name) { return std::string(name) + ".DBA"; }

bool same_name(std::string_view a, std::string_view b) { return rt::to_upper(a) == rt::to_upper(b); }

}  // namespace detail

namespace {

std::function<void(const std::string&)>& active_file_display() {
    static std::function<void(const std::string&)> show;
    return show;
}

// Characters that a DOS file name cannot hold.
bool dos_name_char(unsigned char c) {
    // With an unsigned byte, codes from 0x80 up do not fall below 0x20 as negative values would;
    // they are accepted.
    if (c < 0x20 || c == 0x7F) return false;
    static constexpr std::string_view kForbidden = " \"*+,./:;<=>?[\\]|";
    return kForbidden.find(static_cast<char>(c)) == std::string_view::npos;
}

}  // namespace

void detail::show_active_file(const std::string& name) {
    // Calling an empty std::function throws, so nothing happens until a display has been set.
    if (active_file_display()) active_file_display()(name);
}

void set_active_file_display(std::function<void(const std::string& name)> show) {
    active_file_display() = std::move(show);
}

void reset_catalog_store() {
    rt::db::close_database(detail::kHelp);
    rt::db::close_database(detail::kCatalog);
    rt::db::close_database(detail::kData);
    detail::manager() = detail::Manager{};
}

std::optional<int> catalog_name_error(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kReserved = {"ZUVO", "WORDSTAR", "SPRINT", "MULTMATE",
                                                                  "$$TEMP"};
    // Length is judged first: nine characters give kErrNameTooLong even if one of them is also
    // forbidden.
    if (name.size() > 8) return kErrNameTooLong;
    if (name.empty()) return kErrBadCatalogName;
    for (char c : name)
        if (!dos_name_char(static_cast<unsigned char>(c))) return kErrBadCatalogName;
    for (std::string_view r : kReserved)
        if (detail::same_name(name, r)) return kErrReservedCatalogName;
    return std::nullopt;
}

bool reserved_category(std::string_view category) {
    return detail::same_name(category, "SYSTEM") || detail::same_name(category, "TAX") ||
           detail::same_name(category, "SHIPPING");
}

}  // namespace cs
