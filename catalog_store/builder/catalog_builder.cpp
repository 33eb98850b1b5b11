#include "catalog_store/builder/catalog_builder.h"

#include <functional>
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

std::function<void(std::string_view)>& step_hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

void step_done(std::string_view step) {
    if (step_hook()) step_hook()(step);
}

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
            auto text = read_catalog_setting(key);
            if (text.unread) return Stop{};
            if (!text.value || !rt::holds_token(*text.value)) return Stop{code};
            if (!store_data_file_setting(key, *text.value)) return Stop{};
        }
        auto footer = read_catalog_setting("Footer");
        if (footer.unread) return Stop{};
        if (footer.value && !store_data_file_setting("Footer", *footer.value)) return Stop{};
        if (auto stop = copy_script("Tax", compile_tax_script, kErrTaxScript)) return stop;
        return copy_script("Shipping", compile_shipping_script, kErrShippingScript);
    }

    template <class Compile>
    std::optional<Stop> copy_script(const char* key, Compile compile, int code) {
        auto text = read_catalog_setting(key);
        if (text.unread) return Stop{};
        if (!text.value || !rt::holds_token(*text.value)) return std::nullopt;
        auto statements = compile(*text.value);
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
        auto categories = read_catalog_setting("Categories");
        if (categories.unread) return Stop{};
        if (!categories.value) return std::nullopt;
        auto lines = tk::split_lines(*categories.value);
        if (!lines) return std::nullopt;
        std::set<std::string> copied;
        for (const std::string& line : *lines) {
            std::string category = tk::trim_blanks(line);
            if (category.empty() || reserved_category(category) || !chains.count(category)) continue;
            if (!copied.insert(category).second) continue;
            if (auto stop = copy_category(category)) return stop;
            step_done("category copied");
        }
        return std::nullopt;
    }

    std::optional<Stop> copy_category(const std::string& category) {
        auto last = last_record_number(category);
        if (!last) return Stop{};
        for (int k = *last; k >= 0; --k) {
            auto record = read_product_record(category, k);
            if (record.unread) return Stop{};
            if (!record.value) return Stop{kErrMissingProduct};
            if (!store_data_file_record(category, k, *record.value)) return Stop{};
        }
        return std::nullopt;
    }
};

// Writes the data file, under its temporary name; true when it is complete.
bool write_data_file(const std::string& file) {
    if (!create_catalog_data_file(file)) {
        close_catalog_data_file();
        return false;
    }
    step_done("data file made");
    std::optional<Stop> stop;
    auto code = rt::trap([&] {
        // The catalog is read in one transaction too, so that it holds still
        // and its lock is taken once.
        rt::db::Transaction source(detail::kCatalog);
        {
            rt::db::Transaction t(detail::kData);
            stop = DataFileWriter().write();
            if (!stop) t.commit();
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
    if (closed) step_done("data file written");
    return closed;
}

// Copies the catalog program, under its temporary name.
bool copy_program(const std::string& file) {
    if (!reported([&] { rt::copy_file(kProgramFile, file); })) return false;
    step_done("program copied");
    return true;
}

// The temporary files of a build are gone again, whatever is left of them.
void remove_temporary(const std::string& dat, const std::string& exe) {
    rt::trap([&] {
        if (rt::file_exists(dat)) rt::db::delete_database(dat);
    });
    rt::trap([&] {
        if (rt::file_exists(exe)) rt::delete_file(exe);
    });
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
    // Both files are written under temporary names beside their own and put
    // in their places only once both are complete: a build that fails or is
    // stopped leaves the files of the last build as they were.
    const std::string prefix = target_prefix(target);
    const std::string dat = prefix + name + ".DAT", exe = prefix + name + ".EXE";
    const std::string new_dat = prefix + name + ".DA$", new_exe = prefix + name + ".EX$";
    // The data file goes first: a stop between the two renames never leaves
    // a program without its data file.
    bool built = write_data_file(new_dat) && copy_program(new_exe) && reported([&] {
        rt::db::replace_database(new_dat, dat);
        step_done("data file in place");
        rt::replace_file(new_exe, exe);
    });
    if (!built) remove_temporary(new_dat, new_exe);
    return built;
}

}  // namespace

std::string target_prefix(std::string_view target) {
    if (auto prefix = drive_prefix(target)) return *prefix;
    return std::string(target) + "\\";
}

void set_build_step_hook(std::function<void(std::string_view step)> hook) { step_hook() = std::move(hook); }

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
