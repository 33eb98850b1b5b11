#include "toolkit/reset.h"

#include "toolkit/menus/long_menu.h"
#include "toolkit/menus/menu_bar.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/menus/short_menu.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/windows/window_layer.h"

namespace tk {

void reset_toolkit() {
    reset_named_windows();
    reset_window_layer();
    reset_menu_bars();
    reset_short_menus();
    reset_long_menus();
    reset_pulldown();
}

}  // namespace tk
