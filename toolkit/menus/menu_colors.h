// The four colours of a menu colour set: the set's window colours (screen,
// frame) and the menus' highlight and menu-bar attributes.
#pragma once

#include <optional>
#include <vector>

#include "toolkit/symbol.h"

namespace tk {

struct MenuColors {
    int screen = 0;
    int frame = 0;
    int highlight = 0;
    int bar = 0;
};

// A menu component's own colours, one entry per colour set: the highlight
// and bar attributes. The screen and frame attributes are the set's window
// colours, kept by the named windows.
class MenuColourStore {
public:
    struct Entry {
        Symbol name;  // the colour set
        int highlight = 0;
        int bar = 0;
    };
    // Replaces the set's entry, then sets the set's window colours.
    void set(const Symbol& colour_set, int screen, int frame, int highlight, int bar);
    const Entry* find(const Symbol& colour_set) const;
    // The entry with the set's window colours; nothing when either is missing.
    std::optional<MenuColors> get(const Symbol& colour_set) const;

private:
    std::vector<Entry> entries_;
};

}  // namespace tk
