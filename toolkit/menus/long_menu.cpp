/*
 * Runs a scrolling list of one-line items in a named window with one highlighted row. A list is
 * defined, then loaded, which measures the text, defines the window and puts the highlight on the
 * first item, and then shown. A key is turned into a target item and the target into a page (top
 * item and row), which is stored and painted. Definition, items and state are kept apart under the
 * list's name, so the state can change while the list is not on screen.
 */
#include "toolkit/menus/long_menu.h"
#include "toolkit/menus/menu_colors.h"

#include <algorithm>

#include "runtime/windows.h"
#include "runtime/strings.h"
#include "toolkit/entries.h"
#include "toolkit/text/menu_text.h"
#include "toolkit/program_hooks.h"
#include "toolkit/windows/named_windows.h"

namespace tk {
namespace {

struct ListItem {
    unsigned char hot_key = 0;
    Symbol text;
};

struct ListDefinition {
    Symbol name;
    std::string frame;
    int rows = 0;
    Symbol colour_set;
};

// Worked out once per load: 10 lines and a definition of 6 rows give visible 6 and last 9. Visible
// does not exceed the number of items, which lets draw_rows index without a check.
struct ListItems {
    Symbol name;
    std::vector<ListItem> items;
    int item_width = 0;
    int visible = 0;
    int last = 0;
    // Columns shown: the item width, cut where the screen is narrower.
    int shown_width = 0;
};

// The current item is number top + row. Its text is kept as well, so it can still be told after
// the items were dropped.
struct ListState {
    Symbol name;
    int top = 0, row = 0;
    std::string item;
};

struct Store {
    MenuColourStore colours;  // the bar attribute unused
    std::vector<ListDefinition> definitions;
    std::vector<ListItems> items;
    std::vector<ListState> states;
};

Store& store() {
    static Store s;
    return s;
}

std::optional<int> highlight_of(const Symbol& colour_set) {
    if (const auto* c = store().colours.find(colour_set)) return c->highlight;
    return std::nullopt;
}

// The widest window the screen takes, and the column at which a window of
// that width still fits.
int screen_width_for(int width) { return std::min(width, rt::kScreenCols); }
// On a screen of 80 columns, a window 30 wide asked for at column 60 moves to 50.
int column_that_fits(int col, int width) { return std::max(0, std::min(col, rt::kScreenCols - width)); }

// In the current window.
void draw_rows(const ListItems& li, int top, int highlight_row, int highlight) {
    // The page must leave visible items from top on; place_highlight sees to that by keeping top
    // at last - bottom or less. Only an item's own characters are written, so rows that held other
    // items are cleared beforehand.
    for (int r = 0; r < li.visible; ++r) {
        const auto& item = li.items[static_cast<std::size_t>(top + r)];
        int length = std::min(static_cast<int>(item.text.size()), li.shown_width);
        rt::write_field(r, 0, length, item.text);
    }
    rt::set_field_attribute(highlight_row, 0, li.shown_width, highlight);
}

// Moves the page as little as needed. With 5 visible rows (bottom 4), last 9 and old top 0, target
// 3 is in view and gives {0, 3}, target 6 gives {2, 4} and target 9 gives {5, 4}.
ListPage place_highlight(int target, int bottom, int last, int old_top) {
    if (target == 0) return {0, 0};
    if (target == last) return {last - bottom, bottom};
    if (target < old_top) return {target, 0};
    if (target > old_top + bottom) return {target - bottom, bottom};
    return {old_top, target - old_top};
}

void move_to_item(const ListDefinition& def, const ListItems& li, const ListState& old, int target) {
    ListPage page = place_highlight(target, li.visible - 1, li.last, old.top);
    const int old_top = old.top, old_row = old.row;
    ListState next{def.name, page.top, page.row, li.items[static_cast<std::size_t>(target)].text};
    remove_entries(store().states, def.name);
    store().states.push_back(next);
    // The new state is stored by now, so the choice moves even when a missing colour means nothing
    // is painted.
    auto window = get_window_colors(def.colour_set);
    auto highlight = highlight_of(def.colour_set);
    if (!window || !highlight) return;
    rt::set_field_attribute(old_row, 0, li.shown_width, window->screen);
    // On the same page two attribute changes move the bar. A new page is cleared first, as a
    // shorter item would otherwise leave the end of a longer one beside it.
    if (page.top == old_top) {
        rt::set_field_attribute(page.row, 0, li.shown_width, *highlight);
    } else {
        rt::clear_window();
        draw_rows(li, page.top, page.row, *highlight);
    }
}

std::optional<int> key_target(int code, const ListItems& li, const ListState& st) {
    const int current = st.top + st.row, bottom = li.visible - 1, last = li.last;
    switch (code) {
        case 0x105:
            return st.top == 0 && st.row == 0 ? 0 : current - 1;
        case 0x106:
            return current == last ? last : current + 1;
        // Goes to the page's top row first, and from there a full page back, stopping at 0: with 5
        // visible rows, top 7 and row 0 give item 2.
        case 0x111:
            if (st.top == 0 && st.row == 0) return 0;
            if (st.row == 0 && st.top < li.visible) return 0;
            if (st.row == 0) return st.top - li.visible;
            return st.top;
        // Goes to the bottom row first. From there the old bottom item becomes the new top: in a
        // list of 20 with 5 visible rows, item 4 at the bottom gives target 8, which
        // place_highlight turns into top 4. Where a full page would pass the end, the last item is
        // the target.
        case 0x112:
            if (current == last) return last;
            if (st.row == bottom && current + li.visible > last) return last;
            if (st.row == bottom) return current + li.visible - 1;
            return st.top + bottom;
        default:
            return std::nullopt;
    }
}

}  // namespace

void set_list_colors(const Symbol& colour_set, int screen, int frame, int highlight) {
    store().colours.set(colour_set, screen, frame, highlight, 0);
}

std::optional<ListColors> get_list_colors(const Symbol& colour_set) {
    auto c = store().colours.get(colour_set);
    if (!c) return std::nullopt;
    return ListColors{c->screen, c->frame, c->highlight};
}

// A new row count reaches a loaded list only at the next load_list, which works out the visible
// rows.
void define_list(const Symbol& name, std::string_view frame_chars, int rows, const Symbol& colour_set) {
    remove_entries(store().definitions, name);
    store().definitions.push_back({name, std::string(frame_chars), rows, colour_set});
}

bool load_list(const Symbol& name, std::string_view text) {
    Store& s = store();
    // The program's policy decides whether a text without a token keeps the old items or drops
    // them. The old state stays either way, as it is removed only once there are lines.
    const bool keep_when_empty = program_policy().empty_load_keeps_list;
    if (!keep_when_empty) remove_entries(s.items, name);
    auto lines = measure_lines(text);
    if (!lines) return true;  // no token
    remove_entries(s.states, name);
    if (keep_when_empty) remove_entries(s.items, name);
    const ListDefinition* d = first_entry(s.definitions, name);
    if (!d) return false;
    const ListDefinition def = *d;
    ListItems li{name, {}, lines->width, std::min(lines->count, def.rows), lines->count - 1, 0};
    for (const auto& line : lines->lines) {
        // An item needs a first character for its hot key, so an empty line ends the load. Nothing
        // of the new list is stored yet, but the old items and state are gone.
        if (line.empty()) return false;
        li.items.push_back({rt::upper_char(static_cast<unsigned char>(line[0])), line});
    }
    // The 2 is for the frame's left and right columns: on a screen of 80, items 90 wide give a
    // window of 80 and 78 shown columns.
    const int width = screen_width_for(li.item_width + 2);
    li.shown_width = width - 2;
    define_window(name, width, li.visible + 2, def.frame, "", rt::kCentredTitle, def.colour_set);
    s.items.push_back(li);
    s.states.push_back({name, 0, 0, li.items[0].text});
    return true;
}

bool load_list_strings(const Symbol& name, const std::vector<std::string>& strings) {
    return load_list(name, wrap_concat("", "\n", strings));
}

std::string list_text(const Symbol& name) {
    const ListItems* li = first_entry(store().items, name);
    if (!li) return "";
    std::vector<std::string> texts;
    for (const auto& item : li->items) texts.push_back(item.text);
    return wrap_concat("", "\n", texts);
}

bool show_list(const Symbol& name, int col, int row) {
    Store& s = store();
    auto size = window_size(name);
    const int at = size ? column_that_fits(col, size->width) : col;
    // The order matters for a list without definition or items: opened first, its window stays on
    // screen although the call returns false; otherwise nothing opens.
    if (program_policy().list_window_opens_first) {
        if (!open_window(name, at, row)) return false;
        if (!first_entry(s.definitions, name) || !first_entry(s.items, name)) return false;
    } else {
        if (!first_entry(s.definitions, name) || !first_entry(s.items, name)) return false;
        if (!open_window(name, at, row)) return false;
    }
    const ListDefinition def = *first_entry(s.definitions, name);
    const ListItems* li = first_entry(s.items, name);
    const ListState* st = first_entry(s.states, name);
    auto highlight = highlight_of(def.colour_set);
    if (!li || !st || !highlight) return false;
    draw_rows(*li, st->top, st->row, *highlight);
    return true;
}

bool close_list(const Symbol& name) { return close_window(name); }

bool list_key(const Symbol& name, int code) {
    Store& s = store();
    const ListDefinition* def = first_entry(s.definitions, name);
    const ListItems* li = first_entry(s.items, name);
    const ListState* st = first_entry(s.states, name);
    if (!def || !li || !st) return true;
    // Copied, because move_to_item replaces the stored state that st points at.
    const ListDefinition d = *def;
    const ListItems items = *li;
    const ListState state = *st;
    if (auto target = key_target(code, items, state)) {
        move_to_item(d, items, state, *target);
        return true;
    }
    const unsigned char letter = rt::upper_char(static_cast<unsigned char>(code & 0xFF));
    // The search starts below the current item and does not wrap, so a repeated letter walks down
    // its items and stays on the last. With Apple, Beer, Ale and the highlight on Beer, A goes to
    // Ale.
    for (int i = state.top + state.row + 1; i <= items.last; ++i)
        if (items.items[static_cast<std::size_t>(i)].hot_key == letter) {
            move_to_item(d, items, state, i);
            break;
        }
    return true;
}

std::optional<std::string> list_current_item(const Symbol& name) {
    const ListState* st = first_entry(store().states, name);
    if (!st) return std::nullopt;
    return st->item;
}

int list_item_count(const Symbol& name) {
    const ListItems* li = first_entry(store().items, name);
    return li ? li->last + 1 : 0;
}

bool redraw_list(const Symbol& name) {
    // A reload may have widened the window past the screen's edge at the
    // place it stands: it then opens again where it fits.
    auto size = window_size(name);
    auto pos = window_position(name);
    if (size && pos && column_that_fits(pos->first, size->width) != pos->first &&
        rt::window_exists(*window_number(name))) {
        close_window(name);
        return show_list(name, pos->first, pos->second);
    }
    if (!refresh_window(name)) return false;
    Store& s = store();
    const ListDefinition* def = first_entry(s.definitions, name);
    const ListItems* li = first_entry(s.items, name);
    const ListState* st = first_entry(s.states, name);
    if (!def || !li || !st) return false;
    auto highlight = highlight_of(def->colour_set);
    if (!highlight) return false;
    // The rows go into the list's own window, not the one current now.
    const int previous = rt::current_window();
    if (!activate_window(name)) return false;
    rt::clear_window();
    draw_rows(*li, st->top, st->row, *highlight);
    // The window that was current becomes so again, so the caller's later writes do not land in
    // the list.
    rt::select_window(previous);
    return true;
}

bool set_list_state(const Symbol& name, std::string_view item) {
    Store& s = store();
    const ListState* st = first_entry(s.states, name);
    const ListDefinition* def = first_entry(s.definitions, name);
    const ListItems* li = first_entry(s.items, name);
    if (st && def && li)
        for (int i = 0; i <= li->last; ++i)
            if (li->items[static_cast<std::size_t>(i)].text == item) {
                // Only the state changes here; show_list or redraw_list brings it to the screen.
                // Of equal texts the first is taken.
                ListPage page = place_highlight(i, li->visible - 1, li->last, st->top);
                ListState next{name, page.top, page.row, std::string(item)};
                remove_entries(s.states, name);
                s.states.push_back(next);
                return true;
            }
    // Reached when no loaded item has the text. It still succeeds if the state holds that text
    // already, as after a load that dropped the items.
    return st && st->item == item;
}

std::optional<std::pair<int, int>> list_size(const Symbol& name) {
    auto size = window_size(name);
    if (!size) return std::nullopt;
    return std::make_pair(size->width, size->height);
}

bool activate_list(const Symbol& name) { return activate_window(name); }

std::optional<Symbol> current_list() { return current_window_name(); }

std::optional<ListPage> list_page(const Symbol& name) {
    const ListState* st = first_entry(store().states, name);
    if (!st) return std::nullopt;
    return ListPage{st->top, st->row};
}

void reset_long_menus() { store() = Store{}; }

}  // namespace tk
