// What the section editor does on Esc and on the accept code F10:
// sections are stored on Esc (Categories refills the category lists),
// Product Entry stores its items, the revise editor replaces its product,
// Tax and Shipping compile on F10.
#pragma once

#include "toolkit/symbol.h"

namespace kit {

// Errors of the screens beyond the store's.
constexpr int kErrOneItemToRevise = 3050;     // a revise text holding two items
constexpr int kErrCategoryTwice = 3051;       // a category listed twice

// The Esc action: true when the editor may close.
bool section_escape(const tk::Symbol& section);
// The accept action: fails for the sections that have none.
bool section_accept(const tk::Symbol& section);
bool has_accept_action(const tk::Symbol& section);

// Checks the Product Entry text and stores all its items, or none.
bool store_product_entry();
bool compile_tax_section();
bool compile_shipping_section();

}  // namespace kit
