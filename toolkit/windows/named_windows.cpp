/*
 * Keeps window definitions, the positions of opened windows and colour sets in one shared store,
 * and joins them by name at the moment of each call. A window needs its definition and its colour
 * set in the store before it can be opened; opening then adds a position entry and closing takes
 * one away. Work inside a window goes from name to number to run-time handle through one helper,
 * so callers never deal in numbers.
 */
#include "toolkit/windows/named_windows.h"

#include <vector>

#include "runtime/error.h"
#include "runtime/windows.h"
#include "toolkit/entries.h"

namespace tk {
namespace {

struct Definition {
    Symbol name;
    int number = 0;
    Symbol colour_set;
    int width = 0, height = 0;
    std::string border;
    std::string title;
    int title_pos = 0;
};

// An entry lives from open_window to close_window. Opening a name twice gives it two entries, and
// each close removes one.
struct Position {
    Symbol name;
    int col = 0, row = 0;
};

struct ColourEntry {
    Symbol name;  // the colour set
    WindowColors colors;
};

struct Store {
    std::vector<Definition> definitions;
    std::vector<Position> positions;  // oldest first
    std::vector<ColourEntry> colours;
    int count = 0;  // highest number handed out
};

Store& store() {
    static Store s;
    return s;
}

Definition* definition(const Symbol& name) { return first_entry(store().definitions, name); }

const Position* oldest_position(const Symbol& name) { return first_entry(store().positions, name); }

// Numbers only go up and are not returned when a window closes. With count at 90, n starts at 91,
// steps over both chooser numbers and becomes 93. The limit is tested before count is stored, so a
// failed call leaves the store as it was.
int take_window_number() {
    Store& s = store();
    int n = s.count + 1;
    while (n == kChooserWindow || n == kChooserSampleWindow) ++n;
    if (n > 127) rt::raise(1205);
    s.count = n;
    return n;
}

// Runs f with the window of the name as the one drawn into, where it stands.
// Fails when the name is not defined or, if it must be, not open; a window
// that need not be open and is not raises 1203.
template <class F>
bool inside(const Symbol& name, bool must_be_open, F&& f) {
    const Definition* d = definition(name);
    if (!d) return false;
    auto window = rt::window_handle(d->number);
    if (!window) {
        if (must_be_open) return false;
        rt::raise(1203);
    }
    return rt::in_window(*window, f);
}

}  // namespace

void set_window_colors(const Symbol& colour_set, int screen_attr, int frame_attr) {
    // Dropping the old entries first keeps one entry per colour set, so a lookup finds the latest
    // colours.
    remove_entries(store().colours, colour_set);
    store().colours.push_back({colour_set, {screen_attr, frame_attr}});
}

std::optional<WindowColors> get_window_colors(const Symbol& colour_set) {
    const ColourEntry* e = first_entry(store().colours, colour_set);
    if (!e) return std::nullopt;
    return e->colors;
}

void define_window(const Symbol& name, int width, int height, std::string_view border_chars,
                   std::string_view title, int title_pos, const Symbol& colour_set) {
    auto& defs = store().definitions;
    const Definition* old = definition(name);
    // Must be read before the removal below, since old points into the vector. If no number is
    // left, the error also comes before any definition is touched.
    const int number = old ? old->number : take_window_number();
    remove_first_entry(defs, name);
    defs.push_back({name, number, colour_set, width, height, std::string(border_chars), std::string(title),
                    title_pos});
}

// Changes the stored size only; a window already on the screen takes it on at the next
// refresh_window.
bool set_window_size(const Symbol& name, int width, int height) {
    Definition* d = definition(name);
    if (!d) return false;
    d->width = width;
    d->height = height;
    return true;
}

std::optional<WindowSize> window_size(const Symbol& name) {
    const Definition* d = definition(name);
    if (!d) return std::nullopt;
    return WindowSize{d->width, d->height};
}

std::optional<int> window_number(const Symbol& name) {
    const Definition* d = definition(name);
    if (!d) return std::nullopt;
    return d->number;
}

bool open_window(const Symbol& name, int col, int row) {
    const Definition* d = definition(name);
    if (!d) return false;
    auto colours = get_window_colors(d->colour_set);
    if (!colours) return false;
    // The run time takes row before column and height before width, the reverse of this interface.
    rt::make_window(d->number, colours->screen, colours->frame, d->title, row, col, d->height, d->width, true,
                    d->title_pos, d->border);
    // Recorded after the window is made, so an error raised there leaves no position behind.
    store().positions.push_back({name, col, row});
    return true;
}

bool close_window(const Symbol& name) {
    const Definition* d = definition(name);
    if (!d) return false;
    rt::remove_window(d->number, true);
    // The result tells whether a position was on record, not what the run time did.
    return remove_first_entry(store().positions, name);
}

bool activate_window(const Symbol& name) {
    const Definition* d = definition(name);
    // Asks the run time whether the window exists instead of relying on the position list.
    if (!d || !rt::window_exists(d->number)) return false;
    rt::select_window(d->number);
    return true;
}

// Gives nothing when the current window has no definition here, as with the chooser's own numbers.
std::optional<Symbol> current_window_name() {
    int number = rt::current_window();
    for (const auto& d : store().definitions)
        if (d.number == number) return d.name;
    return std::nullopt;
}

bool refresh_window(const Symbol& name) {
    const Definition* d = definition(name);
    if (!d) return false;
    auto colours = get_window_colors(d->colour_set);
    const Position* pos = oldest_position(name);
    if (!colours || !pos) return false;
    // Copies keep the lambda free of pointers into the store's vectors.
    const Definition def = *d;
    const Position at = *pos;
    return inside(name, true, [&] {
        // Applies the size from the definition at the recorded position, so a changed size or
        // colour set shows up here; title and border are not redrawn from the definition.
        rt::move_window(at.row, at.col, def.height, def.width);
        rt::set_window_attribute(colours->screen);
        rt::set_frame_attribute(colours->frame);
    });
}

bool clear_window(const Symbol& name) {
    return inside(name, true, [] { rt::clear_window(); });
}

bool write_in_window(const Symbol& name, int col, int row, std::string_view text) {
    return inside(name, true, [&] {
        rt::set_cursor(row, col);
        rt::write_text(text);
    });
}

bool set_field_attribute_in_window(const Symbol& name, int row, int col, int length, int attr) {
    return inside(name, true, [&] { rt::set_field_attribute(row, col, length, attr); });
}

bool remove_window_frame(const Symbol& name) {
    return inside(name, false, [] { rt::remove_frame(); });
}

bool draw_in_window(const Symbol& name, const std::function<void()>& f) { return inside(name, true, f); }

std::optional<WindowOffset> window_offset(const Symbol& name, int col, int row) {
    const Position* pos = oldest_position(name);
    if (!pos) return std::nullopt;
    const Definition* d = definition(name);
    if (!d) return std::nullopt;
    WindowOffset o{pos->col - col, pos->row - row};
    if (o.dcol < 0 || o.dcol > d->width || o.drow < 0 || o.drow > d->height) return std::nullopt;
    return o;
}

std::optional<std::pair<int, int>> window_position(const Symbol& name) {
    const Position* pos = oldest_position(name);
    if (!pos) return std::nullopt;
    return std::make_pair(pos->col, pos->row);
}

// Numbering starts again from 1. The run time is not called, so this closes no window.
void reset_named_windows() { store() = Store{}; }

}  // namespace tk
