#include "kit/startup.h"

#include <variant>
#include <vector>

#include "kit/banner.h"
#include "kit/catalog_link.h"
#include "kit/commands.h"
#include "kit/hooks.h"
#include "kit/menu_tree.h"
#include "kit/objects.h"
#include "kit/routing.h"
#include "kit/screens.h"
#include "kit/settings_store.h"
#include "kit/start_state.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/held_files.h"
#include "runtime/key_help.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

inline const tk::Symbol kKeyboardBox = "Keyboard";

// An input event: a key, or a mouse event, which nothing here produces.
struct KeyEvent {
    int code = 0;
};
struct MouseEvent {
    int x = 0, y = 0;
    int click = 0;
};
using InputEvent = std::variant<KeyEvent, MouseEvent>;

InputEvent read_key_event() { return KeyEvent{rt::read_key()}; }

std::optional<ObjectKind> event_target(const InputEvent& event) {
    if (!std::holds_alternative<KeyEvent>(event)) return std::nullopt;
    return top_object();
}

std::optional<std::vector<int>> event_codes(const InputEvent& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) return std::vector<int>{key->code};
    return std::nullopt;
}

bool route_key_codes(const std::vector<int>& codes, ObjectKind object) {
    for (int code : codes)
        if (!route_event(object, code)) return false;
    return true;
}

// The start-up failure is one line on stderr, so it fits a terminal line:
// an error's text that would not is given by its number.
constexpr std::size_t kLineWidth = 79;

std::string failure_line(const std::string& what, int code) {
    std::string line = what + " (" + tk::error_message(code) + ").";
    if (line.size() <= kLineWidth) return line;
    return what + " (Error No : " + std::to_string(code) + ").";
}

// A step of the start-up: its failure names it, with the text of the
// error it reported, if any.
std::optional<std::string> run_step(const std::string& what, const std::function<bool()>& step) {
    const int before = reported_error_count();
    if (step()) return std::nullopt;
    std::string reason = "ZUVO could not start: " + what + " failed";
    if (reported_error_count() > before && last_reported_error())
        return failure_line(reason, *last_reported_error());
    return reason + ".";
}

void enter_own_directory() {
    record_original_path(rt::current_directory());
    rt::set_current_directory(rt::program_directory());
    rt::remove_replacement_leftovers(kSettingsFile);  // of a run that was killed
}

// The screen is always 25 rows by 80 columns; the size of the terminal is
// recorded, and the terminal keeps its own size.
void force_screen_size() {
    auto [rows, cols] = rt::current_backend() ? rt::current_backend()->size()
                                              : std::pair{rt::kScreenRows, rt::kScreenCols};
    record_original_screen_dimensions(rows, cols);
}

void apply_start_colours() {
    const tk::MenuColors menu = take_start_menu_colors();
    tk::set_menus_colors(menu.screen, menu.frame, menu.highlight, menu.bar);
    const StartWindowColors window = take_start_window_colors();
    tk::set_screen_colors(window.screen, window.frame, menu.highlight);
}

}  // namespace

void restore_menu_states() {
    for (const auto& state : take_start_menu_states()) {
        if (!tk::set_menu_state(tk::NodeKind::short_menu, state.box, state.item)) continue;
        if (state.box == kKeyboardBox) menu_command(state.item);
    }
}

std::optional<std::string> kit_main() {
    // One reading of the kit's folder for the whole start-up.
    rt::ListingScope listing;
    enter_own_directory();
    force_screen_size();
    load_kit_settings();
    apply_start_colours();
    std::vector<SetupStep> steps{
        {"the error dialogs", tk::define_error_dialogs},
        {"the title banner", show_title_banner},
        {"the menu object",
         [] {
             push_object(ObjectKind::pulldn);
             return true;
         }},
        {"opening ZUVO.HLP", open_help_database},
    };
    for (auto& s : menu_tree_steps()) steps.push_back(std::move(s));
    for (const SetupStep& step : steps)
        if (auto failure = run_step(step.what, step.run)) return failure;
    restore_menu_states();
    return std::nullopt;
}

void event_pass() {
    const InputEvent event = read_key_event();
    auto object = event_target(event);
    if (!object) return;
    auto codes = event_codes(event);
    if (codes) route_key_codes(*codes, *object);
}

void kit_entry() {
    install_kit_hooks();
    connect_catalog_store();
    install_working_screens();
    rt::set_key_help(true);
    rt::show_cursor(false);
    std::optional<std::string> failure;
    if (auto error = rt::trap([&] { failure = kit_main(); }))
        failure = failure_line("ZUVO could not start", *error);
    if (failure) rt::fail_startup(*failure);
    for (;;) event_pass();
}

}  // namespace kit
