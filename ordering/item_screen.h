// The item selection screen: the items of one category in the record list
// window "product", a quantity field on the highlighted row, and the totals
// line "total" under it with the category subtotal. Leaving a row stores its
// quantity in the order file at once.
//
// The screen also keeps one subtotal per category for the whole run (in
// memory only); their sum is the order subtotal of the title panel and the
// invoice.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/symbol.h"

namespace ord {

// The on-screen object kind of the open item screen.
inline const tk::Symbol kProductObject = "s_product";
inline const tk::Symbol kProductWindow = "product";
inline const tk::Symbol kTotalWindow = "total";

// Defines "product" at (col, row), 80 wide and `height` high, and "total";
// opens neither. The start-up calls it with 0, 0, 18.
bool open_item_windows(int col, int row, int height);

// Opens the screen on a category chosen in the Select box. Fails with
// nothing opened (error 1 reported) when the category has no items.
bool run_item_list(const std::string& category);

// The key handler of `s_product`.
bool item_list_key(int code);

// Stores the quantity typed on the row of `item` (top: the item on the first
// row); the category subtotal becomes the sum of what the order file then
// holds for the category, summed as the start-up sums it. False when it
// could not be stored: the file, the amount cell and the subtotal stay as
// they were, and the field holds the typed text again.
bool commit_item_quantity(const std::string& category, int top, int item);

// --- Category subtotals ---

struct ProdSubtotal {
    std::string category;
    double amount = 0.0;
};

// Removes every entry of the category, then adds (category, amount) at the
// end. Always succeeds.
void set_category_subtotal(const std::string& category, double amount);
// The exact sum of all entries, rounded once (cp::ExactSum), so that it does
// not depend on the order of the entries; 0.0 with none.
double order_subtotal();
// The amount of the category's first entry.
std::optional<double> category_subtotal(const std::string& category);
const std::vector<ProdSubtotal>& prod_subtotals();

// --- The list state while the screen is open ---

struct ListState {
    std::string category;
    int last = 0;     // highest item number
    int top = 0;      // item shown on the first row
    int current = 0;  // highlighted item
};
std::optional<ListState> list_state();

// Forgets the subtotals and the list state (a new run, and tests).
void reset_item_screen();

}  // namespace ord
