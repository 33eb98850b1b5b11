// The catalog program's menu actions: the chosen action items, the entries
// chosen in the list boxes, and the orderly exit.
#pragma once

#include <string>

#include "toolkit/symbol.h"

namespace cp {

// Fails for an item text it does not handle ("Modem" among them).
bool menu_action(const tk::Symbol& item);
// The entry chosen in the list box hung under `item` ("Select", "Shipping",
// "Payment"); fails for any other item.
bool list_box_action(const tk::Symbol& item, const std::string& entry);
// One colour command: `Window` or `Menu` with a part ("Screen", "Frame",
// "Highlight", "Menu bar").
bool change_color(const tk::Symbol& colour_set, const std::string& part);
// Saves the settings, closes the files, restores the terminal and directory
// and ends the program with exit code 0; every step runs even when an
// earlier one failed. Does not return.
[[noreturn]] void quit_program();

// Where "File" writes the invoice.
inline const std::string kInvoiceFile = "INVOICE.TXT";

}  // namespace cp
