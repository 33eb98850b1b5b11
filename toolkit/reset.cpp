/*
 * Calls the reset of each toolkit module in turn, so a new module with a store needs its call
 * added here; the installed program hooks get no reset call of their own.
 */
#include "toolkit/reset.h"

#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/dialogs/message_window.h"
#include "toolkit/lists/record_list.h"
#include "toolkit/menus/long_menu.h"
#include "toolkit/menus/menu_bar.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/menus/short_menu.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/windows/wait_window.h"
#include "toolkit/menus/window_layer.h"

namespace tk {

void reset_toolkit() {
    reset_named_windows();
    reset_window_layer();
    reset_menu_bars();
    reset_short_menus();
    reset_long_menus();
    reset_pulldown();
    reset_wait_window();
    reset_record_lists();
    reset_message_windows();
    reset_error_dialogs();
}

}  // namespace tk
