/*
 * Keeps the open edit objects in one process-wide table keyed by id; the id functions look the
 * object up there and pass the call on, answering false or nothing for an unknown id. The F1 help
 * is built here too: key_list_text turns the current key bindings into aligned lines, and
 * show_edit_help shows them in a temporary window with its own key loop. The help's view is an
 * edit object as well, but it stays out of the table, so it has no id and goes away with the call.
 */
#include "runtime/editor.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "runtime/edit_object.h"
#include "runtime/editor_files.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/keys.h"
#include "runtime/system.h"

namespace rt {
namespace {

constexpr EditId kMaxEditId = 0x7FFF;

// The table owns the objects. `last` is the id handed out most recently; the search for a new one
// starts after it, so the id of a closed object does not come back until the count has wrapped
// round.
struct Registry {
    std::map<EditId, std::unique_ptr<EditObject>> objects;
    EditId last = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

EditObject* find(EditId id) {
    auto& objects = registry().objects;
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second.get();
}

// What each code does, in the order the key help lists them.
struct CodeName {
    int code;
    const char* what;
};
// The order here is the order of the lines in the list. An entry whose code has no key bound to it
// gives no line.
constexpr CodeName kCodeNames[] = {
    {key::Up, "Cursor up"},
    {key::Down, "Cursor down"},
    {key::Left, "Cursor left"},
    {key::Right, "Cursor right"},
    {key::WordLeft, "Word left"},
    {key::WordRight, "Word right"},
    {key::Home, "Start of line"},
    {key::End, "End of line"},
    {key::PgUp, "Page up"},
    {key::PgDn, "Page down"},
    {key::CtrlPgUp, "Start of text"},
    {key::CtrlPgDn, "End of text"},
    {key::Backspace, "Delete left"},
    {key::Del, "Delete"},
    {key::DeleteWord, "Delete word"},
    {key::DeleteToLineEnd, "Delete to end of line"},
    {key::DeleteLine, "Delete line"},
    {key::InsertToggle, "Insert on/off"},
    {key::IndentToggle, "Indent on/off"},
    {key::TextModeToggle, "Text mode on/off"},
    {key::F1, "Help"},
    {key::ShiftF1, "Help index"},
    {key::F10, "Accept"},
    {key::F2, "F2"},
    {key::CtrlF2, "Ctrl-F2"},
    {key::F3, "F3"},
    {key::CtrlF3, "Ctrl-F3"},
    {key::CtrlKCtrlM, "Ctrl-K Ctrl-M"},
};

// What the program says its own codes do (the codes named only by their
// key above).
std::map<int, std::string>& code_descriptions() {
    static std::map<int, std::string> d;
    return d;
}

// Width of the description column, its leading blank included. A longer description is not cut;
// its keys then follow directly after it.
constexpr std::size_t kWhatWidth = 34;

// "^K^D" for a pair, as the layout files write it.
std::string sequence_name(const std::vector<KeyToken>& keys) {
    if (keys.size() == 1) return key_token_name(keys[0]);
    std::string s;
    // A control token becomes a caret and the letter 0x40 above it: 0x0B gives 0x4B, so "^K".
    // Other tokens of the sequence keep their key name.
    for (KeyToken t : keys) s += t < 0x20 ? std::string{'^', static_cast<char>('@' + t)} : key_token_name(t);
    return s;
}

std::string padded(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// A text set with describe_code wins over the built-in one, also for codes in kCodeNames.
std::string described(int code, const char* fallback) {
    auto it = code_descriptions().find(code);
    return it != code_descriptions().end() ? it->second : fallback;
}

}  // namespace

void describe_code(int code, std::string what) { code_descriptions()[code] = std::move(what); }

std::string key_list_text() {
    // PC keys first, then control keys, then pairs.
    auto all = key_bindings().all();
    // Two or more tokens rank 2, a single token below 0x100 ranks 1 and a higher one 0. The sort
    // is stable, so keys of the same rank keep the order the bindings gave them.
    auto rank = [](const std::vector<KeyToken>& k) { return k.size() > 1 ? 2 : k[0] < 0x100 ? 1 : 0; };
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
    // Filled after the sort, so the keys on each line follow that same order.
    std::map<int, std::vector<std::string>> keys_of;
    for (const auto& [keys, code] : all) keys_of[code].push_back(sequence_name(keys));
    auto line = [&](const std::string& what, const std::vector<std::string>& keys) {
        std::string s = padded(" " + what, kWhatWidth);
        for (const auto& k : keys) s += k + "  ";
        return s + "\n";
    };
    // These two lines are fixed text and do not depend on the bindings.
    std::string text = line("New line", {"Enter"}) + line("Insert a tab", {"Tab"});
    for (const auto& c : kCodeNames)
        if (auto it = keys_of.find(c.code); it != keys_of.end()) {
            text += line(described(c.code, c.what), it->second);
            // What is listed is taken out, so that the loop below sees just the codes without an
            // entry in kCodeNames, in ascending order.
            keys_of.erase(it);
        }
    for (const auto& [code, keys] : keys_of) {
        // Room for "Code 0x" (7 characters), up to 8 hex digits and the final NUL: exactly 16.
        char name[16];
        std::snprintf(name, sizeof name, "Code 0x%03X", static_cast<unsigned>(code));
        text += line(described(code, name), keys);
    }
    return text;
}

namespace {

// The help file's text with LF line ends; empty when it cannot be read.
std::string help_file_text(const std::string& name) {
    auto path = find_editor_file(name);
    if (!path) return {};
    std::string bytes;
    if (trap([&] { bytes = read_text_file(*path); })) return {};
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
    return text;
}

// Searches downwards from 127; 0 means that every number is taken.
int free_window_number() {
    for (int n = 127; n >= 1; --n)
        if (!window_exists(n)) return n;
    return 0;
}

// A framed window over most of the screen for the key help; removed again
// however the help ends.
class HelpWindow {
public:
    HelpWindow(int attr, int frame_attr) : attr_(attr), frame_attr_(frame_attr) {}
    ~HelpWindow() { close(); }
    // May be called again to put a new window in place of the old one, which is removed first so
    // that its number is free again. The handle changes with each call, so a view made for the
    // earlier window must be replaced.
    bool open(const std::string& title) {
        close();
        number_ = free_window_number();
        if (number_ == 0) return false;
        if (trap([&] {
                make_window(number_, attr_, frame_attr_, title, 1, 2, 23, 76, true, kCentredTitle,
                            kSingleFrame);
            }))
            return false;
        handle_ = current_window_handle();
        return true;
    }
    WindowHandle handle() const { return handle_; }

private:
    void close() {
        if (number_ != 0 && window_alive(handle_)) remove_window(number_);
        number_ = 0;
    }
    int attr_, frame_attr_;
    int number_ = 0;
    WindowHandle handle_ = kScreenHandle;
};

}  // namespace

// Runs its own key loop and returns on Esc or when a window cannot be opened. The colours come
// from the window `over`; its frame colour is used if it has a frame.
void show_edit_help(const std::string& help_file, WindowHandle over) {
    int attr = 0x07, frame_attr = 0x07;
    in_window(over, [&] {
        WindowInfo wi = window_info();
        attr = wi.screen_attr;
        if (wi.framed) frame_attr = wi.frame_attr;
    });
    // A frame attribute with a zero low byte is replaced by the text attribute.
    if ((frame_attr & 0xFF) == 0) frame_attr = attr;
    HelpWindow window(attr, frame_attr);
    if (!window.open(help_file.empty() ? " Keys  (Esc: back) " : " Keys  (F1: " + help_file + "  Esc: back) "))
        return;
    EditOptions view_options;
    // Read-only, so the keys passed on below just move through the text.
    view_options.editable = false;
    // Declared after `window`, so the view is destroyed before the window is removed.
    auto view = std::make_unique<EditObject>(key_list_text(), view_options, window.handle());
    view->draw();
    bool showing_file = false;
    for (;;) {
        int code = read_key();
        if (code == key::Esc) return;
        if (code == key::F1 || code == key::ShiftF1) {
            // The help file is the last level: F1 inside it does nothing.
            if (showing_file) continue;
            std::string text = help_file.empty() ? std::string() : help_file_text(help_file);
            if (text.empty()) {
                // The key list stays on screen with the message in it, and the loop goes on.
                view->set_message(help_file.empty() ? " There is no help file here."
                                                    : " Help file " + help_file + " is not available.");
                view->draw();
                continue;
            }
            // This removes the key list's window. The old view must not be drawn from here until
            // the new one replaces it.
            if (!window.open(" " + help_file + "  (Esc: back) ")) return;
            EditOptions file_options = view_options;
            file_options.text_mode = true;
            view = std::make_unique<EditObject>(text, file_options, window.handle());
            view->draw();
            showing_file = true;
            continue;
        }
        view->key(code);
    }
}

EditId open_edit(std::string_view text, const EditOptions& options) {
    Registry& r = registry();
    EditId id = r.last;
    // Counts on from the last id, from 0x7FFF back to 1, and skips ids in use: with last 5 and 6
    // still open, the new id is 7. 0 is never given out.
    do id = id >= kMaxEditId ? 1 : id + 1;
    while (r.objects.count(id));
    r.last = id;
    // Built and drawn before it enters the table, so an error raised on the way leaves no
    // half-made object registered.
    auto object = std::make_unique<EditObject>(text, options, current_window_handle());
    object->draw();
    r.objects[id] = std::move(object);
    return id;
}

bool reinstall_edit(EditId id) {
    EditObject* o = find(id);
    if (!o) return false;
    o->draw();
    return true;
}

bool send_edit_key(EditId id, int code) {
    EditObject* o = find(id);
    if (!o) return false;
    o->key(code);
    return true;
}

std::optional<std::string> edit_text(EditId id) {
    EditObject* o = find(id);
    if (!o) return std::nullopt;
    return o->text();
}

std::optional<EditStatus> edit_status(EditId id) {
    EditObject* o = find(id);
    if (!o) return std::nullopt;
    return o->status();
}

bool close_edit(EditId id) { return registry().objects.erase(id) > 0; }

// Destroys the objects and resets `last` too, so ids start from 1 again and an old id may come to
// name a new object.
void close_all_edits() { registry() = Registry{}; }

}  // namespace rt
