// The texts of the item list's cells, the order record of a typed quantity
// and the details text that F1 shows. Pure functions over records.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/terms.h"
#include "toolkit/text/tokens.h"

namespace ord {

// The money text of an amount formatted "%<width>.2f", right-aligned in
// width characters: money_cell(1234.5, 15) is "      $1,234.50".
std::string money_cell(double amount, int width);
// The money text alone, no blanks: "$1,234.50". An amount that shows as
// zero is "$0.00"; one that is no finite real, tk::kNoAmount.
using tk::money_text;
// Blanks in front up to the width; a longer text stays whole.
std::string right_aligned(std::string text, std::size_t width);
// left padded to left_width, gap blanks, right right-aligned in
// right_width: what "%-<left_width>s" gap "%<right_width>s" writes. A right
// text too long for its width keeps its last column where it is and takes
// the blanks before it, then the blanks at the end of left, one blank
// always between them: the columns of amounts stay aligned. Left's text
// within left_width is never cut: a right text too long for the rest moves
// to the right.
std::string aligned_columns(std::string_view left, std::size_t left_width, std::size_t gap, std::string_view right,
                            std::size_t right_width);

// The cell text of one field value: qty "%4d", line unchanged, price and
// ext as money cells of 10 and 15; anything else the empty text.
std::string item_field_text(const rt::Field& value);
// The cell texts of a field list, `desc` values left out.
std::vector<std::string> item_row_cells(const std::vector<rt::Field>& fields);
// The row texts of an item from its product fields and its order record
// (nothing, or a record of another shape: quantity and ext cells empty).
std::vector<std::string> item_row_texts(const std::vector<rt::Field>& product_fields,
                                        const std::optional<rt::TaggedRecord>& order);

// "" for 0, else the decimal digits.
std::string quantity_text(int quantity);
// 0 for "", else the integer the text spells (blanks around it and a
// leading minus allowed); nothing for any other text.
std::optional<int> quantity_of_text(std::string_view text);
// 15 blanks for exactly 0.0, else the money cell of 15.
std::string extended_text(double extended);

// The F1 text: line, two tabs, the price's money text, a rule of 65 bytes
// CD, the description. Nothing unless the record is exactly line, price,
// desc.
std::optional<std::string> item_detail_text(const rt::TaggedRecord& product);

}  // namespace ord
