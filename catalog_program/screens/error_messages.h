// The catalog program's error message table, which the error report dialog
// asks for the text of a number.
#pragma once

#include <string>

namespace cp {

constexpr int kErrCheckPrinter = 10;
constexpr int kErrNoCustomerData = 3034;
constexpr int kErrInvalidState = 3035;
constexpr int kErrNoPaymentNumber = 3036;
constexpr int kErrNoShippingCharge = 3037;
constexpr int kErrCustomerAddress = 3038;
// Another program holds a lock on the order file (a second program inside a
// transaction on it, a backup tool reading it).
constexpr int kErrOrderInUse = 3039;
// Another file has taken the place of the order file while the program ran;
// nothing is written into it.
constexpr int kErrOrderReplaced = 3040;

// The text of the number; "Error no : " and the number for one without a
// text of its own. For 3036 the please-wait window is closed first when it
// is open.
std::string error_text_catalog(int code);
// The same text followed by the reason in words where the number is one of
// the file and database errors, as in "Error no : 1112 (disk full)"; for the
// lines on stderr.
std::string error_text_with_reason(int code);

}  // namespace cp
