/*
 * Holds the settings as a list of named entries that travels between the .CFG file and the
 * program. At the start read_configuration fills the list, the initial_ and start_ functions take
 * values from it, and catalog_main then clears it. The record_ functions append new entries, and
 * save_settings writes out the whole list.
 */
#include "catalog_program/settings_store.h"

#include <algorithm>
#include <optional>

#include "catalog_program/screens/customer_form.h"
#include "catalog_program/start_state.h"
#include "runtime/error.h"
#include "runtime/files.h"

namespace cp {
namespace {

using rt::settings::Arg;
using rt::settings::Entry;

const std::string kWindowColors = "start_window_colors";
const std::string kMenuColors = "start_menu_colors";
const std::string kCustData = "start_cust_data";

// Reading the first argument as text relies on the schema, which gives a customer entry two texts.
bool accepted(const Entry& e) {
    if (e.name == kCustData) return is_customer_field(std::get<std::string>(e.args.at(0)));
    return rt::settings::integers_within(e, 0, 255);  // colours are attribute bytes
}

// Only the first entry of the name counts, even when later ones follow.
std::optional<std::vector<int>> first_integers(const std::string& name) {
    for (const Entry& e : settings_store()) {
        if (e.name != name) continue;
        return rt::settings::integer_args(e);
    }
    return std::nullopt;
}

}  // namespace

const rt::settings::Schema& catalog_settings_schema() {
    static const rt::settings::Schema schema{
        {kWindowColors, {Arg::integer, Arg::integer}},
        {kMenuColors, {Arg::integer, Arg::integer, Arg::integer, Arg::integer}},
        {kCustData, {Arg::text, Arg::text}},
    };
    return schema;
}

std::vector<Entry>& settings_store() {
    static std::vector<Entry> store;
    return store;
}

std::string settings_file_name() { return catalog_base_name() + ".CFG"; }

std::vector<Entry> accepted_settings(std::string_view text) {
    std::vector<Entry> entries = rt::settings::parse_settings(text, catalog_settings_schema());
    // Only the refused entry goes; those behind it stay.
    std::erase_if(entries, [](const Entry& e) { return !accepted(e); });
    return entries;
}

void read_configuration() {
    std::string text;
    const std::string file = settings_file_name();
    // An error while reading is trapped and leaves the text empty, so the program starts with the
    // default colours.
    rt::trap([&] {
        if (rt::file_exists(file)) text = rt::read_text_file(file);
    });
    auto entries = accepted_settings(text);
    auto& store = settings_store();
    store.insert(store.end(), entries.begin(), entries.end());
}

tk::MenuColors initial_menu_colors() {
    auto v = first_integers(kMenuColors);
    if (!v) return {7, 7, 15, 112};
    // The schema gives this entry four integers, in the order record_colors writes them: screen,
    // frame, highlight, bar.
    return {(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

WindowColors initial_window_colors() {
    auto v = first_integers(kWindowColors);
    if (!v) return {};
    return {(*v)[0], (*v)[1]};
}

std::vector<std::pair<tk::Symbol, std::string>> start_customer_data() {
    std::vector<std::pair<tk::Symbol, std::string>> out;
    for (const Entry& e : settings_store())
        if (e.name == kCustData) out.emplace_back(std::get<std::string>(e.args[0]), std::get<std::string>(e.args[1]));
    return out;
}

// Appends without replacing. As lookups take the first entry, colours already in the store would
// win over these, so it has to be cleared beforehand.
void record_colors(const WindowColors& w, const tk::MenuColors& m) {
    settings_store().push_back({kWindowColors, {long{w.screen}, long{w.frame}}});
    settings_store().push_back({kMenuColors, {long{m.screen}, long{m.frame}, long{m.highlight}, long{m.bar}}});
}

void record_customer_data(const tk::Symbol& field, const std::string& text) {
    settings_store().push_back({kCustData, {field, text}});
}

void save_settings() {
    rt::settings::write_settings(settings_file_name(), settings_store(), catalog_settings_schema());
}

void clear_settings_store() { settings_store().clear(); }

}  // namespace cp
