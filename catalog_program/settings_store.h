// The catalog program's settings store and its file <name>.CFG: the colours
// and the customer data, saved at Quit and applied at the next start. The
// store is empty while the program runs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/settings.h"
#include "toolkit/menus/menu_colors.h"
#include "toolkit/symbol.h"

namespace cp {

const rt::settings::Schema& catalog_settings_schema();

// The store, in the order the entries were added.
std::vector<rt::settings::Entry>& settings_store();

// "<name>.CFG" of the catalog.
std::string settings_file_name();

// The entries of a settings text that the program writes: the loader stops
// at the first line that is no entry, and skips an entry of an unknown
// customer field or a colour outside 0 to 255.
std::vector<rt::settings::Entry> accepted_settings(std::string_view text);

// Adds the entries of <name>.CFG; a missing or damaged file adds what it
// could read, without a message.
void read_configuration();

struct WindowColors {
    int screen = 7;
    int frame = 7;
};
// The first stored entry of each kind, or the defaults.
tk::MenuColors initial_menu_colors();
WindowColors initial_window_colors();
// Every start_cust_data entry in store order.
std::vector<std::pair<tk::Symbol, std::string>> start_customer_data();

void record_colors(const WindowColors& window, const tk::MenuColors& menus);
void record_customer_data(const tk::Symbol& field, const std::string& text);

// Writes the whole store to <name>.CFG through a temporary file (mode
// 0600) put in its place; raises the file's errors.
void save_settings();

void clear_settings_store();

}  // namespace cp
