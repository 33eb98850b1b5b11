#include "catalog_store/builder/catalog_builder.h"

#include <optional>
#include <set>
#include <vector>

#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/catalog_db/manager.h"
#include "catalog_store/scripts/script_compiler.h"
#include "runtime/files.h"
#include "runtime/strings.h"
#include "toolkit/text/menu_text.h"
#include "toolkit/windows/wait_window.h"

namespace cs {

using detail::report;
using detail::reported;

namespace {

constexpr int kErrNoTitle = 3024;
constexpr int kErrNoNews = 3025;
constexpr int kErrNoLetterHead = 3026;
constexpr int kErrNoPayment = 3027;
constexpr int kErrTaxScript = 3028;
constexpr int kErrShippingScript = 3029;

const std::string kProgramFile = "ZUVO.PRG";
inline const tk::Symbol kWaitKey = "product";

// Why a build stopped: a numbered error still to be reported, or one that
// has been reported already.
struct Stop {
    std::optional<int> code;
};

// The content of the data file, written in one transaction.
class DataFileWriter {
public:
    // The whole content: sections, scripts, categories.
    std::optional<Stop> write() {
        if (auto stop = copy_sections()) return stop;
        return copy_categories();
    }

private:
    std::optional<Stop> copy_sections() {
        const std::pair<const char*, int> required[] = {
            {"Title", kErrNoTitle}, {"News", kErrNoNews}, {"Letter Head", kErrNoLetterHead}, {"Payment", kErrNoPayment}};
        for (const auto& [key, code] : required) {
            auto text = get_catalog_setting(key);
            if (!text || !rt::holds_token(*text)) return Stop{code};
            if (!store_data_file_setting(key, *text)) return Stop{};
        }
        if (auto footer = get_catalog_setting("Footer"))
            if (!store_data_file_setting("Footer", *footer)) return Stop{};
        if (auto stop = copy_script("Tax", compile_tax_script, kErrTaxScript)) return stop;
        return copy_script("Shipping", compile_shipping_script, kErrShippingScript);
    }

    template <class Compile>
    std::optional<Stop> copy_script(const char* key, Compile compile, int code) {
        auto text = get_catalog_setting(key);
        if (!text || !rt::holds_token(*text)) return std::nullopt;
        auto statements = compile(*text);
        bool recorded = false;
        while (script_error_result()) recorded = true;  // the errors are the editor's to show
        if (!statements || recorded || !store_data_file_script(key, *statements)) return Stop{code};
        return std::nullopt;
    }

    std::optional<Stop> copy_categories() {
        auto chains_text = list_catalog_chains();
        if (!chains_text) return Stop{};
        std::set<std::string> chains;
        if (auto lines = tk::split_lines(*chains_text)) chains.insert(lines->begin(), lines->end());
        auto categories = get_catalog_setting("Categories");
        if (!categories) return std::nullopt;
        auto lines = tk::split_lines(*categories);
        if (!lines) return std::nullopt;
        std::set<std::string> copied;
        for (const std::string& line : *lines) {
            std::string category = tk::trim_blanks(line);
            if (category.empty() || reserved_category(category) || !chains.count(category)) continue;
            if (!copied.insert(category).second) continue;
            if (auto stop = copy_category(category)) return stop;
        }
        return std::nullopt;
    }

    std::optional<Stop> copy_category(const std::string& category) {
        auto last = last_record_number(category);
        if (!last) return Stop{};
        for (int k = *last; k >= 0; --k) {
            auto record = get_product_record(category, k);
            if (!record) return Stop{kErrMissingProduct};
            if (!store_data_file_record(category, k, *record)) return Stop{};
        }
        return std::nullopt;
    }
};

// Writes <prefix><name>.DAT; true when it is complete.
bool write_data_file(const std::string& file) {
    if (!reported([&] {
            if (rt::file_exists(file)) rt::db::delete_database(file);
        }))
        return false;
    if (!create_catalog_data_file(file)) {
        close_catalog_data_file();
        return false;
    }
    std::optional<Stop> stop;
    auto code = rt::trap([&] {
        // The catalog is read in one transaction too, so that it holds still
        // and its lock is taken once.
        rt::db::Transaction source(detail::kCatalog);
        {
            rt::db::Transaction t(detail::kData);
            stop = DataFileWriter().write();
            // A stopped build keeps what it wrote before the stop.
            if (!stop || stop->code) t.commit();
        }
        source.commit();
    });
    if (code && !stop) stop = Stop{code};
    if (code) detail::resync_categories();
    bool closed = close_catalog_data_file();
    if (stop) {
        if (stop->code) report(*stop->code);
        return false;
    }
    return closed;
}

// Copies the catalog program; a partly copied one does not stay.
bool copy_program(const std::string& file) {
    if (!reported([&] {
            if (rt::file_exists(file)) rt::delete_file(file);
        }))
        return false;
    if (auto code = rt::trap([&] { rt::copy_file(kProgramFile, file); })) {
        rt::trap([&] {
            if (rt::file_exists(file)) rt::delete_file(file);
        });
        report(*code);
        return false;
    }
    return true;
}

// The prefix of the Master box's drive items.
std::optional<std::string> drive_prefix(std::string_view target) {
    if (target == "drive A:") return "A:\\";
    if (target == "drive B:") return "B:\\";
    return std::nullopt;
}

bool build(std::string_view target, const std::string& name) {
    if (!drive_prefix(target)) {
        if (!rt::holds_token(target)) {
            report(rt::kErrPathNotFound);
            return false;
        }
        // Only the last level is made; an error here only means it is there
        // already or cannot be made, which the file steps then tell.
        rt::trap([&] { rt::make_directory(target); });
    }
    const std::string prefix = target_prefix(target);
    return write_data_file(prefix + name + ".DAT") && copy_program(prefix + name + ".EXE");
}

}  // namespace

std::string target_prefix(std::string_view target) {
    if (auto prefix = drive_prefix(target)) return *prefix;
    return std::string(target) + "\\";
}

bool make_catalog(std::string_view target) {
    auto name = active_catalog_name();
    if (!name) return false;
    if (auto code = catalog_name_error(*name)) {
        report(*code);
        return false;
    }
    tk::open_wait_window(kWaitKey);
    bool built = build(target, *name);
    tk::close_wait_window();  // also after an error, whose report has closed it already
    return built;
}

}  // namespace cs
