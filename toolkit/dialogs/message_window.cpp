/*
 * Keeps the dialog kinds, the highlight colours and the highlighted button of a kind in one store,
 * and draws them through the named windows. Defining stores position and buttons; showing looks
 * them up, opens the window and paints the button that the state names. An arrow key replaces that
 * state and repaints. The choice is read from the state alone, so it needs no open window.
 */
#include "toolkit/dialogs/message_window.h"

#include <algorithm>

#include "runtime/keys.h"
#include "runtime/windows.h"
#include "toolkit/entries.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace tk {
namespace {

struct Kind {
    Symbol name;
    int col = 0, row = 0;
    std::vector<DialogButton> buttons;
    Symbol colour_set;
};

struct HighlightColour {
    Symbol colour_set;
    int attr = 0;
};

struct Highlighted {
    Symbol name;
    DialogButton button;
};

struct Store {
    std::vector<Kind> kinds;
    std::vector<HighlightColour> colours;  // the first of a colour set is used
    std::vector<Highlighted> states;
};

Store& store() {
    static Store s;
    return s;
}

enum class Paint { clear, set };

bool paint(const Kind& kind, Paint mode) {
    std::optional<int> attr;
    if (mode == Paint::clear) {
        if (auto c = get_window_colors(kind.colour_set)) attr = c->screen;
    } else {
        for (const auto& c : store().colours)
            if (c.colour_set == kind.colour_set) {
                attr = c.attr;
                break;
            }
    }
    // Either lookup can come up empty, for example for a kind whose definition stopped early; then
    // nothing is painted.
    const Highlighted* state = first_entry(store().states, kind.name);
    if (!attr || !state) return false;
    const DialogButton& b = state->button;
    rt::set_field_attribute(b.row, b.col, static_cast<int>(b.label.size()), *attr);
    return true;
}

int direction(int code) {
    switch (code) {
        case rt::key::Up:
        case rt::key::Left: return -1;
        case rt::key::Down:
        case rt::key::Right: return 1;
        default: return 0;
    }
}

}  // namespace

bool define_message_window(const Symbol& name, int col, int row, int width, int height,
                           std::string_view border_chars, const std::vector<DialogButton>& buttons,
                           const Symbol& colour_set) {
    Store& s = store();
    remove_entries(s.kinds, name);
    // Stored before the checks below, so a definition that returns false has still replaced the
    // position and buttons.
    s.kinds.push_back({name, col, row, buttons, colour_set});
    auto menu = get_menus_colors();
    if (!menu) return false;
    s.colours.push_back({colour_set, menu->bar});
    if (buttons.empty()) return false;
    remove_entries(s.states, name);
    s.states.push_back({name, buttons.front()});
    define_window(name, width, height, border_chars, "", rt::kCentredTitle, colour_set);
    return true;
}

bool show_message_window(const Symbol& name) {
    const Kind* kind = first_entry(store().kinds, name);
    if (!kind || !open_window(name, kind->col, kind->row)) return false;
    for (const auto& b : kind->buttons) rt::write_field(b.row, b.col, static_cast<int>(b.label.size()), b.label);
    paint(*kind, Paint::set);
    return true;
}

bool write_message_window(const Symbol& name, int col, int row, std::string_view text) {
    return write_in_window(name, col, row, text);
}

bool message_window_key(const Symbol& name, int code) {
    Store& s = store();
    const Highlighted* state = first_entry(s.states, name);
    int step = direction(code);
    const Kind* kind = first_entry(s.kinds, name);
    if (!state || step == 0 || !kind) return false;
    const auto& buttons = kind->buttons;
    // The button is found again by its label, so labels within a kind must differ: with a repeated
    // one the search stops at the first.
    auto current = std::find_if(buttons.begin(), buttons.end(),
                                [&](const DialogButton& b) { return b.label == state->button.label; });
    if (current == buttons.end()) return false;
    // Cleared while the state still names the old button. After the state is replaced, this call
    // would clear the new button and the old one would stay highlighted.
    paint(*kind, Paint::clear);
    auto n = static_cast<long>(buttons.size());
    // Adding n keeps % from giving a negative index: with two buttons, Up on the first gives (0 -
    // 1 + 2) % 2 = 1, the last one.
    long next = ((current - buttons.begin()) + step + n) % n;
    remove_entries(s.states, name);
    s.states.push_back({name, buttons[static_cast<std::size_t>(next)]});
    paint(*kind, Paint::set);
    return true;
}

std::optional<Symbol> message_window_choice(const Symbol& name) {
    const Highlighted* state = first_entry(store().states, name);
    if (!state) return std::nullopt;
    return state->button.label;
}

bool close_message_window(const Symbol& name) { return close_window(name); }

void reset_message_windows() { store() = Store{}; }

}  // namespace tk
