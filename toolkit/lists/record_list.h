// The record list window: a framed named window whose rows are items and
// whose columns are named fields, with a highlight bar of column spans.
//
// The callers make an item into one text per column and keep track of which
// item is in which row. Row and column numbers count from 0 inside the
// frame. Writing, clearing, scrolling and highlighting work on the current
// window; the caller makes the list current first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/symbol.h"
#include "toolkit/windows/named_windows.h"

namespace tk {

// One column: its name, first column and width.
struct FieldDescription {
    Symbol name;
    int column = 0;
    int width = 0;
};

// One span of the highlight bar.
struct BarField {
    int column = 0;
    int width = 0;
};

// A list of the texts of one row, the first for the first field.
using RowValues = std::vector<std::string>;

// The field whose texts are right-aligned in their cell.
inline const Symbol kPriceField = "price";

// Records position and layout (a name defined again keeps the first ones)
// and defines the window.
bool define_record_list(const Symbol& name, int col, int row, int width, int height, std::string_view title,
                        int title_pos, std::string_view border_chars, const Symbol& colour_set,
                        const std::vector<FieldDescription>& fields, const std::vector<BarField>& highlight);
bool open_record_list(const Symbol& name);
bool close_record_list(const Symbol& name);
bool set_record_list_size(const Symbol& name, int width, int height);
std::optional<WindowSize> record_list_size(const Symbol& name);
bool activate_record_list(const Symbol& name);
std::optional<Symbol> current_record_list();
bool clear_record_list(const Symbol& name);

// A `price` text is right-aligned in its cell; any other text shorter than
// its cell writes only its own length, one longer is cut to the cell. A
// number text (money text) longer than its cell loses its "$", then its
// commas, and shows right-aligned; one that still does not fit shows as
// "*" across the cell.
bool write_record_field(const Symbol& name, const Symbol& field, int row, std::string_view text);
// A number text (money text) fitted to a width as a cell fits it: whole when
// it fits, else without its "$", then without its commas, else "*" across
// the width. Nothing when the text is no number.
std::optional<std::string> fitted_number(std::string_view text, std::size_t width);
bool clear_record_field(const Symbol& name, const Symbol& field, int row);
// Fails when there are more values than columns (the columns written stay).
bool write_record_row(const Symbol& name, int row, const RowValues& values);
bool clear_record_row(const Symbol& name, int row);
// Rows 0, 1, 2, ... from the first value list on.
bool write_record_rows(const Symbol& name, const std::vector<RowValues>& rows);
// Positive moves the rows up, negative down; blank rows come in.
void scroll_record_list(int lines);
bool highlight_record_row(const Symbol& name, int row, int attr);
void set_record_list_colors(const Symbol& colour_set, int screen_attr, int frame_attr);
std::optional<WindowColors> get_record_list_colors(const Symbol& colour_set);

void reset_record_lists();

}  // namespace tk
