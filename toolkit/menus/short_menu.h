// The short menu: a pull-down box of a few items, one a row, the current
// item shown as a bar across the box. Items may carry a note behind them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/menus/menu_colors.h"
#include "toolkit/symbol.h"

namespace tk {

struct BoxState {
    unsigned char hot_key = 0xFF;
    int number = 0;  // from 0
    Symbol item;
};

struct BoxItemState {
    Symbol box;
    Symbol item;
};

void set_box_colors(const Symbol& colour_set, int screen, int frame, int highlight, int bar);
std::optional<MenuColors> get_box_colors(const Symbol& colour_set);

bool build_box(const Symbol& box, std::string_view items_text, int item_width, int width,
               std::string_view frame_chars, const Symbol& colour_set);
bool show_box(const Symbol& box, int col, int row);
bool close_box(const Symbol& box);
bool activate_box(const Symbol& box);
std::optional<Symbol> current_box();
std::optional<std::pair<int, int>> box_size(const Symbol& box);  // width, height

// Down and Up move with wrap-around, any other code by its low 8 bits
// upper-cased as a hot key. Draws in the current window; never chooses.
bool box_key(const Symbol& box, int code);
std::optional<Symbol> box_current_item(const Symbol& box);
std::optional<BoxState> get_box_state(const Symbol& box);
// Makes the item current without drawing.
bool set_box_state(const Symbol& box, const Symbol& item);
// Every box with its current item, oldest change first.
std::vector<BoxItemState> each_box_state();

bool set_box_item_text(const Symbol& box, const Symbol& item, std::string_view note);
std::string box_item_text(const Symbol& box, const Symbol& item);
bool redraw_box(const Symbol& box);

void reset_short_menus();

}  // namespace tk
