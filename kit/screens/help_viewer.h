// The help viewer: the text of one topic of the help database, read only,
// in the framed window "help" until Esc. While it is open it is the
// on-screen object s_help.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/symbol.h"

namespace kit {

inline const tk::Symbol kHelpWindow = "help";

bool define_help_window(int col, int row, int width, int height, std::string_view border_chars,
                        const tk::Symbol& colour_set, std::string_view topic);
// The start-up's definition: 80 by 20 at column 0, row 3.
bool define_help_window();

// Shows the topic; fails, showing nothing, when it has no text.
bool show_help_topic(const std::string& topic);

// The key handler of s_help.
bool help_viewer_key(int code);

void reset_help_viewer();

}  // namespace kit
