/*
 * Keeps each box's definition, its current item and the notes behind its items in one static
 * store, and paints them through named windows and the runtime. build_box has to come first: it
 * records the definition, makes the first item current and defines the window that show_box later
 * opens and fills. box_key moves the bar by repainting the two rows concerned, while set_box_state
 * leaves the screen alone. Drawing goes to the current window, so a caller activates the box
 * before sending it keys.
 */
#include "toolkit/menus/short_menu.h"

#include <algorithm>

#include "runtime/windows.h"
#include "runtime/strings.h"
#include "toolkit/entries.h"
#include "toolkit/text/menu_text.h"
#include "toolkit/windows/named_windows.h"

namespace tk {
namespace {

// A hot_key of 0xFF means none, and draw_items then paints no highlight.
struct BoxItem {
    unsigned char hot_key = 0xFF;
    int hot_position = 0;
    Symbol text;
};

struct BoxDefinition {
    Symbol name;
    std::vector<BoxItem> items;
    int item_width = 0;
    Symbol colour_set;
};

struct StateEntry {
    Symbol name;  // the box
    BoxState state;
};

struct Note {
    Symbol box;
    Symbol item;
    int row = 0;
    std::string text;
};

struct Store {
    MenuColourStore colours;
    std::vector<BoxDefinition> boxes;
    std::vector<StateEntry> states;  // in the order of their last change
    std::vector<Note> notes;
};

Store& store() {
    static Store s;
    return s;
}

const BoxDefinition* definition(const Symbol& box) { return first_entry(store().boxes, box); }

// Removing and appending, rather than changing in place, keeps the states in order of last change:
// with A, B stored, a change to A leaves B, A.
void replace_state(const Symbol& box, BoxState state) {
    remove_first_entry(store().states, box);
    store().states.push_back({box, std::move(state)});
}

const Note* note_of(const Symbol& box, const Symbol& item) {
    for (const auto& n : store().notes)
        if (n.box == box && n.item == item) return &n;
    return nullptr;
}

// The field starts where the item column ends and stops before the frame, whose two columns are
// the 2: width 30 and item_width 12 leave 16 cells, columns 12 to 27.
void write_note(int width, int item_width, int row, std::string_view text) {
    rt::write_field(row, item_width, width - item_width - 2, text);
}

// In the current window.
void draw_items(const BoxDefinition& def, int width, int highlight) {
    int row = 0;
    for (const auto& item : def.items) {
        rt::set_cursor(row, 0);
        rt::write_text(item.text);
        if (item.hot_key != 0xFF) rt::set_field_attribute(row, item.hot_position, 1, highlight);
        if (const Note* n = note_of(def.name, item.text)) write_note(width, def.item_width, n->row, n->text);
        ++row;
    }
}

// Moves the bar to item n; falls back to whether n is current already.
bool move_to(const Symbol& box, std::size_t n, std::optional<unsigned char> letter = std::nullopt) {
    auto current = get_box_state(box);
    // Answers for a move that cannot be made: a request for the item that is already current
    // succeeds, another one fails. A letter is compared with the current hot key, a plain move
    // with the item number.
    auto already = [&] {
        if (!current) return false;
        return letter ? current->hot_key == *letter : current->number == static_cast<int>(n);
    };
    const BoxDefinition* def = definition(box);
    if (!def || n >= def->items.size()) return already();
    auto colours = get_box_colors(def->colour_set);
    auto size = window_size(box);
    if (!colours || !size || !current) return already();
    const int width = size->width;
    // Painting the old row plain also wipes the colour of its hot key letter, which is why the
    // letter is highlighted again afterwards.
    rt::set_field_attribute(current->number, 0, width - 2, colours->screen);
    HotKey old_hot = menu_hot_key(current->item, 0);
    if (old_hot.key != kNoHotKey)
        rt::set_field_attribute(current->number, static_cast<int>(old_hot.position), 1, colours->highlight);
    rt::set_field_attribute(static_cast<int>(n), 0, width - 2, colours->bar);
    const BoxItem& item = def->items[n];
    replace_state(box, {letter ? *letter : item.hot_key, static_cast<int>(n), item.text});
    return true;
}

}  // namespace

void set_box_colors(const Symbol& colour_set, int screen, int frame, int highlight, int bar) {
    store().colours.set(colour_set, screen, frame, highlight, bar);
}

std::optional<MenuColors> get_box_colors(const Symbol& colour_set) { return store().colours.get(colour_set); }

bool build_box(const Symbol& box, std::string_view items_text, int item_width, int width,
               std::string_view frame_chars, const Symbol& colour_set) {
    auto split = split_string('\n', items_text);
    std::vector<BoxItem> items;
    if (split)
        for (const auto& piece : *split) {
            HotKey hot = menu_hot_key(piece.text, 0);
            items.push_back({hot.key, static_cast<int>(hot.position), piece.text});
        }
    const int count = static_cast<int>(items.size());
    store().boxes.push_back({box, items, item_width, colour_set});
    if (items.empty()) return false;
    replace_state(box, {items[0].hot_key, 0, items[0].text});
    // The frame takes two rows besides the items: three items give a height of 5, from which
    // box_key works back to the last item.
    define_window(box, width, count + 2, frame_chars, "", rt::kCentredTitle, colour_set);
    return true;
}

bool show_box(const Symbol& box, int col, int row) {
    const BoxDefinition* d = definition(box);
    if (!d) return false;
    const auto* c = store().colours.find(d->colour_set);
    auto state = get_box_state(box);
    if (!c || !state) return false;
    // Copies, so the drawing below does not rest on pointers into the store across the call that
    // opens the window.
    const BoxDefinition def = *d;
    const auto colours = *c;
    if (!open_window(box, col, row)) return false;
    auto size = window_size(box);
    if (!size) return false;
    draw_items(def, size->width, colours.highlight);
    // The bar comes after draw_items, because it has to cover the hot key highlight of the current
    // row as well.
    rt::set_field_attribute(state->number, 0, size->width - 2, colours.bar);
    return true;
}

bool close_box(const Symbol& box) { return close_window(box); }

bool activate_box(const Symbol& box) { return activate_window(box); }

std::optional<Symbol> current_box() { return current_window_name(); }

std::optional<std::pair<int, int>> box_size(const Symbol& box) {
    auto size = window_size(box);
    if (!size) return std::nullopt;
    return std::make_pair(size->width, size->height);
}

bool box_key(const Symbol& box, int code) {
    auto state = get_box_state(box);
    if (!state) return false;
    if (code == 0x106 || code == 0x105) {
        auto size = window_size(box);
        if (!size) return false;
        // With three items the height is 5 and last is 2, so 0x106 (Down) from 2 gives 0 and 0x105
        // (Up) from 0 gives 2.
        const int last = size->height - 3;
        int target = 0;
        if (code == 0x106)
            target = state->number == last ? 0 : state->number + 1;
        else
            target = state->number == 0 ? last : state->number - 1;
        // A window without item rows would make last -1, and the cast would turn that into a huge
        // index.
        return move_to(box, static_cast<std::size_t>(std::max(target, 0)));
    }
    unsigned char letter = rt::upper_char(static_cast<unsigned char>(code & 0xFF));
    const BoxDefinition* def = definition(box);
    // The item count stands for no match: move_to finds it out of range and only reports whether
    // the letter is the current item's. If items share a hot key, the first one wins.
    std::size_t n = def ? def->items.size() : 0;
    if (def)
        for (std::size_t i = 0; i < def->items.size(); ++i)
            if (def->items[i].hot_key == letter) {
                n = i;
                break;
            }
    return move_to(box, n, letter);
}

std::optional<Symbol> box_current_item(const Symbol& box) {
    auto state = get_box_state(box);
    if (!state) return std::nullopt;
    return state->item;
}

std::optional<BoxState> get_box_state(const Symbol& box) {
    const StateEntry* e = first_entry(store().states, box);
    if (!e) return std::nullopt;
    return e->state;
}

// Succeeds for the item that is already current even without a definition, but a box that has no
// state is not given one here.
bool set_box_state(const Symbol& box, const Symbol& item) {
    auto state = get_box_state(box);
    const BoxDefinition* def = definition(box);
    if (def && state)
        for (std::size_t i = 0; i < def->items.size(); ++i)
            if (def->items[i].text == item) {
                replace_state(box, {def->items[i].hot_key, static_cast<int>(i), item});
                return true;
            }
    return state && state->item == item;
}

std::vector<BoxItemState> each_box_state() {
    std::vector<BoxItemState> all;
    for (const auto& e : store().states) all.push_back({e.name, e.state.item});
    return all;
}

bool set_box_item_text(const Symbol& box, const Symbol& item, std::string_view note) {
    // The old note goes first whatever follows, so an empty note for an unknown item counts as a
    // successful removal, while a text for it fails.
    auto& notes = store().notes;
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [&](const Note& n) { return n.box == box && n.item == item; }),
                notes.end());
    const BoxDefinition* def = definition(box);
    std::optional<int> row;
    if (def)
        for (std::size_t i = 0; i < def->items.size(); ++i)
            if (def->items[i].text == item) {
                row = static_cast<int>(i);
                break;
            }
    if (!row) return note.empty();
    const int item_width = def->item_width;
    notes.push_back({box, item, *row, std::string(note)});
    auto size = window_size(box);
    // write_note draws in the current window, so the box is activated for it and the earlier
    // window selected again. Otherwise the note is only stored, and draw_items shows it later.
    int previous = rt::current_window();
    if (size && activate_window(box)) {
        write_note(size->width, item_width, *row, note);
        rt::select_window(previous);
    }
    return true;
}

std::string box_item_text(const Symbol& box, const Symbol& item) {
    const Note* n = note_of(box, item);
    return n ? n->text : std::string();
}

bool redraw_box(const Symbol& box) {
    if (!refresh_window(box)) return false;
    auto previous = current_window_name();
    if (!previous || !activate_window(box)) return false;
    const BoxDefinition* def = definition(box);
    if (!def) return false;
    auto colours = get_box_colors(def->colour_set);
    auto size = window_size(box);
    auto state = get_box_state(box);
    if (!colours || !size || !state) return false;
    draw_items(*def, size->width, colours->highlight);
    rt::set_field_attribute(state->number, 0, size->width - 2, colours->bar);
    activate_window(*previous);
    return true;
}

void reset_short_menus() { store() = Store{}; }

}  // namespace tk
