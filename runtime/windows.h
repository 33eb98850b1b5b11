// The run time's numbered text windows (1..127) on the virtual screen.
//
// Every operation acts on the current window. When no window exists the
// whole screen is current, under the number kWholeScreen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/screen.h"

namespace rt {

constexpr int kWholeScreen = 255;
constexpr int kMaxWindows = 48;

// Frame characters: top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical.
inline constexpr std::string_view kSingleFrame = "\xDA\xBF\xC0\xD9\xC4\xB3";

// Title position that centres the title in the top line.
constexpr int kCentredTitle = 255;

// Makes a window on top of the others; it becomes current. Frame attribute
// 0 makes it frameless. Errors: 1201 does not fit, 1203 bad number,
// 1205 too many windows.
void make_window(int number, int screen_attr, int frame_attr, std::string_view title, int row, int col,
                 int height, int width, bool clear, int title_pos, std::string_view frame_chars);

// Removes the current window of that number, or else the newest one; what
// lay beneath shows again. Error 1209 for a number outside 1..127.
void remove_window(int number, bool redraw = true);

// Makes the window current and puts it on top. Error 1203 when none has
// that number.
void select_window(int number);

int current_window();
bool window_exists(int number);

// A window's identity: unlike its number, it is never given to another
// window. The whole screen is kScreenHandle.
using WindowHandle = unsigned long;
constexpr WindowHandle kScreenHandle = 0;
WindowHandle current_window_handle();
bool window_alive(WindowHandle window);
// The window a number addresses: the current window of that number, or else
// the newest one.
std::optional<WindowHandle> window_handle(int number);
// Runs f with the window current for the operations here, then makes the
// previous window current again; stacking order and the order of last use
// stay as they were. False, and f is not run, when the window is gone.
bool in_window(WindowHandle window, const std::function<void()>& f);

// Blanks the inside of the current window; cursor to (0, 0).
void clear_window();

// Cursor inside the current window. Error 1202 outside it.
void set_cursor(int row, int col);

// Writes text at the cursor. A newline starts the next inner row, a tab
// moves to the next multiple of 8; a full row continues on the next one and
// the window scrolls when text goes on below its last row.
void write_text(std::string_view text);

// Writes exactly length cells from (row, col): the text padded with blanks
// or cut, control characters shown as blanks, attributes kept.
// Error 1202 when the field is not inside the window.
void write_field(int row, int col, int length, std::string_view text);

// Gives length cells from (row, col) the attribute. Error 1202 outside.
void set_field_attribute(int row, int col, int length, int attr);

// Scrolls the inside: positive moves rows up, negative down; the rows
// uncovered are blank.
void scroll_window(int lines);

// Moves and resizes the current window (outer rectangle). Error 1206 when
// it does not fit the screen or is too small for its frame.
void move_window(int row, int col, int height, int width);

// The whole inside takes the attribute; characters are kept.
void set_window_attribute(int attr);

// Redraws the frame in the attribute; 0 removes the frame, a frameless
// window gets one.
void set_frame_attribute(int attr);

// The frame becomes part of the inside. Error 1212 when there is none.
void remove_frame();

void remove_all_windows();

struct WindowInfo {
    int number = kWholeScreen;
    int row = 0, col = 0, height = kScreenRows, width = kScreenCols;  // outer
    int screen_attr = 0x07;
    int frame_attr = 0;
    bool framed = false;
    int inner_rows = kScreenRows, inner_cols = kScreenCols;
    int cursor_row = 0, cursor_col = 0;
};
WindowInfo window_info();

// Lets the user try attributes on the current window (which = 0: its
// screen attribute, 1: its frame attribute) in a colour-selection window;
// Enter keeps the last one tried, Esc goes back. Gives the final attribute.
int change_attribute_interactively(int which);

// What a cell of the screen shows now.
Cell screen_cell(int row, int col);
// The CP437 bytes of a screen row.
std::string screen_row(int row);
// The composed screen.
ScreenImage screen_image();

// Resets the layer: no windows, a blank screen. Used at start and by tests.
void reset_windows();

}  // namespace rt
