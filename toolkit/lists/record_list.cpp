/*
 * Keeps a position and a column layout for each record list name and leaves the windows themselves
 * to the named-window functions. The writing functions look up the layout by name, fit each text
 * to its cell through `cell_text` and write it into the current window. A list must be defined
 * before it is opened or written, since a name without an entry makes those calls fail. Both kinds
 * of entry sit in one store that lasts until `reset_record_lists`.
 */
#include "toolkit/lists/record_list.h"

#include <algorithm>

#include "runtime/format.h"
#include "runtime/strings.h"
#include "runtime/windows.h"
#include "toolkit/entries.h"
#include "toolkit/text/menu_text.h"

namespace tk {
namespace {

struct ListPosition {
    Symbol name;
    int col = 0, row = 0;
};

struct ListLayout {
    Symbol name;
    std::vector<FieldDescription> fields;
    std::vector<BarField> highlight;
};

struct Store {
    std::vector<ListPosition> positions;
    std::vector<ListLayout> layouts;
};

// Built on first use, so it is ready even for a call made during static initialisation.
Store& store() {
    static Store s;
    return s;
}

// The pointer leads into the vector and holds only until the next `define_record_list` or reset.
const ListLayout* layout_of(const Symbol& name) { return first_entry(store().layouts, name); }

// Digits with "," between them, an optional "." and decimals, an optional
// "-" and "$" in front: a money text or a plain amount.
bool is_number_text(std::string_view t) {
    // The order is fixed: "-$1,234.50" is a number, "$-5" is not.
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    if (i < t.size() && t[i] == '$') ++i;
    // Commas may stand anywhere before the point, as grouping is not checked: "1,2" passes,
    // "1.2,3" does not.
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (rt::is_digit(c)) {
            digits = true;
        } else if (c == ',' && !point) {
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // At least one digit is needed, so "", "-" and "$." are no numbers.
    return digits;
}

std::string without(std::string text, char drop) {
    text.erase(std::remove(text.begin(), text.end(), drop), text.end());
    return text;
}

std::string right_aligned(std::string_view text, int width) {
    return rt::format_text(wrap_concat("%", "s", {rt::integer_to_text(width)}), text);
}

}  // namespace

// Each step runs only if the text is still too long. "$1,234.50" has 9 characters: width 8 gives
// "1,234.50", width 7 "1234.50" and width 6 "******".
std::optional<std::string> fitted_number(std::string_view text, std::size_t width) {
    std::string t = trim_blanks(text);
    if (!is_number_text(t)) return std::nullopt;
    if (t.size() > width) t = without(t, '$');
    if (t.size() > width) t = without(t, ',');
    // Cutting digits off would show a different amount, so the whole cell is starred instead.
    if (t.size() > width) t.assign(width, '*');
    return t;
}

namespace {

// What a cell shows: as many characters as are written into it.
std::string cell_text(const Symbol& field, std::string_view text, int width) {
    // A negative width counts as 0; cast directly it would become a huge size.
    auto w = static_cast<std::size_t>(std::max(width, 0));
    // Only a text longer than the cell is tested for being a number, so a short number outside the
    // price field stays left-aligned.
    if (text.size() > w) {
        if (auto number = fitted_number(text, w)) return right_aligned(*number, width);
    }
    // "12.50" in a price cell of 8 gets three blanks in front. The `substr` cuts a text that is
    // too long and no number.
    if (field == kPriceField) return right_aligned(text, width).substr(0, w);
    return std::string(text.substr(0, w));
}

void write_cell(const FieldDescription& f, int row, std::string_view text) {
    std::string shown = cell_text(f.name, text, f.width);
    // An empty text leaves the cell as it was. A shorter one likewise leaves the rest of the old
    // content, so a cell that is reused needs clearing first.
    if (shown.empty()) return;
    rt::write_field(row, f.column, static_cast<int>(shown.size()), shown);
}

bool write_row(const ListLayout& layout, int row, const RowValues& values) {
    // With fewer values than columns the remaining columns are not touched; surplus values are not
    // written but make the result false.
    std::size_t n = std::min(values.size(), layout.fields.size());
    for (std::size_t i = 0; i < n; ++i) write_cell(layout.fields[i], row, values[i]);
    return values.size() <= layout.fields.size();
}

}  // namespace

bool define_record_list(const Symbol& name, int col, int row, int width, int height, std::string_view title,
                        int title_pos, std::string_view border_chars, const Symbol& colour_set,
                        const std::vector<FieldDescription>& fields, const std::vector<BarField>& highlight) {
    // Entries are added without looking for the name; `first_entry` finds the oldest, so a
    // repeated definition changes neither place nor columns, though `define_window` is called
    // again with the new values.
    store().positions.push_back({name, col, row});
    store().layouts.push_back({name, fields, highlight});
    define_window(name, width, height, border_chars, title, title_pos, colour_set);
    return true;
}

bool open_record_list(const Symbol& name) {
    const ListPosition* at = first_entry(store().positions, name);
    // An unknown name fails here without any call to `open_window`.
    return at && open_window(name, at->col, at->row);
}

bool close_record_list(const Symbol& name) { return close_window(name); }

bool set_record_list_size(const Symbol& name, int width, int height) { return set_window_size(name, width, height); }

std::optional<WindowSize> record_list_size(const Symbol& name) { return window_size(name); }

bool activate_record_list(const Symbol& name) { return activate_window(name); }

std::optional<Symbol> current_record_list() { return current_window_name(); }

bool clear_record_list(const Symbol& name) { return clear_window(name); }

// The name selects the columns, not the window: the text lands in whichever window is current.
bool write_record_field(const Symbol& name, const Symbol& field, int row, std::string_view text) {
    const ListLayout* layout = layout_of(name);
    if (!layout) return false;
    const FieldDescription* f = first_entry(layout->fields, field);
    if (!f) return false;
    write_cell(*f, row, text);
    return true;
}

bool clear_record_field(const Symbol& name, const Symbol& field, int row) {
    const ListLayout* layout = layout_of(name);
    if (!layout) return false;
    const FieldDescription* f = first_entry(layout->fields, field);
    if (!f) return false;
    // The blanks are exactly as long as the cell, so they replace all of it; a cell of width 0
    // writes nothing.
    write_cell(*f, row, std::string(static_cast<std::size_t>(std::max(f->width, 0)), ' '));
    return true;
}

bool write_record_row(const Symbol& name, int row, const RowValues& values) {
    const ListLayout* layout = layout_of(name);
    return layout && write_row(*layout, row, values);
}

bool clear_record_row(const Symbol& name, int row) {
    const ListLayout* layout = layout_of(name);
    if (!layout) return false;
    // Blanks only the defined columns; whatever stands between them in the row stays.
    for (const auto& f : layout->fields)
        rt::write_field(row, f.column, f.width, std::string(static_cast<std::size_t>(std::max(f.width, 0)), ' '));
    return true;
}

bool write_record_rows(const Symbol& name, const std::vector<RowValues>& rows) {
    const ListLayout* layout = layout_of(name);
    if (!layout) return false;
    // Stops at the first row with too many values. The rows before it, and the columns of that row
    // that had a place, remain written.
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (!write_row(*layout, static_cast<int>(r), rows[r])) return false;
    return true;
}

void scroll_record_list(int lines) { rt::scroll_window(lines); }

bool highlight_record_row(const Symbol& name, int row, int attr) {
    const ListLayout* layout = layout_of(name);
    if (!layout) return false;
    // Only the low 8 bits are used as the attribute: 0x11F paints as 0x1F. A layout without spans
    // paints nothing and still succeeds.
    for (const auto& span : layout->highlight) rt::set_field_attribute(row, span.column, span.width, attr & 0xFF);
    return true;
}

void set_record_list_colors(const Symbol& colour_set, int screen_attr, int frame_attr) {
    set_window_colors(colour_set, screen_attr, frame_attr);
}

std::optional<WindowColors> get_record_list_colors(const Symbol& colour_set) { return get_window_colors(colour_set); }

// Forgets positions and layouts together; the windows defined for them are not touched here.
void reset_record_lists() { store() = Store{}; }

}  // namespace tk
