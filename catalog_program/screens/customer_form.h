// The customer data form: nine framed one-line fields (name, company, mail
// stop, address, city, state, zip, phone, fax) opened together over the
// right half of the screen. The component keeps the customer data: filled
// at start-up from the settings, edited here, read by the invoice and saved
// at Quit. The form closes on Esc only with an accepted state code.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/symbol.h"

namespace cp {

// The field symbols, in form order; each is also its window's name.
inline const tk::Symbol kCustName = "s_cust_name";
inline const tk::Symbol kCustCompany = "s_cust_company";
inline const tk::Symbol kCustMailstop = "s_cust_mailstop";
inline const tk::Symbol kCustAddress = "s_cust_address";
inline const tk::Symbol kCustCity = "s_cust_city";
inline const tk::Symbol kCustState = "s_cust_state";
inline const tk::Symbol kCustZip = "s_cust_zip";
inline const tk::Symbol kCustPhone = "s_cust_phone";
inline const tk::Symbol kCustFax = "s_cust_fax";

const std::vector<tk::Symbol>& customer_fields();
bool is_customer_field(const tk::Symbol& field);

// Defines the nine field windows with the form's top-left corner at
// (col, row); nothing is opened.
bool define_customer_form(int col, int row, const tk::Symbol& colour_set);
// The start-up's definition: at (45, 6) in the colour set Window.
bool define_customer_form();

// Replaces the field's text (the start-up's start_cust_data entries).
void set_customer_field(const tk::Symbol& field, std::string text);

// Opens the form with the cursor in the Name field; the form then lives on
// the keys routed to it (object kind s_customer).
bool run_customer_form();

// The key handler of s_customer: Enter moves to the next field, Esc closes
// the form when the state is accepted (else error 3035), function keys do
// nothing, the rest edits the active field.
bool customer_form_key(int code);

// Makes the state field the active one (OK on error 3035).
bool return_to_state_field();

bool customer_form_open();
// The field that takes the typed keys while the form is open.
std::optional<tk::Symbol> active_customer_field();

// The stored text of a field; fails when it has none.
std::optional<std::string> customer_field(const tk::Symbol& field);

// The n-th stored entry (from 0) in store order; fails past the last one.
// Quit saves them as start_cust_data entries.
std::optional<std::pair<tk::Symbol, std::string>> customer_field_pair(std::size_t n);

// Whether the state text is accepted: its first token, upper-cased, is one
// of the 65 US state and Canadian province codes.
bool accepted_state(std::string_view text);

// Forgets the customer data and the form's definition (tests, start).
void reset_customer_form();

}  // namespace cp
