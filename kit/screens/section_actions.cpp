#include "kit/screens/section_actions.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_store/catalog_db/catalog_db.h"
#include "catalog_store/products/product_checker.h"
#include "catalog_store/scripts/script_compiler.h"
#include "kit/banner.h"
#include "kit/list_boxes.h"
#include "kit/screens/revise_organize.h"
#include "kit/screens/section_editor.h"
#include "runtime/strings.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/text/menu_text.h"
#include "toolkit/text/tokens.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/windows/wait_window.h"

namespace kit {
namespace {

inline const tk::Symbol kCategories = "Categories";
inline const tk::Symbol kTax = "Tax";
inline const tk::Symbol kShipping = "Shipping";

constexpr std::string_view kTaxCompiled = "Compile successful--no errors";
constexpr std::string_view kShippingCompiled = "Compile successful--no errors.";

std::string text_of(const tk::Symbol& section) { return editor_text(section).value_or(""); }

// Errors left behind by earlier checks would be taken for this one's.
void forget_product_errors() {
    while (cs::next_product_error()) {
    }
}

// The checker's error shown in the editor; fails when there is none.
bool show_product_error(const tk::Symbol& section) {
    auto error = cs::next_product_error();
    if (!error) return false;
    show_editor_result(section, error->position, tk::error_message(error->code));
    return false;
}

struct TextProblem {
    int code = 0;
    std::size_t position = 0;
};

// A category line that would name one of the file's own chains, or that
// repeats an earlier line; blank lines are passed over.
std::optional<TextProblem> category_problem(std::string_view text) {
    std::vector<std::string> seen;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        std::string name = tk::trim_blanks(line);
        if (!name.empty()) {
            std::size_t at = start + line.find_first_not_of(" \t");
            if (cs::reserved_category(name)) return TextProblem{cs::kErrReservedCategory, at};
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) return TextProblem{kErrCategoryTwice, at};
            seen.push_back(std::move(name));
        }
        if (end >= text.size()) return std::nullopt;
        start = end + 1;
    }
}

bool store_categories() {
    std::string text = text_of(kCategories);
    if (auto problem = category_problem(text)) {
        // The window is too narrow for the message: the cursor goes to the
        // line and the message comes in the error dialog.
        show_editor_result(kCategories, problem->position, "");
        tk::report_error(problem->code);
        return false;
    }
    if (!cs::set_catalog_setting(kCategories, text)) return false;
    load_category_lists(text);
    return true;
}

// Where the second item of a text begins: its ">".
std::size_t second_item_position(std::string_view text) {
    std::size_t first = tk::find_token(text, 0, ">").value_or(0);
    return tk::find_token(text.substr(first + 1), first + 1, ">").value_or(first);
}

bool escape_revise() {
    std::string text = text_of(kRevise);
    if (!rt::holds_token(text)) {
        show_command_line(kHintsReviseOrganize);
        return true;
    }
    forget_product_errors();
    auto items = cs::check_product_text(text);
    if (items && items->size() > 1) {
        show_editor_result(kRevise, second_item_position(text), tk::error_message(kErrOneItemToRevise));
        return false;
    }
    if (!items || items->empty()) return show_product_error(kRevise);
    // A replacement that the file refused (another program's lock, a full
    // disk) has been reported and stays in the editor, which the next Esc
    // stores; a product gone meanwhile closes it, as there is none to store.
    bool gone = false;
    if (!revise_replace_current(items->front(), &gone) && !gone) return false;
    show_command_line(kHintsReviseOrganize);
    return true;
}

bool compile_section(const tk::Symbol& section, bool compiled, std::string_view success) {
    if (compiled) return show_editor_result(section, 0, success);
    auto error = cs::script_error_result();
    if (!error) return false;
    show_editor_result(section, error->position, tk::error_message(error->code));
    return true;
}

}  // namespace

bool section_escape(const tk::Symbol& section) {
    if (section == kProductEntry) {
        if (!rt::holds_token(text_of(kProductEntry))) {
            show_command_line(kHintsClear);
            return true;
        }
        return section_accept(kProductEntry);
    }
    if (section == kRevise) return escape_revise();
    if (section == kCategories) return store_categories();
    return cs::set_catalog_setting(section, text_of(section));
}

bool section_accept(const tk::Symbol& section) {
    if (section == kProductEntry) {
        tk::open_wait_window(kProductEntry);
        tk::activate_window(kProductEntry);
        bool stored = store_product_entry();
        tk::close_wait_window();
        return stored;
    }
    if (section == kTax) return compile_tax_section();
    if (section == kShipping) return compile_shipping_section();
    return false;
}

bool has_accept_action(const tk::Symbol& section) {
    return section == kProductEntry || section == kTax || section == kShipping;
}

bool store_product_entry() {
    forget_product_errors();
    auto items = cs::check_product_text(text_of(kProductEntry));
    if (items) {
        std::string category = editor_category(kProductEntry).value_or("");
        // All the items in one step: a failure stores none of them.
        if (items->empty() || cs::insert_product_records(category, *items)) {
            renew_section_editor(kProductEntry);
            return true;
        }
    }
    tk::close_wait_window();
    return show_product_error(kProductEntry);
}

bool compile_tax_section() {
    bool compiled = cs::compile_tax_script(text_of(kTax)).has_value();
    return compile_section(kTax, compiled, kTaxCompiled);
}

bool compile_shipping_section() {
    bool compiled = cs::compile_shipping_script(text_of(kShipping)).has_value();
    return compile_section(kShipping, compiled, kShippingCompiled);
}

}  // namespace kit
