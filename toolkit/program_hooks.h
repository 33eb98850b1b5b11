// What each program supplies to the toolkit, set once at start-up.
//
// The kit and the catalog program share the toolkit; where they differ the
// toolkit follows the program's policy, never its kind. A hook that is not
// set counts as failing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "toolkit/symbol.h"

namespace tk {

enum class ProgramKind { kit, catalog_program };

// How the toolkit behaves in a program: each field is one place where the
// two programs differ. The defaults are the kit's.
struct ProgramPolicy {
    // Menus.
    // Every highlight in the bar and the boxes calls show_instruction.
    bool menus_show_instruction = false;
    // A bar item opens a box, a list or is itself an action (kit: boxes only);
    // Enter in a list right under the bar calls list_box_action with the bar
    // item.
    bool bar_item_opens_any_node = false;
    // A list box that cannot be shown calls report_missing_categories.
    bool report_missing_categories = true;
    // Loading a list with no items keeps the items it had.
    bool empty_load_keeps_list = false;
    // A list box's window opens before its items are looked up, so a list
    // never loaded still shows an empty window.
    bool list_window_opens_first = false;

    // Error dialogs.
    // The message of a code the program's table does not have: this, then
    // the code.
    std::string fallback_error_prefix = "Error No : ";
    // An error closes the wait window first.
    bool error_closes_wait_window = true;
    // 1317 (invalid database) offers RECOVER or ABORT; RECOVER rebuilds the
    // catalog highlighted in oPen. Otherwise 1317 has only OK.
    bool recover_invalid_database = true;
    // 7021 (drive not ready) offers RETRY or ABORT; RETRY repeats the Master
    // box's highlighted command. Otherwise 7021 has only OK.
    bool retry_drive_not_ready = true;
    // RETRY on 10 (check the printer) repeats the Printer command.
    bool retry_printer = false;
    // OK on 3035 (invalid state name) calls return_to_state_field.
    bool invalid_state_returns_to_field = false;

    // The wait window.
    // Opening it needs a current window, which stays the current one.
    bool wait_window_keeps_current = false;
    // Closing it when it is not open fails.
    bool closing_closed_wait_window_fails = false;
};

// The policy of each program.
ProgramPolicy default_policy(ProgramKind kind);

struct ProgramHooks {
    ProgramKind kind = ProgramKind::kit;
    // Unset: the default policy of the kind.
    std::optional<ProgramPolicy> policy;

    // The command handler for a chosen command item (kit: menu_command,
    // catalog program: menu_action); also the RETRY of the error dialog.
    std::function<bool(const Symbol& item)> command;
    // Enter in a list box: the item the list box hangs under (its name) and
    // the highlighted entry.
    std::function<bool(const Symbol& box_item, const std::string& entry)> list_box_action;
    // Kit only: a list box that cannot be opened (no categories loaded).
    std::function<bool(const Symbol& list)> report_missing_categories;
    // The quit action of the bar's last item; it does not come back.
    std::function<void()> quit;
    // Catalog program only: the one-line instruction of a menu context.
    std::function<bool(const Symbol& context)> show_instruction;

    // The on-screen object stack, by object kind.
    std::function<void(const Symbol& kind)> push_object;
    std::function<bool(const Symbol& kind)> remove_object;

    // The program's error message table.
    std::function<std::string(int code)> error_text;
    // Kit only: rebuilds the catalog file <name>.DBA (RECOVER of 1317).
    std::function<bool(const Symbol& catalog)> recover_catalog_db;
    // Catalog program only: the customer form's state field becomes active
    // (OK on 3035).
    std::function<bool()> return_to_state_field;
};

void install_program_hooks(ProgramHooks hooks);
const ProgramHooks& program_hooks();
// The installed hooks' policy.
const ProgramPolicy& program_policy();

inline ProgramKind program_kind() { return program_hooks().kind; }

// The object stack hooks through a program's own kinds: a symbol of no
// kind is not pushed and cannot be removed.
template <class KindOf, class Push, class Remove>
void set_object_hooks(ProgramHooks& hooks, KindOf kind_of, Push push, Remove remove) {
    hooks.push_object = [=](const Symbol& s) {
        if (auto kind = kind_of(s)) push(*kind);
    };
    hooks.remove_object = [=](const Symbol& s) {
        auto kind = kind_of(s);
        return kind && remove(*kind);
    };
}

// Calls a hook; an unset hook fails.
template <class F, class... A>
bool call_hook(const F& hook, A&&... args) {
    return hook ? static_cast<bool>(hook(std::forward<A>(args)...)) : false;
}

}  // namespace tk
