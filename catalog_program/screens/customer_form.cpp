/*
 * Edits a set of one-line texts in framed windows that are open together, one of them active. The
 * layout table fixes the windows' places and the order in which Enter walks them. Opening moves
 * each text out of the store into an editor and closing moves it back, so while the form is open
 * customer_field finds none of them. The definition must come before opening; from then on the
 * active entry marks the form as open, and the key handler works on it.
 */
#include "catalog_program/screens/customer_form.h"

#include <algorithm>
#include <array>

#include "catalog_program/objects.h"
#include "catalog_program/screens/error_messages.h"
#include "catalog_program/screens/title_panel.h"
#include "catalog_store/states/state_table.h"
#include "runtime/editor.h"
#include "runtime/keys.h"
#include "runtime/strings.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace cp {
namespace {

// Offsets count from the form's top-left corner: with the form at (45, 6), Zip opens at column 45
// + 19 = 64, row 6 + 12 = 18. The widths of a shared row add up to the full 32, as 14 + 5 + 13 for
// City, ST and Zip.
struct FieldLayout {
    const tk::Symbol* field;
    const char* title;
    int dcol, drow, width, title_pos;
};

const std::array<FieldLayout, 9>& layout() {
    static const std::array<FieldLayout, 9> l{{
        {&kCustName, "Name", 0, 0, 32, 1},
        {&kCustCompany, "Company", 0, 3, 32, 1},
        {&kCustMailstop, "Mail Stop", 0, 6, 32, 1},
        {&kCustAddress, "Address", 0, 9, 32, 1},
        {&kCustCity, "City", 0, 12, 14, 1},
        {&kCustState, "ST", 14, 12, 5, 0},
        {&kCustZip, "Zip", 19, 12, 13, 1},
        {&kCustPhone, "Phone", 0, 15, 16, 1},
        {&kCustFax, "FAX", 16, 15, 16, 1},
    }};
    return l;
}

constexpr int kFieldHeight = 3;
// Codes from here on (the function keys) do nothing in the form.
constexpr int kFirstIgnoredCode = 0x11D;

struct Entry {
    tk::Symbol field;
    std::string text;
};

struct EditEntry {
    tk::Symbol field;
    rt::EditId id = 0;
};

// positions runs parallel to layout(), index by index. edits is filled only while the form is open
// or opening, and active holds a copy of one of its entries.
struct Store {
    // cust_permanent_data: column and row of each field, in form order.
    std::vector<std::pair<int, int>> positions;
    // cust_edit_string
    std::vector<Entry> data;
    // cust_edit_id
    std::vector<EditEntry> edits;
    // cust_active_field
    std::optional<EditEntry> active;
};

Store& store() {
    static Store s;
    return s;
}

std::string take_text(const tk::Symbol& field) {
    auto& data = store().data;
    auto it = std::find_if(data.begin(), data.end(), [&](const Entry& e) { return e.field == field; });
    if (it == data.end()) return {};
    std::string text = std::move(it->text);
    std::erase_if(data, [&](const Entry& e) { return e.field == field; });
    return text;
}

const EditEntry* edit_of(const tk::Symbol& field) {
    for (const auto& e : store().edits)
        if (e.field == field) return &e;
    return nullptr;
}

bool make_active(const EditEntry& e) {
    store().active = e;
    tk::activate_window(e.field);
    return rt::reinstall_edit(e.id);
}

// Puts every field's text back in the store, in form order, and closes the
// form's editor objects and windows.
void close_fields() {
    for (const auto& e : store().edits) {
        // A field that had no text is stored as an empty one, so after a full opening and closing
        // each field has an entry.
        store().data.push_back({e.field, rt::edit_text(e.id).value_or("")});
        rt::close_edit(e.id);
        tk::close_window(e.field);
    }
    store().edits.clear();
    store().active.reset();
}

// Reads the state from its live editor, as the store holds no text of it now. A refused state
// leaves the whole form open and still returns true, because the key has been dealt with.
bool close_form() {
    auto state = edit_of(kCustState);
    if (!state || !accepted_state(rt::edit_text(state->id).value_or(""))) {
        tk::report_error(kErrInvalidState);
        return true;
    }
    close_fields();
    rt::show_cursor(false);
    remove_object(ObjectKind::customer);
    show_instruction(tk::Symbol("Customer data"));
    // The menu moves on to Shipping.
    queue_keys({'S'});
    return true;
}

bool next_field() {
    const auto& fields = customer_fields();
    auto it = std::find(fields.begin(), fields.end(), store().active->field);
    // The last field leads back to the first: Enter in FAX goes to Name.
    auto next = (it == fields.end() || it + 1 == fields.end()) ? fields.begin() : it + 1;
    const EditEntry* e = edit_of(*next);
    return e && make_active(*e);
}

}  // namespace

const std::vector<tk::Symbol>& customer_fields() {
    static const std::vector<tk::Symbol> f = [] {
        std::vector<tk::Symbol> v;
        for (const auto& l : layout()) v.push_back(*l.field);
        return v;
    }();
    return f;
}

bool is_customer_field(const tk::Symbol& field) {
    const auto& f = customer_fields();
    return std::find(f.begin(), f.end(), field) != f.end();
}

bool define_customer_form(int col, int row, const tk::Symbol& colour_set) {
    // A new definition replaces the old positions, so the count that run_customer_form tests stays
    // at nine.
    store().positions.clear();
    for (const auto& l : layout()) {
        tk::define_window(*l.field, l.width, kFieldHeight, rt::kSingleFrame, l.title, l.title_pos, colour_set);
        store().positions.emplace_back(col + l.dcol, row + l.drow);
    }
    return true;
}

bool define_customer_form() { return define_customer_form(45, 6, tk::kWindowColours); }

void set_customer_field(const tk::Symbol& field, std::string text) {
    // The replaced entry goes to the end, which changes the order that customer_field_pair counts
    // in.
    std::erase_if(store().data, [&](const Entry& e) { return e.field == field; });
    store().data.push_back({field, std::move(text)});
}

bool run_customer_form() {
    if (customer_form_open() || store().positions.size() != layout().size()) return false;
    push_object(ObjectKind::customer);
    show_instruction(ScreenContext::customer);
    rt::show_cursor(true);
    for (std::size_t i = 0; i < layout().size(); ++i) {
        const tk::Symbol& field = *layout()[i].field;
        auto [col, row] = store().positions[i];
        if (!tk::open_window(field, col, row)) {
            // Nothing is lost: the texts taken so far go back.
            close_fields();
            rt::show_cursor(false);
            remove_object(ObjectKind::customer);
            return false;
        }
        std::string text = take_text(field);
        rt::EditOptions o;
        // The cursor starts behind the last character, so typing continues the text.
        o.start = text.size();
        store().edits.push_back({field, rt::open_edit(text, o)});
    }
    // The last window opened is FAX, so Name has to be activated and its editor reinstalled to
    // take the keys.
    return make_active(store().edits.front());
}

bool customer_form_key(int code) {
    if (!customer_form_open()) return false;
    if (code == rt::key::Esc) return close_form();
    if (code == rt::key::Enter) {
        next_field();
        return true;
    }
    if (code >= kFirstIgnoredCode) return true;
    rt::send_edit_key(store().active->id, code);
    return true;
}

bool return_to_state_field() {
    if (!customer_form_open()) return false;
    const EditEntry* e = edit_of(kCustState);
    return e && make_active(*e);
}

bool customer_form_open() { return store().active.has_value(); }

std::optional<tk::Symbol> active_customer_field() {
    if (!store().active) return std::nullopt;
    return store().active->field;
}

std::optional<std::string> customer_field(const tk::Symbol& field) {
    for (const auto& e : store().data)
        if (e.field == field) return e.text;
    return std::nullopt;
}

std::optional<std::pair<tk::Symbol, std::string>> customer_field_pair(std::size_t n) {
    if (n >= store().data.size()) return std::nullopt;
    const Entry& e = store().data[n];
    return std::pair{e.field, e.text};
}

bool accepted_state(std::string_view text) {
    // Text after the first token is not looked at, and case does not matter: "ny" is looked up as
    // "NY".
    auto token = rt::first_token_text(text);
    return token && cs::is_state_code(rt::to_upper(*token));
}

void reset_customer_form() {
    // Closes the editors without taking their texts back; the store is emptied next.
    for (const auto& e : store().edits) rt::close_edit(e.id);
    store() = Store{};
}

}  // namespace cp
