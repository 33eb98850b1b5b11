/*
 * Turns error numbers into the words shown to the user: a switch picks the message, and a second
 * lookup adds the cause of file and database errors. The longer form is built on the shorter one,
 * so both share the same fallback for a number without a text.
 */
#include "catalog_program/screens/error_messages.h"

#include "catalog_program/start_state.h"
#include "runtime/database.h"
#include "runtime/files.h"
#include "runtime/strings.h"
#include "toolkit/windows/wait_window.h"

namespace cp {

std::string error_text_catalog(int code) {
    switch (code) {
    case kErrCheckPrinter:
        return "Check printer.";
    case kErrNoCustomerData:
        return "No customer data.";
    case kErrInvalidState:
        return "Invalid state name.";
    case kErrNoPaymentNumber:
        // The invoice is composed under the please-wait window; it goes
        // before the dialog shows. No window open: the text all the same.
        if (tk::wait_window_open()) tk::close_wait_window();
        return "No check or credit card numbers. Select Invoice\\Prepare";
    case kErrNoShippingCharge:
        return "No shipping charge for this state and shipping method.";
    case kErrCustomerAddress:
        return "The customer's state, zip, phone or fax cannot be read. Select Invoice\\Prepare";
    case kErrOrderInUse:
        return "The order is in use by another program. Try again.";
    case kErrOrderReplaced:
        // The name comes from the running program, so a catalog run as SHOP reports SHOP.ORD.
        return catalog_base_name() + ".ORD was replaced by another program's file. Nothing was stored.";
    default:
        return "Error no : " + rt::integer_to_text(code);
    }
}

std::string error_text_with_reason(int code) {
    struct Known {
        int code;
        const char* text;
    };
    // The loop below walks the whole table, so a new reason needs just a row here; its number must
    // be a compile-time constant.
    static constexpr Known kKnown[] = {
        {rt::kErrFileNotFound, "file not found"},
        {rt::kErrPathNotFound, "path not found"},
        {rt::kErrAccessDenied, "access denied"},
        {rt::kErrDriveNotReady, "drive not ready"},
        {rt::kErrSharingViolation, "file in use"},
        {rt::kErrLockViolation, "held by another program"},
        {rt::kErrDiskFull, "disk full"},
        {rt::db::kErrAlreadyOpen, "already open"},
        {rt::db::kErrNotOurs, "not a file of this program, or damaged"},
        {rt::db::kErrMarkedInvalid, "the file is damaged"},
        {rt::db::kErrNoSuchIndex, "the named B+ tree does not exist in the database"},
    };
    // This call has a side effect: for 3036 it closes an open wait window, even when the caller
    // only wants a line of text.
    std::string text = error_text_catalog(code);
    // A number that is not in the table gets its message without brackets.
    for (const auto& k : kKnown)
        if (k.code == code) return text + " (" + k.text + ")";
    return text;
}

}  // namespace cp
