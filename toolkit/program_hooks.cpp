/*
 * Holds one set of hooks and the policy resolved from it for the whole program, both replaced by
 * each install. Until the first install the policy is the kit's. The getters return references
 * into this store, so a later install changes what they show.
 */
#include "toolkit/program_hooks.h"

#include <utility>

namespace tk {
namespace {

struct Installed {
    ProgramHooks hooks;
    ProgramPolicy policy = default_policy(ProgramKind::kit);
};

Installed& stored() {
    static Installed installed;
    return installed;
}

}  // namespace

ProgramPolicy default_policy(ProgramKind kind) {
    ProgramPolicy p;
    if (kind == ProgramKind::catalog_program) {
        p.menus_show_instruction = true;
        p.bar_item_opens_any_node = true;
        p.report_missing_categories = false;
        p.empty_load_keeps_list = true;
        p.list_window_opens_first = true;
        p.fallback_error_prefix = "Error no : ";
        p.error_closes_wait_window = false;
        p.recover_invalid_database = false;
        p.retry_drive_not_ready = false;
        p.retry_printer = true;
        p.invalid_state_returns_to_field = true;
        p.wait_window_keeps_current = true;
        p.closing_closed_wait_window_fails = true;
    }
    return p;
}

void install_program_hooks(ProgramHooks hooks) {
    Installed& s = stored();
    // Has to come before the move below, which takes the policy out of hooks. A policy given there
    // replaces the default entirely; fields are not merged.
    s.policy = hooks.policy.value_or(default_policy(hooks.kind));
    s.hooks = std::move(hooks);
}

const ProgramHooks& program_hooks() { return stored().hooks; }

const ProgramPolicy& program_policy() { return stored().policy; }

}  // namespace tk
