// The kit's settings store and its file "ZUVO.CFG": the colours and the
// highlighted item of every pull-down box, saved at Quit and applied at the
// next start.
#pragma once

#include <string>
#include <vector>

#include "runtime/settings.h"
#include "toolkit/menus/menu_colors.h"
#include "toolkit/menus/short_menu.h"

namespace kit {

inline const std::string kSettingsFile = "ZUVO.CFG";

const rt::settings::Schema& kit_settings_schema();

// The store, in the order the entries were added.
std::vector<rt::settings::Entry>& settings_store();

// Adds the entries of "ZUVO.CFG"; a missing or damaged file adds what it
// could read, without a message.
void load_kit_settings();

struct StartWindowColors {
    int screen = 7;
    int frame = 7;
};

// The first stored entry of the name, or the defaults; every entry of that
// name leaves the store, so a stale one is never written back.
tk::MenuColors take_start_menu_colors();
StartWindowColors take_start_window_colors();
// Every stored box state, in store order; they all leave the store.
std::vector<tk::BoxItemState> take_start_menu_states();

void add_start_window_colors(int screen, int frame);
void add_start_menu_colors(const tk::MenuColors& colours);
void add_start_menu_state(const tk::BoxItemState& state);

// Writes the whole store to "ZUVO.CFG", replacing it; raises the file's
// errors.
void save_kit_settings();

void reset_settings_store();

}  // namespace kit
