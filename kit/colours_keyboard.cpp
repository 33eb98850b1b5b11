/*
 * Applies the user's choices of colours and keyboard layout. A colour change reads the present
 * set, lets the user choose one colour, and stores the whole set again with that one replaced; a
 * cancelled or unknown choice stores nothing. A keyboard choice is looked up in a fixed table, and
 * its file is loaded before the menu shows the new mark.
 */
#include "kit/colours_keyboard.h"

#include <optional>
#include <string_view>
#include <vector>

#include "kit/banner.h"
#include "runtime/error.h"
#include "runtime/keys.h"
#include "runtime/layout.h"
#include "toolkit/dialogs/colour_chooser.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/menus/short_menu.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

struct Layout {
    std::string_view item;
    std::string_view mark;
    std::string_view file;
};

constexpr Layout kLayouts[] = {
    {"WordStar", ": WordStar", "WORDSTAR.CFG"},
    {"Sprint", ": Sprint", "SPRINT.CFG"},
    {"Multimate", ": Multimate", "MULTMATE.CFG"},
};

// The result points into the static table, so it stays valid; nullptr means the item is no layout.
const Layout* layout_of(const tk::Symbol& item) {
    for (const Layout& l : kLayouts)
        if (item == l.item) return &l;
    return nullptr;
}

bool change_window_color(const tk::Symbol& part) {
    if (part != "Screen" && part != "Frame") return false;
    auto c = tk::get_screen_colors();
    if (!c) return false;
    auto chosen = tk::choose_color(part, {c->screen, c->frame});
    if (!chosen) return false;
    // A frame colour is stored without redrawing; only a screen colour goes on to redraw the
    // banner and then the main menu.
    if (part == "Frame") {
        tk::set_screen_colors(c->screen, *chosen, c->highlight);
        return true;
    }
    tk::set_screen_colors(*chosen, c->frame, c->highlight);
    redraw_title_banner();
    tk::redisplay_main_menu();
    return true;
}

bool change_menu_color(const tk::Symbol& part) {
    auto c = tk::get_menus_colors();
    if (!c) return false;
    // Points into the local copy c, so writing through it changes one colour and the set call
    // below passes the other three back as read.
    int* target = part == "Screen"      ? &c->screen
                  : part == "Frame"     ? &c->frame
                  : part == "Highlight" ? &c->highlight
                  : part == "Menu bar"  ? &c->bar
                                        : nullptr;
    if (!target) return false;
    // For "Menu bar" the sample is {screen, frame, bar}; for "Screen" or "Frame" it stays at two
    // colours.
    std::vector<int> sample{c->screen, c->frame};
    if (part == "Highlight") sample.push_back(c->highlight);
    if (part == "Menu bar") sample.push_back(c->bar);
    auto chosen = tk::choose_color(part, sample);
    if (!chosen) return false;
    *target = *chosen;
    tk::set_menus_colors(c->screen, c->frame, c->highlight, c->bar);
    tk::redisplay_main_menu();
    return true;
}

}  // namespace

bool change_color(const tk::Symbol& set, const tk::Symbol& part) {
    if (set == "Window") return change_window_color(part);
    if (set == "Menu") return change_menu_color(part);
    return false;
}

bool is_keyboard_item(const tk::Symbol& item) { return layout_of(item) != nullptr; }

bool choose_keyboard_layout(const tk::Symbol& item) {
    const Layout* layout = layout_of(item);
    if (!layout) return false;
    // A run-time error while loading is reported and ends here, leaving the mark and the menu
    // untouched.
    if (auto error = rt::trap([&] { rt::load_keyboard_layout(layout->file); })) {
        tk::report_error(*error);
        return false;
    }
    tk::set_box_item_text(kSystemBox, kKeyboardItem, layout->mark);
    tk::pulldown_key(rt::key::Esc);
    return true;
}

}  // namespace kit
