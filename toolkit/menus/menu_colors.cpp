/*
 * Keeps the highlight and bar attributes of each colour set and leaves its screen and frame
 * attributes to the named windows, joining the two again on reading.
 */
#include "toolkit/menus/menu_colors.h"

#include "toolkit/entries.h"
#include "toolkit/windows/named_windows.h"

namespace tk {

void MenuColourStore::set(const Symbol& colour_set, int screen, int frame, int highlight, int bar) {
    remove_entries(entries_, colour_set);
    entries_.push_back({colour_set, highlight, bar});
    set_window_colors(colour_set, screen, frame);
}

const MenuColourStore::Entry* MenuColourStore::find(const Symbol& colour_set) const {
    return first_entry(entries_, colour_set);
}

std::optional<MenuColors> MenuColourStore::get(const Symbol& colour_set) const {
    const Entry* e = find(colour_set);
    if (!e) return std::nullopt;
    // Read afresh on each call, so window colours changed elsewhere for this set show up here too.
    auto window = get_window_colors(colour_set);
    if (!window) return std::nullopt;
    return MenuColors{window->screen, window->frame, e->highlight, e->bar};
}

}  // namespace tk
