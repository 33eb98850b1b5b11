// The catalog program's on-screen object stack and keystroke queue: one
// object per open screen element that takes keys, newest first, and lists of
// key codes to be handled as if typed, first in, first out.
#pragma once

#include <optional>
#include <vector>

#include "toolkit/symbol.h"

namespace cp {

// The kinds, as the toolkit names them: "s_pulldn", "s_display", ...
enum class ObjectKind { pulldn, display, product, error, card, customer };

tk::Symbol object_symbol(ObjectKind kind);
std::optional<ObjectKind> object_kind(const tk::Symbol& symbol);

// Adds the object in front; a second object of a kind stacks.
void push_object(ObjectKind kind);
// Removes the newest object of the kind (not necessarily the top one);
// fails when there is none.
bool remove_object(ObjectKind kind);
// The newest object; nothing when the stack is empty.
std::optional<ObjectKind> top_object();
// The stack, newest first.
std::vector<ObjectKind> objects_on_screen();

// Adds one list of codes at the end of the keystroke queue.
void queue_keys(std::vector<int> codes);
// Whether a queued list waits.
bool keys_queued();
// Takes the oldest queued list; nothing when none waits.
std::optional<std::vector<int>> take_queued_keys();

// Hands the code to the key handler of the object's kind; true when the
// handler used it.
bool route_event(ObjectKind object, int code);
// Hands each code in order to the object's handler; stops (false) at the
// first code the handler does not use.
bool route_codes(ObjectKind object, const std::vector<int>& codes);

// One pass of the event loop: a queued list first, else one key (the read
// blocks until a key arrives), handed to the object newest at that moment.
void event_pass();

// Empties the stack and the queue.
void reset_objects();

}  // namespace cp
