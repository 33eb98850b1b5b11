// The card or check number window: a one-line editor over the menu where the
// customer types the number of the card or check and its expiry date, after
// choosing a payment method. The number is kept in memory for the rest of
// the run only: it is never written to a file, logged or put in an error
// text; the invoice prints it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/symbol.h"

namespace cp {

inline const tk::Symbol kCardWindow = "card_number";

// Defines the window (3 rows high, the title "Card or check number" with
// "Expires" further right) and records where it opens.
bool define_number_window(int col, int row, int width, std::string_view border_chars,
                          const tk::Symbol& colour_set);
// The start-up's definition: 36 wide at (16, 10), single frame, Window.
bool define_number_window();

// Opens the window on the number kept so far, the cursor at its start
// (object kind s_card).
bool edit_number();

// The key handler of s_card: Enter and Esc keep the number, close the
// window and hand two Esc codes to the menu; every other code edits.
bool number_key(int code);

// The kept number; fails when the window was never closed in this run.
std::optional<std::string> number_text();

bool number_window_open();

// Forgets the number and the definition (tests, start).
void reset_card_window();

}  // namespace cp
