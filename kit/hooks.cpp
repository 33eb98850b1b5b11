/*
 * Hands the toolkit one record of kit functions, so that menu commands, list box choices, object
 * stack changes and Quit come back into kit code. The error text hook also notes each code it is
 * asked for, and the two functions at the end read that note.
 */
#include "kit/hooks.h"

#include "kit/catalog_link.h"
#include "kit/commands.h"
#include "kit/list_boxes.h"
#include "kit/objects.h"
#include "kit/quit.h"
#include "toolkit/kit_errors/kit_error_table.h"
#include "toolkit/program_hooks.h"

namespace kit {
namespace {

struct Reported {
    std::optional<int> last;
    int count = 0;
};

Reported& reported() {
    static Reported r;
    return r;
}

}  // namespace

void install_kit_hooks() {
    tk::ProgramHooks h;
    h.kind = tk::ProgramKind::kit;
    h.command = menu_command;
    h.list_box_action = list_box_action;
    h.report_missing_categories = report_missing_categories;
    h.quit = [] { quit_kit(); };
    // The object functions go into h while it is still being filled, as the last call moves it
    // away.
    tk::set_object_hooks(h, object_kind, push_object, remove_object);
    h.error_text = [](int code) {
        // The count rises with each request: the same code asked for twice gives a count of 2.
        reported().last = code;
        ++reported().count;
        return tk::error_text(code);
    };
    h.recover_catalog_db = [](const tk::Symbol& name) { return recover_catalog_db(name); };
    tk::install_program_hooks(std::move(h));
}

std::optional<int> last_reported_error() { return reported().last; }

int reported_error_count() { return reported().count; }

}  // namespace kit
