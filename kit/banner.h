// The title banner: the window beneath everything under the menu bar, with
// the product's title, the open catalog's name after "Active File :" and
// the key hints on its last row.
#pragma once

#include <string_view>

#include "toolkit/symbol.h"

namespace kit {

inline const tk::Symbol kBannerWindow = "banner_window";

// Modes of the key hints.
inline const tk::Symbol kHintsClear = "clear";
inline const tk::Symbol kHintsReviseOrganize = "revise_organize";
inline const tk::Symbol kHintsProductEntry = "product_entry";
inline const tk::Symbol kHintsTax = "Tax";
inline const tk::Symbol kHintsShipping = "Shipping";

// Defines and opens the banner at row 3 and draws it.
bool show_title_banner();
// Draws the banner again in the present colours (after a colour change),
// with the open catalog's name and a blank hint field.
bool redraw_title_banner();
// Blanks the hint field and writes the hints of the mode.
bool show_command_line(const tk::Symbol& mode);
// Writes the name after "Active File :"; eight blanks clear it.
bool show_active_file(std::string_view name);

}  // namespace kit
