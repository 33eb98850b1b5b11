// The horizontal menu bar: one framed row of items cut from a comma-separated
// text, each drawn where it stands in the text; one item is current.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/menus/menu_colors.h"
#include "toolkit/symbol.h"

namespace tk {

struct BarItem {
    unsigned char hot_key = 0xFF;  // first capital 'A'..'Z', 0xFF for none
    int column = 0;                // inner column of the text
    int hot_column = 0;            // inner column of the hot key, 0 for none
    int length = 0;
    Symbol text;
    bool operator==(const BarItem&) const = default;
};

struct CurrentItem {
    unsigned char hot_key = 0xFF;
    Symbol item;
};

void set_bar_colors(const Symbol& colour_set, int screen, int frame, int highlight, int bar);
std::optional<MenuColors> get_bar_colors(const Symbol& colour_set);

// Gives the item texts in order; fails for a text without items.
std::optional<std::vector<Symbol>> build_bar(const Symbol& bar, std::string_view text,
                                             std::string_view frame_chars, const Symbol& colour_set);
bool show_bar(const Symbol& bar, int col, int row);
// Left and Right move with wrap-around, any other code by its low 8 bits
// upper-cased as a hot key. Draws in the current window.
bool bar_key(const Symbol& bar, int code);
std::optional<CurrentItem> bar_current_item(const Symbol& bar);
bool redraw_bar(const Symbol& bar);
bool close_bar(const Symbol& bar);
bool activate_bar(const Symbol& bar);
std::optional<Symbol> current_bar();

void reset_menu_bars();

}  // namespace tk
