// The product text checker: turns a Product Entry text into product
// records, or rejects it with a numbered error and a byte position.
//
// Every ">" token begins an item. The item line runs up to the item's first
// "$" token, the price is the number token right after it, and everything
// behind the price up to the next ">" is the longer description.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "catalog_store/text_errors.h"
#include "runtime/terms.h"

namespace cs {

// The item line must be shorter than n bytes (the kit sets 40). Until a
// limit is set, every item fails with 3003.
void set_maximum_line_item_length(int n);

// The largest price: 9999 of each of 32,767 items in each of up to a
// million categories stay below 3.3e214, far below the largest real, which
// leaves tax and shipping percentages a factor of 10^90 before a charge on
// the subtotal could be infinite.
inline constexpr double kLargestPrice = 1e200;

// The product records r[fs(line), fr(price), fs(desc)], in text order. A
// price above kLargestPrice is an error in the price (3004).
// A rejected text adds one error (3001-3004) for next_product_error.
std::optional<std::vector<rt::TaggedRecord>> check_product_text(std::string_view text);

using ProductError = TextError;

// Takes the oldest error left by rejected checks.
std::optional<ProductError> next_product_error();

}  // namespace cs
