/*
 * Keeps the named bars, the colours of their sets and the current item of each, and draws them in
 * windows. build_bar cuts the text into items, sets the first current and defines the window;
 * show_bar opens that window and paints it; bar_key then moves the current item and repaints only
 * the two items concerned. Definitions, colours and current items sit in one static store and are
 * looked up by name. The colour set must be set before a bar is shown, and the drawing helpers
 * write to whatever window is current.
 */
#include "toolkit/menus/menu_bar.h"

#include <algorithm>
#include <string>

#include "runtime/windows.h"
#include "runtime/strings.h"
#include "toolkit/entries.h"
#include "toolkit/text/menu_text.h"
#include "toolkit/program_hooks.h"
#include "toolkit/windows/named_windows.h"

namespace tk {
namespace {

struct BarDefinition {
    Symbol name;
    std::vector<BarItem> items;
    Symbol colour_set;
};

struct BarState {
    Symbol name;
    std::size_t current = 0;  // index into the bar's items
};

struct Store {
    MenuColourStore colours;
    std::vector<BarDefinition> bars;
    std::vector<BarState> states;
};

Store& store() {
    static Store s;
    return s;
}

const BarDefinition* definition(const Symbol& bar) { return first_entry(store().bars, bar); }

const MenuColourStore::Entry* menu_colours(const Symbol& colour_set) { return store().colours.find(colour_set); }

std::optional<std::size_t> state_of(const Symbol& bar) {
    const BarState* s = first_entry(store().states, bar);
    if (!s) return std::nullopt;
    return s->current;
}

// Removing the old entry before appending leaves one state per bar, so a lookup cannot find an
// outdated index.
void set_state(const Symbol& bar, std::size_t current) {
    remove_first_entry(store().states, bar);
    store().states.push_back({bar, current});
}

// In the current window.
void draw_items(const std::vector<BarItem>& items, int highlight) {
    for (const auto& item : items) {
        rt::write_field(0, item.column, item.length, item.text);
        // The test is on the key, not on the column, because 0 is also a real column: an item at
        // the start of the text may have its hot key there.
        if (item.hot_key != 0xFF) rt::set_field_attribute(0, item.hot_column, 1, highlight);
    }
}

// Restores the old item before marking the new one. The order matters when both are the same item,
// as the bar colour must be painted last. The old item's hot key is coloured again because the
// line before has just covered it with the screen colour.
bool move_mark(const BarDefinition& def, const BarItem& old_item, const BarItem& new_item) {
    auto window = get_window_colors(def.colour_set);
    const auto* c = menu_colours(def.colour_set);
    if (!window || !c) return false;
    rt::set_field_attribute(0, old_item.column, old_item.length, window->screen);
    if (old_item.hot_key != 0xFF) rt::set_field_attribute(0, old_item.hot_column, 1, c->highlight);
    rt::set_field_attribute(0, new_item.column, new_item.length, c->bar);
    return true;
}

}  // namespace

void set_bar_colors(const Symbol& colour_set, int screen, int frame, int highlight, int bar) {
    store().colours.set(colour_set, screen, frame, highlight, bar);
}

std::optional<MenuColors> get_bar_colors(const Symbol& colour_set) { return store().colours.get(colour_set); }

std::optional<std::vector<Symbol>> build_bar(const Symbol& bar, std::string_view text,
                                             std::string_view frame_chars, const Symbol& colour_set) {
    auto split = split_string(',', text);
    std::vector<BarItem> items;
    std::vector<Symbol> texts;
    if (split) {
        for (const auto& piece : *split) {
            HotKey hot = menu_hot_key(piece.text, piece.position);
            items.push_back({hot.key, static_cast<int>(piece.position), static_cast<int>(hot.position),
                             static_cast<int>(piece.text.size()), piece.text});
            texts.push_back(piece.text);
        }
    }
    // The definition is recorded even when the text gave no items. Such a bar gets no state and no
    // window here.
    store().bars.push_back({bar, items, colour_set});
    if (items.empty()) return std::nullopt;
    set_state(bar, 0);
    // The frame takes one column on each side and one row above and below the single row of items:
    // the 9 characters of "File,Edit" need a window 11 wide and 3 high.
    define_window(bar, static_cast<int>(text.size()) + 2, 3, frame_chars, "", rt::kCentredTitle, colour_set);
    return texts;
}

bool show_bar(const Symbol& bar, int col, int row) {
    const BarDefinition* def = definition(bar);
    if (!def) return false;
    const auto* c = menu_colours(def->colour_set);
    if (!c) return false;
    // Copies are used from here on, since pointers into the store's vectors would dangle if an
    // entry were added while the window opens or the instruction hook runs.
    const BarDefinition d = *def;
    const auto colours = *c;
    if (!open_window(bar, col, row)) return false;
    draw_items(d.items, colours.highlight);
    auto current = state_of(bar);
    if (!current) return false;
    const BarItem& item = d.items[*current];
    if (program_policy().menus_show_instruction && !call_hook(program_hooks().show_instruction, item.text)) return false;
    rt::set_field_attribute(0, item.column, item.length, colours.bar);
    return true;
}

bool bar_key(const Symbol& bar, int code) {
    const BarDefinition* def = definition(bar);
    auto current = state_of(bar);
    if (!def || !current || def->items.empty()) return false;
    const std::size_t n = def->items.size();
    std::size_t next = 0;
    if (code == 0x107) {
        // The index is unsigned, so the ends are tested before stepping. With 3 items, 0 steps
        // back to 2 and 2 steps forward to 0.
        next = *current == 0 ? n - 1 : *current - 1;
    } else if (code == 0x108) {
        next = *current + 1 == n ? 0 : *current + 1;
    } else {
        unsigned char letter = rt::upper_char(static_cast<unsigned char>(code & 0xFF));
        // When two items share a hot key, the leftmost one is found.
        auto it = std::find_if(def->items.begin(), def->items.end(),
                               [&](const BarItem& i) { return i.hot_key == letter; });
        if (it == def->items.end()) return false;
        next = static_cast<std::size_t>(it - def->items.begin());
    }
    set_state(bar, next);
    // current still holds the index read before set_state, so it names the item to unmark. The new
    // state stands even if move_mark fails for lack of colours.
    return move_mark(*def, def->items[*current], def->items[next]);
}

std::optional<CurrentItem> bar_current_item(const Symbol& bar) {
    const BarDefinition* def = definition(bar);
    auto current = state_of(bar);
    if (!def || !current) return std::nullopt;
    const BarItem& item = def->items[*current];
    return CurrentItem{item.hot_key, item.text};
}

bool redraw_bar(const Symbol& bar) {
    if (!refresh_window(bar)) return false;
    // The drawing below goes to the current window, so the bar is made current for it and the
    // window noted here is activated again at the end.
    auto previous = current_window_name();
    if (!previous) return false;
    if (!activate_window(bar)) return false;
    const BarDefinition* def = definition(bar);
    if (!def) return false;
    const auto* c = menu_colours(def->colour_set);
    if (!c) return false;
    draw_items(def->items, c->highlight);
    auto current = bar_current_item(bar);
    // Drawing the items does not paint the mark. Sending the bar its current hot key does: when
    // that finds the same item again, move_mark unmarks and marks it in one place.
    if (current) bar_key(bar, current->hot_key);
    activate_window(*previous);
    return true;
}

bool close_bar(const Symbol& bar) { return close_window(bar); }

bool activate_bar(const Symbol& bar) { return activate_window(bar); }

std::optional<Symbol> current_bar() { return current_window_name(); }

// Drops the definitions, states and the menu colours held here. Windows already defined or open
// are not touched.
void reset_menu_bars() { store() = Store{}; }

}  // namespace tk
