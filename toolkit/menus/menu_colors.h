// The four colours of a menu colour set: the set's window colours (screen,
// frame) and the menus' highlight and menu-bar attributes.
#pragma once

namespace tk {

struct MenuColors {
    int screen = 0;
    int frame = 0;
    int highlight = 0;
    int bar = 0;
};

}  // namespace tk
