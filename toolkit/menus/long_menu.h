// The long menu: a scrolling list box of one-line items loaded from a text,
// showing at most a fixed number of rows, with one item highlighted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/symbol.h"

namespace tk {

struct ListColors {
    int screen = 0;
    int frame = 0;
    int highlight = 0;
};

// Where the highlight stands: the item on the first row and the row.
struct ListPage {
    int top = 0;
    int row = 0;
};

void set_list_colors(const Symbol& colour_set, int screen, int frame, int highlight);
std::optional<ListColors> get_list_colors(const Symbol& colour_set);

void define_list(const Symbol& name, std::string_view frame_chars, int rows, const Symbol& colour_set);
// Replaces the items by the trimmed lines of the text and puts the
// highlight on the first; fails when the list is not defined or a line is
// empty. A text without a token: the kit empties the list keeping its
// highlighted text, the catalog program keeps the list as it was.
bool load_list(const Symbol& name, std::string_view text);
bool load_list_strings(const Symbol& name, const std::vector<std::string>& strings);
std::string list_text(const Symbol& name);
bool show_list(const Symbol& name, int col, int row);
bool close_list(const Symbol& name);
// Up, Down, PgUp and PgDn move the highlight; any other code moves to the
// next item below whose first character is the code's low 8 bits
// upper-cased. Draws in the current window; never fails.
bool list_key(const Symbol& name, int code);
std::optional<std::string> list_current_item(const Symbol& name);
int list_item_count(const Symbol& name);
bool redraw_list(const Symbol& name);
bool set_list_state(const Symbol& name, std::string_view item);
std::optional<std::pair<int, int>> list_size(const Symbol& name);  // width, height
bool activate_list(const Symbol& name);
std::optional<Symbol> current_list();
std::optional<ListPage> list_page(const Symbol& name);

void reset_long_menus();

}  // namespace tk
