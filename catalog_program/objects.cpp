/*
 * Decides which open screen element gets the next keystrokes. Elements are kept on a stack and
 * lists of key codes in a queue, both in one shared state. event_pass takes a waiting list or else
 * reads a key, looks up the newest object and sends the codes through route_event to the handler
 * of its kind.
 */
#include "catalog_program/objects.h"

#include <deque>
#include <utility>

#include "catalog_program/ordering_link.h"
#include "catalog_program/screens/card_window.h"
#include "catalog_program/screens/customer_form.h"
#include "catalog_program/screens/text_display.h"
#include "runtime/system.h"
#include "toolkit/dialogs/error_dialog.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/program_state.h"

namespace cp {
namespace {

struct State {
    tk::ObjectStack<ObjectKind> stack;
    std::deque<std::vector<int>> queue;
};

State& state() {
    static State s;
    return s;
}

// A new kind needs a row here, a higher count and a case in route_event.
constexpr tk::KindNames<ObjectKind, 6> kNames{{{
    {ObjectKind::pulldn, "s_pulldn"},
    {ObjectKind::display, "s_display"},
    {ObjectKind::product, "s_product"},
    {ObjectKind::error, "s_error"},
    {ObjectKind::card, "s_card"},
    {ObjectKind::customer, "s_customer"},
}}};

}  // namespace

tk::Symbol object_symbol(ObjectKind kind) { return kNames.symbol(kind); }

std::optional<ObjectKind> object_kind(const tk::Symbol& symbol) { return kNames.kind(symbol); }

void push_object(ObjectKind kind) { state().stack.push(kind); }

bool remove_object(ObjectKind kind) { return state().stack.remove(kind); }

std::optional<ObjectKind> top_object() { return state().stack.top(); }

std::vector<ObjectKind> objects_on_screen() { return state().stack.newest_first(); }

// An empty list counts as waiting too, and uses up one event_pass.
void queue_keys(std::vector<int> codes) { state().queue.push_back(std::move(codes)); }

bool keys_queued() { return !state().queue.empty(); }

std::optional<std::vector<int>> take_queued_keys() {
    auto& q = state().queue;
    if (q.empty()) return std::nullopt;
    // Moved out first, since pop_front destroys the element.
    std::vector<int> codes = std::move(q.front());
    q.pop_front();
    return codes;
}

bool route_event(ObjectKind object, int code) {
    switch (object) {
        case ObjectKind::pulldn:
            return tk::pulldown_key(code);
        case ObjectKind::display:
            return display_key(code);
        case ObjectKind::product:
            return link_item_list_key(code);
        case ObjectKind::error:
            return tk::error_dialog_key(code);
        case ObjectKind::card:
            return number_key(code);
        case ObjectKind::customer:
            return customer_form_key(code);
    }
    return false;
}

// An empty list gives true.
bool route_codes(ObjectKind object, const std::vector<int>& codes) {
    for (int code : codes)
        if (!route_event(object, code)) return false;
    return true;
}

void event_pass() {
    // The object is taken before the codes: a whole queued list goes to the
    // object that was newest when it was taken.
    if (keys_queued()) {
        auto object = top_object();
        // Taken even when no object is there: left in the queue, the list would keep event_pass
        // from ever reading a key.
        auto codes = take_queued_keys();
        if (object && codes) route_codes(*object, *codes);
        // One list per pass: whatever a handler queued meanwhile waits for the next.
        return;
    }
    const int code = rt::read_key();
    if (auto object = top_object()) route_event(*object, code);
}

// Codes that event_pass has already taken are not in the queue any more and still run to their
// end.
void reset_objects() { state() = State{}; }

}  // namespace cp
