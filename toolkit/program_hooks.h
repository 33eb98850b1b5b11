// What each program supplies to the toolkit, set once at start-up.
//
// The kit and the catalog program share the toolkit; where they differ the
// toolkit asks `program_kind()`. A hook that is not set counts as failing.
#pragma once

#include <functional>
#include <string>

#include "toolkit/symbol.h"

namespace tk {

enum class ProgramKind { kit, catalog_program };

struct ProgramHooks {
    ProgramKind kind = ProgramKind::kit;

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

inline ProgramKind program_kind() { return program_hooks().kind; }
inline bool is_catalog_program() { return program_kind() == ProgramKind::catalog_program; }

// Calls a hook; an unset hook fails.
template <class F, class... A>
bool call_hook(const F& hook, A&&... args) {
    return hook ? static_cast<bool>(hook(std::forward<A>(args)...)) : false;
}

}  // namespace tk
