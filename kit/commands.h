// The kit's command handler: what a chosen action item of the menu does.
#pragma once

#include "toolkit/symbol.h"

namespace kit {

// Runs the command of the item text (compared exactly, "cLose" with its
// capital). Fails for any other text and when the command fails.
bool menu_command(const tk::Symbol& item);

// Succeeds when a catalog is open; otherwise reports 3030 and fails.
bool require_open_catalog();

}  // namespace kit
