// Event routing: which handler takes a key code, by the kind of the newest
// on-screen object. The help keys are caught for the menu (F1, Shift-F1)
// and the section editor (Shift-F1) before their handlers see them.
#pragma once

#include "kit/objects.h"

namespace kit {

// True when the chosen handler used the code.
bool route_event(ObjectKind object, int code);

}  // namespace kit
