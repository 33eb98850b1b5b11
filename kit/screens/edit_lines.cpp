/*
 * Runs the one-line inputs that ask for a new catalog's name, a copy's name or a build directory.
 * define_edlines records the places, run_edline_action opens a line and puts it on the object
 * stack, and edline_key feeds it until Enter starts the action or Esc drops it. At most one line
 * is open at a time. An action that succeeds closes its line through finish; one that fails leaves
 * it open with its text, ready for another try.
 */
#include "kit/screens/edit_lines.h"

#include <vector>

#include "catalog_store/builder/catalog_builder.h"
#include "catalog_store/catalog_db/catalog_db.h"
#include "kit/list_boxes.h"
#include "kit/objects.h"
#include "runtime/editor.h"
#include "runtime/keys.h"
#include "runtime/strings.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/entries.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

inline const tk::Symbol kCopyList = "cOpy";
constexpr std::size_t kMaxNameLength = 8;

// edline_permanent_data
struct Definition {
    tk::Symbol name;
    int col = 0, row = 0;
};

// edline_id
struct OpenLine {
    tk::Symbol name;
    rt::EditId id = 0;
};

// copy_source is set before the copy line opens and is not cleared when a line closes; the next
// choice replaces it.
struct Store {
    std::vector<Definition> definitions;
    std::optional<OpenLine> open;
    // edline_source_file
    std::optional<std::string> copy_source;
};

Store& store() {
    static Store s;
    return s;
}

void close_edline() {
    rt::show_cursor(false);
    if (store().open) {
        // The name is copied out because reset destroys the record that holds it, and the window
        // is closed by name afterwards.
        tk::Symbol name = store().open->name;
        rt::close_edit(store().open->id);
        store().open.reset();
        tk::close_window(name);
    }
}

void finish() {
    // The object leaves the stack along with the line; otherwise keys would still be routed to a
    // line that is gone.
    remove_object(ObjectKind::edline);
    close_edline();
}

bool same_name(std::string_view a, std::string_view b) { return rt::to_upper(a) == rt::to_upper(b); }

bool create(const std::string& name) {
    // Eight characters pass; a ninth brings the error. The result is still true, since the Enter
    // has been dealt with, and the line stays open for a shorter name.
    if (name.size() > kMaxNameLength) {
        tk::report_error(kErrNameTooLong);
        return true;
    }
    if (!cs::create_catalog_db(name)) return false;
    finish();
    catalog_created();
    return true;
}

bool copy(const std::string& target) {
    const std::string source = store().copy_source.value_or("");
    if (target.size() > kMaxNameLength) {
        tk::report_error(kErrNameTooLong);
        return true;
    }
    // A copy onto its own source or onto the open catalog would destroy
    // the file it reads or the one being edited.
    auto active = cs::active_catalog_name();
    // Case is ignored, so with "shop" as the source the target "SHOP" is turned down as well.
    if (same_name(target, source) || (active && same_name(target, *active))) {
        tk::report_error(kErrFileExists);
        return false;
    }
    if (!cs::copy_catalog_db(source, target)) return false;
    finish();
    reload_file_lists();
    // The copy was started from this list box, so it is redrawn to show the new name.
    tk::redraw_list_box(kCopyList);
    return true;
}

bool build(const std::string& directory) {
    // After a failure the line stays open, and a repeated Directory command finds it through
    // run_edline_action.
    if (!cs::make_catalog(directory)) return false;
    finish();
    return true;
}

bool run_action(const tk::Symbol& name, const std::string& text) {
    if (name == kCreateLine) return create(text);
    if (name == kCopyLine) return copy(text);
    if (name == kDirectoryLine) return build(text);
    return false;
}

}  // namespace

bool define_edline(const tk::Symbol& name, int col, int row, int width, std::string_view border_chars,
                   std::string_view title, const tk::Symbol& colour_set) {
    // The window is defined under the line's own name, which is how opening, activating and
    // closing find it later.
    tk::define_window(name, width, 3, border_chars, title, rt::kCentredTitle, colour_set);
    store().definitions.push_back({name, col, row});
    return true;
}

bool define_edlines() {
    return define_edline(kCreateLine, 0, 4, 12, rt::kSingleFrame, "File Name", tk::kWindowColours) &&
           define_edline(kCopyLine, 10, 7, 12, rt::kSingleFrame, "Copy to:", tk::kWindowColours) &&
           define_edline(kDirectoryLine, 43, 4, 14, rt::kSingleFrame, "Directory:", tk::kWindowColours);
}

bool run_edline_action(const tk::Symbol& name) {
    if (store().open && store().open->name == name) {
        // Asked again while open (RETRY of a failed build): no second line.
        tk::activate_window(name);
        rt::show_cursor(true);
        return rt::reinstall_edit(store().open->id);
    }
    const Definition* d = tk::first_entry(store().definitions, name);
    // The window is opened by the last of the three tests, so an unknown name or another line
    // already open fails with nothing new on the screen.
    if (!d || store().open || !tk::open_window(name, d->col, d->row)) return false;
    rt::show_cursor(true);
    rt::EditOptions o;
    o.editable = true;
    // The line is recorded before its object is pushed, because routing a key to an edline object
    // first asks for the open line's name.
    store().open = OpenLine{name, rt::open_edit("", o)};
    push_object(ObjectKind::edline);
    return true;
}

void set_copy_source(const std::string& catalog) { store().copy_source = catalog; }

std::optional<tk::Symbol> current_edline_name() {
    if (!store().open) return std::nullopt;
    return store().open->name;
}

bool edline_key(const tk::Symbol& name, int code) {
    // A key meant for any line but the open one is refused.
    if (!store().open || store().open->name != name) return false;
    if (code == rt::key::Esc) {
        finish();
        return true;
    }
    if (code == rt::key::Enter) {
        // The text is fetched before the action runs, since a successful action closes the edit
        // field. For the same reason store().open must not be used after run_action.
        std::string text = rt::edit_text(store().open->id).value_or("");
        return run_action(name, text);
    }
    return rt::send_edit_key(store().open->id, code);
}

void reset_edit_lines() {
    if (store().open) rt::close_edit(store().open->id);
    // The definitions go too, so define_edlines has to run again before a line can be opened.
    store() = Store{};
}

}  // namespace kit
