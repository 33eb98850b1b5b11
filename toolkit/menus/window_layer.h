// The programs' fixed vocabulary for colours and the menu tree: the colour
// sets `Window`, `banner_window` and `Menu`, and the bar `main_menu`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/menus/menu_colors.h"
#include "toolkit/symbol.h"
#include "toolkit/windows/named_windows.h"

namespace tk {

struct ScreenColors {
    int screen = 0;
    int frame = 0;
    int highlight = 0;
};

// `Window` becomes (screen, frame), `banner_window` (screen, screen); the
// highlight is recorded, and the first one recorded is the one read back.
void set_screen_colors(int screen, int frame, int highlight);
std::optional<ScreenColors> get_screen_colors();
bool set_menus_colors(int screen, int frame, int highlight, int bar);
std::optional<MenuColors> get_menus_colors();

bool make_main_menu(std::string_view bar_text);
bool define_menu_box(const Symbol& box, std::string_view items_text, int item_width, int width);
void define_list_box(const Symbol& name, int rows);
bool load_list_box(const Symbol& name, std::string_view items_text);
std::string list_box_text(const Symbol& name);
std::optional<std::string> list_box_current_item(const Symbol& name);
int list_box_item_count(const Symbol& name);
bool redraw_list_box(const Symbol& name);

void reset_window_layer();

}  // namespace tk
