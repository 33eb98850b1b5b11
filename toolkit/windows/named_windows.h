// Windows addressed by name over the run time's numbered text windows.
//
// A name keeps one window number for the whole run. Colour sets hold a
// screen and a frame attribute (frame 0: frameless windows). Operations that
// work inside a window by name (refresh, clear, write) work on it where it
// stands: it is not brought forward, and the current window and the order in
// which windows were current stay as they were. Failures are ordinary
// results; errors of the window layer pass through.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/symbol.h"

namespace tk {

// The programs' colour sets.
inline const Symbol kWindowColours = "Window";
inline const Symbol kBannerColours = "banner_window";
inline const Symbol kMenuColours = "Menu";

struct WindowColors {
    int screen = 0;
    int frame = 0;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

struct WindowOffset {
    int dcol = 0;
    int drow = 0;
};

void set_window_colors(const Symbol& colour_set, int screen_attr, int frame_attr);
std::optional<WindowColors> get_window_colors(const Symbol& colour_set);

// Records the definition; a name defined again keeps its number. Raises
// 1205 when no window number is left.
void define_window(const Symbol& name, int width, int height, std::string_view border_chars,
                   std::string_view title, int title_pos, const Symbol& colour_set);
bool set_window_size(const Symbol& name, int width, int height);
std::optional<WindowSize> window_size(const Symbol& name);
std::optional<int> window_number(const Symbol& name);

bool open_window(const Symbol& name, int col, int row);
bool close_window(const Symbol& name);
bool activate_window(const Symbol& name);
std::optional<Symbol> current_window_name();
bool refresh_window(const Symbol& name);
bool clear_window(const Symbol& name);
bool write_in_window(const Symbol& name, int col, int row, std::string_view text);
bool set_field_attribute_in_window(const Symbol& name, int row, int col, int length, int attr);
bool remove_window_frame(const Symbol& name);
// Runs f with the open window of the name as the one drawn into, where it
// stands. Fails, and f is not run, when the name is not defined or not open.
bool draw_in_window(const Symbol& name, const std::function<void()>& f);
std::optional<WindowOffset> window_offset(const Symbol& name, int col, int row);
// Where the window was opened (the oldest position entry): column, row.
std::optional<std::pair<int, int>> window_position(const Symbol& name);

// Numbers the colour chooser makes itself; never handed out to a name.
constexpr int kChooserWindow = 91;
constexpr int kChooserSampleWindow = 92;

// Forgets every definition, position and colour set.
void reset_named_windows();

}  // namespace tk
