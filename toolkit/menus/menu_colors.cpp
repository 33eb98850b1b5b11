#include "toolkit/menus/menu_colors.h"

#include <algorithm>

#include "toolkit/windows/named_windows.h"

namespace tk {

void MenuColourStore::set(const Symbol& colour_set, int screen, int frame, int highlight, int bar) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.colour_set == colour_set; }),
                   entries_.end());
    entries_.push_back({colour_set, highlight, bar});
    set_window_colors(colour_set, screen, frame);
}

const MenuColourStore::Entry* MenuColourStore::find(const Symbol& colour_set) const {
    for (const auto& e : entries_)
        if (e.colour_set == colour_set) return &e;
    return nullptr;
}

std::optional<MenuColors> MenuColourStore::get(const Symbol& colour_set) const {
    const Entry* e = find(colour_set);
    if (!e) return std::nullopt;
    auto window = get_window_colors(colour_set);
    if (!window) return std::nullopt;
    return MenuColors{window->screen, window->frame, e->highlight, e->bar};
}

}  // namespace tk
