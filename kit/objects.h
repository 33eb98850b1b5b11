// The kit's on-screen object stack: one entry per open screen element that
// takes keys, newest first. An object is its kind and nothing else.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/symbol.h"

namespace kit {

enum class ObjectKind { pulldn, editor, help, product, error, edline, index };

// "s_pulldn", "s_editor", ... as the toolkit names the kinds.
tk::Symbol object_symbol(ObjectKind kind);
std::optional<ObjectKind> object_kind(const tk::Symbol& symbol);

// Adds the object in front; a second object of a kind stacks.
void push_object(ObjectKind kind);
// Removes the newest object of the kind; fails when there is none.
bool remove_object(ObjectKind kind);
// The newest object; nothing when the stack is empty.
std::optional<ObjectKind> top_object();
// The stack, newest first.
std::vector<ObjectKind> objects_on_screen();

void reset_objects();

}  // namespace kit
