/*
 * Ends the program through a fixed series of steps, each trapped on its own so that an error in
 * one does not keep the others from running. Settings are gathered and written, the catalog is
 * closed, then windows, directory and screen are given back. Messages are held until after the
 * exit, when the screen is no longer being cleared.
 */
#include "kit/quit.h"

#include <string>

#include "kit/catalog_link.h"
#include "kit/settings_store.h"
#include "kit/start_state.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/key_help.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

// Runs a step of the quit; its error goes to stderr after the end.
template <class F>
void quit_step(const std::string& what, F&& step) {
    if (auto error = rt::trap(std::forward<F>(step)))
        rt::report_after_exit(what + ": " + tk::error_message(*error));
}

}  // namespace

void record_quit_settings() {
    auto window = tk::get_screen_colors();
    // When no window colours are available, 7 stands in for both parts, so the store gets a pair
    // either way.
    add_start_window_colors(window ? window->screen : 7, window ? window->frame : 7);
    add_start_menu_colors(tk::get_menus_colors().value_or(tk::MenuColors{7, 7, 15, 112}));
    for (const auto& state : tk::menu_state(tk::NodeKind::short_menu)) add_start_menu_state(state);
}

void quit_kit() {
    // Gathering has to come before save_kit_settings, which writes what the store then holds.
    quit_step("Settings not recorded", record_quit_settings);
    quit_step("Catalog not closed", close_catalog_db);
    quit_step(kSettingsFile + " not saved", save_kit_settings);
    quit_step("Windows not removed", rt::remove_all_windows);
    // Without a recorded original path the directory is left as it is.
    if (auto path = get_original_path())
        quit_step("Directory " + *path + " not made current again", [&] { rt::set_current_directory(*path); });
    // The terminal gives back its own size when the program ends.
    quit_step("Screen not cleared", [] {
        rt::set_key_help(false);
        rt::clear_window();
        // Rows count from 0, so the last one is kScreenRows - 1, for example 24 with 25 rows.
        rt::set_cursor(rt::kScreenRows - 1, 0);
        rt::show_cursor(true);
    });
    rt::exit_program(0);
}

}  // namespace kit
