/*
 * Gives the programs their colours and menus under fixed names, passing each call on to the
 * window, menu bar and pulldown functions with the fixed name filled in where one is needed. The
 * only data held here is the list of recorded highlights; the colour sets and menus are kept by
 * the functions called.
 */
#include "toolkit/menus/window_layer.h"

#include <vector>

#include "toolkit/menus/long_menu.h"
#include "toolkit/menus/pulldown.h"

namespace tk {
namespace {

std::vector<int>& screen_highlights() {
    static std::vector<int> values;
    return values;
}

}  // namespace

void set_screen_colors(int screen, int frame, int highlight) {
    set_window_colors(kWindowColours, screen, frame);
    set_window_colors(kBannerColours, screen, screen);
    screen_highlights().push_back(highlight);
}

std::optional<ScreenColors> get_screen_colors() {
    auto window = get_window_colors(kWindowColours);
    // Both parts must have been set. Recording highlights 0x0F and then 0x0E still reads back
    // 0x0F, whereas screen and frame are whatever the window set holds now.
    if (!window || screen_highlights().empty()) return std::nullopt;
    return ScreenColors{window->screen, window->frame, screen_highlights().front()};
}

bool set_menus_colors(int screen, int frame, int highlight, int bar) {
    return set_menu_colors(kMenuColours, screen, frame, highlight, bar);
}

std::optional<MenuColors> get_menus_colors() { return get_menu_colors(kMenuColours); }

bool make_main_menu(std::string_view bar_text) { return create_menu_bar(kMainMenu, bar_text, 0, 0, kMenuColours); }

bool define_menu_box(const Symbol& box, std::string_view items_text, int item_width, int width) {
    return define_pulldown_box(box, items_text, item_width, width, kMenuColours);
}

void define_list_box(const Symbol& name, int rows) { define_pulldown_list(name, rows, kMenuColours); }

bool load_list_box(const Symbol& name, std::string_view items_text) { return load_pulldown_list(name, items_text); }

std::string list_box_text(const Symbol& name) { return pulldown_list_text(name); }

std::optional<std::string> list_box_current_item(const Symbol& name) { return pulldown_list_item(name); }

int list_box_item_count(const Symbol& name) { return pulldown_list_count(name); }

bool redraw_list_box(const Symbol& name) { return redraw_list(name); }

// Forgets the highlights only; the colour sets are not touched by this call.
void reset_window_layer() { screen_highlights().clear(); }

}  // namespace tk
