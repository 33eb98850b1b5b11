// The money lines of the invoice: the order subtotal, the charges of the
// catalog's Tax script for the customer's state, those of the highlighted
// Shipping method for that state, and the total.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ordering/invoice.h"
#include "ordering/invoice_store.h"
#include "runtime/terms.h"

namespace ord {

// The customer's state as the scripts name it: the first token of the
// state field, upper-cased; nothing when the field holds no token.
std::optional<std::string> state_code(std::string_view state_field);

// The charges of the first description whose states hold the state or are
// empty; nothing when there is none.
const std::vector<rt::Charge>* state_charges(const std::string& state, const std::vector<rt::Description>& descriptions);

// One charge of a group under a label, appended to the store; false when it
// cannot be computed. `statements` is the script being applied: a percent
// of a name that no earlier charge of the group carries takes the first
// charge that the statement of that name gives for the state.
bool apply_charge(InvoiceStore& store, const std::string& group, const std::string& label, const rt::Charge& charge,
                  const std::string& state, const rt::StatementList& statements);

// The charge step: removes the old charges, adds the subtotal, the Tax and
// the Shipping charges, then the "charge" text. Gives false when the
// Shipping charges cannot be had (no "charge" text is stored then).
bool compute_charges(InvoiceStore& store, const InvoiceSources& sources);

// The charge section text from the store's charges; it ends with the Total
// line, no newline.
std::string compose_charge_text(const InvoiceStore& store);

}  // namespace ord
