// The help index: every topic of the help database in a scrolling list,
// with a small instruction window beside it. Enter shows the highlighted
// topic in the help viewer over it, Esc closes it. While it is open it is
// the on-screen object s_index.
#pragma once

#include "toolkit/symbol.h"

namespace kit {

inline const tk::Symbol kIndexList = "index";
inline const tk::Symbol kIndexInstruction = "index_instruction";

// Defines the windows and loads the topics; fails when the help database
// has none.
bool define_index();
bool open_index();
// The key handler of s_index.
bool index_key(int code);

}  // namespace kit
