/*
 * Runs a one-line editor in a window of its own and keeps the typed text in a function-local
 * store. The window has to be defined first, since the definition records the position that
 * opening needs; the editor's id then serves as the open flag that the key handler tests. The text
 * moves from the store into the editor on opening and back on closing, so number_text gives
 * nothing in between.
 */
#include "catalog_program/screens/card_window.h"

#include <utility>

#include "catalog_program/objects.h"
#include "runtime/editor.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace cp {
namespace {

constexpr int kHeight = 3;
constexpr int kTitlePos = 1;
// Two headings over the one row: the number, then the expiry date.
const std::string kTitle = "Card or check number\xC4\xC4\xC4" "Expires";

struct Store {
    // card_permanent_data
    std::optional<std::pair<int, int>> position;
    // card_id
    std::optional<rt::EditId> id;
    // card_text: in memory only, for this run.
    std::optional<std::string> text;
};

Store& store() {
    static Store s;
    return s;
}

}  // namespace

bool define_number_window(int col, int row, int width, std::string_view border_chars,
                          const tk::Symbol& colour_set) {
    tk::define_window(kCardWindow, width, kHeight, border_chars, kTitle, kTitlePos, colour_set);
    // The first position holds until reset_card_window: a later definition changes the window
    // itself but not where it opens.
    if (!store().position) store().position = std::pair{col, row};
    return true;
}

bool define_number_window() { return define_number_window(16, 10, 36, rt::kSingleFrame, tk::kWindowColours); }

bool edit_number() {
    if (store().id || !store().position) return false;
    push_object(ObjectKind::card);
    if (!tk::open_window(kCardWindow, store().position->first, store().position->second)) {
        remove_object(ObjectKind::card);
        return false;
    }
    rt::show_cursor(true);
    std::string text = std::exchange(store().text, std::nullopt).value_or("");
    rt::EditOptions o;
    o.start = 0;
    store().id = rt::open_edit(text, o);
    return true;
}

bool number_key(int code) {
    if (!store().id) return false;
    if (code != rt::key::Esc && code != rt::key::Enter) {
        rt::send_edit_key(*store().id, code);
        return true;
    }
    remove_object(ObjectKind::card);
    rt::show_cursor(false);
    // The id leaves the store before the menu gets its Esc codes, so number_window_open already
    // gives false while the menu handles them.
    rt::EditId id = *std::exchange(store().id, std::nullopt);
    store().text = rt::edit_text(id).value_or("");
    rt::close_edit(id);
    tk::close_window(kCardWindow);
    // The menu steps back from the Payment box as for two Esc keys.
    tk::pulldown_key(rt::key::Esc);
    tk::pulldown_key(rt::key::Esc);
    return true;
}

std::optional<std::string> number_text() { return store().text; }

bool number_window_open() { return store().id.has_value(); }

void reset_card_window() {
    if (store().id) rt::close_edit(*store().id);
    store() = Store{};
}

}  // namespace cp
