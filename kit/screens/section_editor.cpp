/*
 * Opens, feeds and closes the text editors of the catalog's sections. One list of definitions says
 * where each window goes and how its edit object starts; a second list holds the editors now open,
 * each with its edit object and category. open_section_editor gets the text, opens the window and
 * adds an entry; section_editor_key then sends keys to the section's actions or to the edit
 * object, and close_editor takes everything down after an Esc that was let through. A definition
 * must be recorded before its editor can open.
 */
#include "kit/screens/section_editor.h"

#include <algorithm>
#include <vector>

#include "catalog_store/catalog_db/catalog_db.h"
#include "kit/banner.h"
#include "kit/catalog_link.h"
#include "kit/objects.h"
#include "kit/screens/revise_organize.h"
#include "kit/screens/revise_text.h"
#include "kit/screens/section_actions.h"
#include "runtime/editor.h"
#include "runtime/key_help.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/entries.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

constexpr int kNoCatalog = 3030;

// editor_permanent_data
struct Definition {
    tk::Symbol name;
    int col = 0, row = 0;
    std::string help_topic;
    bool indent = false;
    bool text_mode = false;
};

// editor_id, with the category the editor was opened for.
struct OpenEditor {
    tk::Symbol name;
    rt::EditId id = 0;
    std::string category;
};

// Both lists are searched by name and the first match counts. New entries go to the back of open,
// so an editor whose edit object is replaced moves behind the others, while front() is what counts
// as the current editor.
struct Store {
    std::vector<Definition> definitions;
    std::vector<OpenEditor> open;
};

Store& store() {
    static Store s;
    return s;
}

struct Layout {
    const char* id;
    int col, row, width, height;
    bool text_mode;
    const char* help;
};

// The nine editors of the start-up's first editor steps, in their order.
constexpr Layout kSections[] = {
    {"Title", 0, 4, 59, 17, false, "TITLE.HLP"},
    {"Categories", 20, 5, 25, 19, false, "CATEGORY.HLP"},
    {"News", 0, 8, 80, 16, true, "NEWS.HLP"},
    {"revise", 0, 6, 80, 16, true, "REVISE.HLP"},
    {"Letter Head", 0, 4, 68, 17, false, "LETTER.HLP"},
    {"Footer", 0, 5, 68, 6, true, "FOOTER.HLP"},
    {"Tax", 0, 6, 80, 18, false, "TAX.HLP"},
    {"Shipping", 0, 7, 80, 17, false, "SHIPPING.HLP"},
    {"Payment", 31, 8, 25, 16, false, "PAYMENT.HLP"},
};
constexpr Layout kProductEntryLayout = {"product_entry", 0, 6, 80, 18, true, "PRODUCT.HLP"};

bool define_layout(const Layout& l) {
    return define_section_editor(l.id, l.col, l.row, l.width, l.height, rt::kSingleFrame, tk::kWindowColours,
                                 false, l.text_mode, l.help);
}

// The pointer leads into the open vector, so it holds only until an entry is added or erased; null
// means the section has no open editor.
OpenEditor* open_editor(const tk::Symbol& section) { return tk::first_entry(store().open, section); }

// Takes the editor's entry out of the store, keeping what it held.
std::optional<OpenEditor> take_open_editor(const tk::Symbol& section) {
    auto& open = store().open;
    auto it = std::find_if(open.begin(), open.end(), [&](const OpenEditor& e) { return e.name == section; });
    if (it == open.end()) return std::nullopt;
    // Copied out before the erase, which invalidates the iterator. The edit object itself stays
    // open, so the caller must close it through the id in the copy.
    OpenEditor e = *it;
    open.erase(it);
    return e;
}

// The switches common to every editor start here. Header, message and start position are left at
// their defaults for the caller to fill in.
rt::EditOptions options_for(const Definition& d) {
    rt::EditOptions o;
    o.help_file = d.help_topic;
    o.editable = true;
    o.indent = d.indent;
    o.insert = true;
    o.text_mode = d.text_mode;
    o.status_line = true;
    return o;
}

// The stored product under the Revise\Organize highlight, as text; none,
// reported, when it cannot be read.
std::optional<std::string> revise_opening_text(const std::string& category) {
    auto number = revise_current_number(category);
    auto record = number ? cs::read_product_record(category, *number) : cs::Reading<rt::TaggedRecord>{};
    // A failed read ends here without a second message; a product that is simply not there has not
    // been reported yet, so the next check does that.
    if (record.unread) return std::nullopt;
    if (!record.value) {
        tk::report_error(cs::kErrMissingProduct);
        return std::nullopt;
    }
    return revise_text(*record.value);
}

// The text the editor opens with: a section never stored opens empty. None
// when a stored text could not be read (the error has been reported): an
// editor on it would store what was not read.
std::optional<std::string> opening_text(const tk::Symbol& section, const std::string& category) {
    if (section == kRevise) return revise_opening_text(category);
    if (section == kProductEntry) {
        tk::redisplay_main_menu();
        return std::string();
    }
    return read_section(section);
}

// Replaces the editor's edit object by one made with the options, in the
// editor's own window.
bool reopen_edit(const tk::Symbol& section, const std::string& text, const rt::EditOptions& options,
                 std::string category) {
    // The window is made the active one first, because the new edit object is to appear in it; if
    // that fails, no edit object is made and no entry is added.
    if (!tk::activate_window(section)) return false;
    rt::EditId id = rt::open_edit(text, options);
    store().open.push_back({section, id, std::move(category)});
    return true;
}

// Closes the editor after a successful Esc action.
void close_editor(const tk::Symbol& section) {
    // Taken off before top_object() is asked below, so that the answer there is the object
    // underneath and not this editor.
    remove_object(ObjectKind::editor);
    if (auto e = take_open_editor(section)) rt::close_edit(e->id);
    tk::close_window(section);
    rt::show_cursor(false);
    rt::set_key_help(false);
    // Closing the revise editor leaves the hint line and the main menu alone; every other section
    // clears the hints and draws the menu again.
    if (section != kRevise) {
        show_command_line(kHintsClear);
        tk::redisplay_main_menu();
    }
    // With another editor still underneath, the cursor comes back and that editor's edit object is
    // installed again; otherwise the cursor stays hidden.
    if (top_object() == ObjectKind::editor && !store().open.empty()) {
        rt::show_cursor(true);
        rt::reinstall_edit(store().open.front().id);
    } else {
        rt::show_cursor(false);
    }
}

}  // namespace

bool define_section_editor(const tk::Symbol& id, int col, int row, int width, int height,
                           std::string_view border_chars, const tk::Symbol& colour_set, bool indent,
                           bool text_mode, std::string_view help_topic) {
    tk::define_window(id, width, height, border_chars, "", rt::kCentredTitle, colour_set);
    // Nothing replaces an earlier definition: a second one under the same name is stored behind
    // the first and not found by the lookups.
    store().definitions.push_back({id, col, row, std::string(help_topic), indent, text_mode});
    return true;
}

bool define_section_editors() {
    return std::all_of(std::begin(kSections), std::end(kSections), define_layout);
}

bool define_product_entry_editor() { return define_layout(kProductEntryLayout); }

bool open_section_editor(const tk::Symbol& section, const std::string& category) {
    if (!cs::active_catalog_name()) {
        tk::report_error(kNoCatalog);
        return false;
    }
    // The text is fetched before the window is opened, so a failed read returns with no window, no
    // edit object and no entry to undo.
    auto text = opening_text(section, category);
    if (!text) return false;
    show_command_line(section);
    const Definition* d = tk::first_entry(store().definitions, section);
    if (!d || !tk::open_window(section, d->col, d->row)) return false;
    rt::show_cursor(true);
    rt::set_key_help(false);
    rt::EditOptions o = options_for(*d);
    o.header = category;
    store().open.push_back({section, rt::open_edit(*text, o), category});
    push_object(ObjectKind::editor);
    return true;
}

std::optional<tk::Symbol> current_editor_section() {
    if (store().open.empty()) return std::nullopt;
    return store().open.front().name;
}

// True means the key was dealt with, not that its action succeeded; false means no editor is open
// for the section or the edit object did not take the key.
bool section_editor_key(const tk::Symbol& section, int code) {
    const OpenEditor* e = open_editor(section);
    if (!e) return false;
    if (code == rt::key::Esc) {
        // A refused Esc still counts as handled: the editor stays open with its text and the key
        // does not reach the edit object.
        if (!section_escape(section)) return true;
        close_editor(section);
        return true;
    }
    if (code == rt::key::F10) {
        if (section_accept(section)) return true;
        // The edit object ignores the accept code, but any key takes away
        // the message that a failed accept has just shown.
        if (has_accept_action(section)) return true;
    }
    // Looked up again because section_accept has run since: replacing an edit object erases and
    // adds entries, which would leave the earlier pointer dangling. Codes other than Esc and F10
    // come here, as does F10 in a section without an accept action.
    e = open_editor(section);
    return e && rt::send_edit_key(e->id, code);
}

std::optional<std::string> editor_text(const tk::Symbol& section) {
    const OpenEditor* e = open_editor(section);
    if (!e) return std::nullopt;
    return rt::edit_text(e->id);
}

std::optional<std::string> editor_category(const tk::Symbol& section) {
    const OpenEditor* e = open_editor(section);
    if (!e) return std::nullopt;
    return e->category;
}

bool show_editor_result(const tk::Symbol& section, std::size_t position, std::string_view message) {
    auto e = take_open_editor(section);
    if (!e) return false;
    // Text and switches must be read while the edit object still exists; it is closed two steps
    // later and a new one is built from them.
    auto status = rt::edit_status(e->id);
    std::string text = status ? status->text : std::string();
    rt::close_edit(e->id);
    const Definition* d = tk::first_entry(store().definitions, section);
    if (!d) return false;
    rt::EditOptions o = options_for(*d);
    // The user may have changed these switches while editing, so the live values override those of
    // the definition.
    if (status) {
        o.indent = status->indent;
        o.insert = status->insert;
        o.text_mode = status->text_mode;
    }
    o.message = std::string(message);
    o.start = position;
    return reopen_edit(section, text, o, std::move(e->category));
}

bool renew_section_editor(const tk::Symbol& section) {
    auto e = take_open_editor(section);
    if (!e) return false;
    rt::close_edit(e->id);
    const Definition* d = tk::first_entry(store().definitions, section);
    if (!d) return false;
    rt::EditOptions o = options_for(*d);
    // The header takes its copy of the category here, before the next statement moves the category
    // into the new entry.
    if (section == kProductEntry) o.header = e->category;
    return reopen_edit(section, "", o, std::move(e->category));
}

void reset_section_editors() {
    for (const auto& e : store().open) rt::close_edit(e.id);
    // Definitions go together with the open editors, so the editors must be defined again before
    // one can be opened.
    store() = Store{};
}

}  // namespace kit
