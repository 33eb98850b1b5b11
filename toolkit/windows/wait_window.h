// The please-wait window: the named window "wait" with the blinking text
// "Please wait", opened at a position looked up by a key while a long
// operation runs. Only one is ever on the screen: opening it while it is
// open moves it.
#pragma once

#include "toolkit/symbol.h"

namespace tk {

inline const Symbol kWaitWindow = "wait";

// Records where the window opens for the key; the first call also defines
// the window. A key defined again keeps its first position.
bool define_wait_position(const Symbol& key, int col, int row);

// Fails, showing nothing, for a key without a position. The kit leaves the
// wait window current; the catalog program makes the window that was
// current before current again (and fails when that had no name).
bool open_wait_window(const Symbol& key);

// The kit's close always succeeds; the catalog program's fails when the
// window is not open.
bool close_wait_window();

bool wait_window_open();

void reset_wait_window();

}  // namespace tk
