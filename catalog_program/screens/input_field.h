// The input field: a one-line entry of digits of a fixed width inside the
// current window, used for the quantity of an item. Digits overwrite inside
// the text and append at its end; the field never grows beyond its width.
// One field is active at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cp {

// Starts a field at interior (row, col) of the current window holding the
// text (at most width digits) with the cursor behind it, and draws it.
void edit_field(std::string_view text, int row, int col, int width);

// Applies one key code; fails only when no field is active.
bool field_key(int key);

// Ends the field: gives its first word (digits, "" when blank) and redraws
// it right-aligned in the field. Fails when no field is active.
std::optional<std::string> field_text();

bool field_active();

// The active field's buffer (width characters), cursor and text length.
struct FieldState {
    std::string buffer;
    int cursor = 0;
    int length = 0;
};
std::optional<FieldState> field_state();

void reset_input_field();

}  // namespace cp
