// A stored product shown as Product Entry text, for the revise editor:
// ">" and the line, a tab, "$" and the price, then the description as it
// is stored. Checking the text gives the same record back.
#pragma once

#include <string>
#include <string_view>

#include "runtime/terms.h"

namespace kit {

// The price as it stands after "$": two decimals when they read back to
// the same value, else the shortest decimal text that does. Before a
// description that would run on as the number's exponent, the price is
// written with an exponent of its own.
std::string price_text(double price, std::string_view following = {});

// The record's fields in their stored order: a text field as it stands,
// the price as a tab, "$" and price_text.
std::string revise_text(const rt::TaggedRecord& record);

}  // namespace kit
