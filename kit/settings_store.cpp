/*
 * Keeps the kit's settings as one ordered list of named entries. Loading appends what the file
 * held, the take functions remove entries and hand back their values, the add functions append new
 * ones, and saving writes whatever the list then holds. A setting that was taken and not added
 * again is therefore absent from the next file.
 */
#include "kit/settings_store.h"

#include <algorithm>
#include <optional>

#include "runtime/error.h"

namespace kit {
namespace {

using rt::settings::Arg;
using rt::settings::Entry;

const std::string kWindowColors = "start_window_colors";
const std::string kMenuColors = "start_menu_colors";
const std::string kMenuState = "start_menu_state";

// The integer fields of the first entry of the name; every entry of the
// name is taken out of the store.
std::optional<std::vector<int>> take_integers(const std::string& name) {
    auto& store = settings_store();
    std::optional<std::vector<int>> first;
    for (const Entry& e : store) {
        if (e.name != name) continue;
        first = rt::settings::integer_args(e);
        break;
    }
    // Later duplicates go as well: with window colours (7, 7) and then (23, 7) stored, the caller
    // gets 7 and 7 and neither entry remains.
    std::erase_if(store, [&](const Entry& e) { return e.name == name; });
    return first;
}

}  // namespace

// Field kinds and their order must match what the add functions push and what the take functions
// read by position.
const rt::settings::Schema& kit_settings_schema() {
    static const rt::settings::Schema schema{
        {kWindowColors, {Arg::integer, Arg::integer}},
        {kMenuColors, {Arg::integer, Arg::integer, Arg::integer, Arg::integer}},
        {kMenuState, {Arg::text, Arg::text}},
    };
    return schema;
}

std::vector<Entry>& settings_store() {
    static std::vector<Entry> store;
    return store;
}

// A colour is an attribute byte, 0 to 255.
bool colours_in_range(const Entry& e) {
    return (e.name != kWindowColors && e.name != kMenuColors) || rt::settings::integers_within(e, 0, 255);
}

void load_kit_settings() {
    std::vector<Entry> loaded;
    rt::trap([&] { loaded = rt::settings::load_settings(kSettingsFile, kit_settings_schema()); });
    // A colour out of range is a bad line: the load ends before it, as the
    // loader ends at any other.
    loaded.erase(std::find_if_not(loaded.begin(), loaded.end(), colours_in_range), loaded.end());
    auto& store = settings_store();
    store.insert(store.end(), loaded.begin(), loaded.end());
}

tk::MenuColors take_start_menu_colors() {
    auto v = take_integers(kMenuColors);
    // Defaults in the order screen, frame, highlight, bar.
    if (!v) return {7, 7, 15, 112};
    return {(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

StartWindowColors take_start_window_colors() {
    auto v = take_integers(kWindowColors);
    if (!v) return {};
    return {(*v)[0], (*v)[1]};
}

std::vector<tk::BoxItemState> take_start_menu_states() {
    std::vector<tk::BoxItemState> states;
    for (const Entry& e : settings_store())
        if (e.name == kMenuState)
            states.push_back({std::get<std::string>(e.args[0]), std::get<std::string>(e.args[1])});
    std::erase_if(settings_store(), [](const Entry& e) { return e.name == kMenuState; });
    return states;
}

void add_start_window_colors(int screen, int frame) {
    settings_store().push_back({kWindowColors, {long{screen}, long{frame}}});
}

void add_start_menu_colors(const tk::MenuColors& c) {
    settings_store().push_back({kMenuColors, {long{c.screen}, long{c.frame}, long{c.highlight}, long{c.bar}}});
}

void add_start_menu_state(const tk::BoxItemState& state) {
    settings_store().push_back({kMenuState, {state.box, state.item}});
}

// Unlike loading, this lets errors through to the caller, and the store keeps its entries
// afterwards.
void save_kit_settings() { rt::settings::write_settings(kSettingsFile, settings_store(), kit_settings_schema()); }

void reset_settings_store() { settings_store().clear(); }

}  // namespace kit
