// The title panel below the menu bar: the window "Title" with the catalog's
// title, the side panel "copyright" with today's date, the catalog's date,
// the order subtotal and the credit lines, and the help line "instruction"
// that shows one instruction for the menu item or screen in front.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/date.h"
#include "toolkit/symbol.h"

namespace cp {

inline const tk::Symbol kTitleWindow = "Title";
inline const tk::Symbol kSidePanel = "copyright";
inline const tk::Symbol kInstructionWindow = "instruction";

// Side panel rows of the changing texts.
constexpr int kTodayRow = 2;
constexpr int kCatalogDateRow = 5;
constexpr int kSubtotalRow = 8;

// The help-line contexts of the program's own screens. They are kept apart
// from the menu contexts (item texts), so that no box entry, whatever its
// text, is taken for a screen.
enum class ScreenContext { product, customer, detail };

// Defines and opens the three windows and writes the side panel's fixed
// texts; the help line is the current window afterwards.
bool open_title_windows();

// The catalog's "Title" section from the top-left of the title window.
bool show_title(std::string_view text);

bool show_today(const rt::Date& date);
bool show_catalog_date(const rt::Date& date);

// The order subtotal as money text, centred on its row; a text too long for
// the panel is cut to the panel's width.
bool show_subtotal(double amount);

// Redraws the three frames in the current colours of the colour set Window.
bool refresh_title_panel();

// The instruction of a menu context (an item text), or of a screen; a
// context without one leaves the help line as it was. Fails only when the
// help line is not open.
bool show_instruction(const tk::Symbol& context);
bool show_instruction(ScreenContext context);
// The instruction of the newest screen element, for a screen that closed
// over it: the item screen's, or the menu's highlighted item's.
bool show_instruction_beneath();

// The instruction texts, unwrapped; nothing for a context without one.
std::optional<std::string> instruction_text(const tk::Symbol& context);
std::string instruction_text(ScreenContext context);

// The help line's wrap: 78 columns, the text's own line breaks kept.
std::string wrap_instruction(std::string_view text);

// "%2d %4s %4d" of day, month name and year; fails for a month outside 1..12.
std::optional<std::string> date_text(int year, int month, int day);
std::optional<std::string> date_text(const rt::Date& date);
std::optional<std::string> month_name(int month);

}  // namespace cp
