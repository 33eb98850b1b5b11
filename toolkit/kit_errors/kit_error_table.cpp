/*
 * Turns an error number into the text shown to the user, by a search through a fixed table with a
 * numbered fallback for the rest. The table is a compile-time constant, so a lookup needs no
 * set-up, and an unknown number still gets a text. A new message needs just one more row.
 */
#include "toolkit/kit_errors/kit_error_table.h"

#include <string_view>

#include "runtime/strings.h"

namespace tk {
namespace {

// The view points at a string literal, which lives as long as the program, so a row owns nothing.
// A text built at run time would have to be kept alive elsewhere.
struct Message {
    int code;
    std::string_view text;
};

// Texts as the users have always seen them, spelling included.
constexpr Message kMessages[] = {
    {10, "Check printer."},
    {1112, "Not enough disk space."},
    {3001, "'>' must be at the beginning of each line description."},
    {3002, "A price must be shown at the end of this line."},
    {3003, "The short description must be less than 40 characters."},
    {3004, "There is an error in the price."},
    {3005, "Error in number"},
    {3006, "This is not a valid provence or state abbreviation."},
    {3007, "This is not a valid provence or state name."},
    {3008, "A semi colon, ';' is expected somewhere on this line."},
    {3009, "Tax or shipping for this state has already been specified."},
    {3010, "\"ON\" what?"},
    {3011, "This item has not been defined."},
    {3012, "The preposition \"ON\"  is missing."},
    {3013, "on what?"},
    {3014, "Don't understand this statement."},
    {3015, "There is an error in the name."},
    {3016, "There should be a colon, ':', somewhere in this text."},
    {3017, "Bad text format."},
    {3018, "Number or '$' is expected."},
    {3019, "A preposition is expected here."},
    {3020, "File name limited to 8 characters."},
    {3021, "File already exists."},
    {3022, "Too many records."},
    {3023, "No records to revise."},
    {3024, "Operation aborted--No Title defined."},
    {3025, "Operation aborted--No News section."},
    {3026, "Operation aborted--No letter head defined for invoice."},
    {3027, "Operation aborted--No payment method specified."},
    {3030, "You must first create or open a file."},
    {3031, "You must first define categories"},
    // The catalog store's own refusals.
    {3040, "A catalog name is 1 to 8 letters, digits or the characters !#$%&'()-@^_`{}~"},
    {3041, "This name belongs to the kit's own files."},
    {3042, "SYSTEM, Tax and Shipping cannot be category names."},
    {3043, "A catalog cannot be copied onto itself or onto the open catalog."},
    {3044, "Operation aborted--a product is missing. Sort the category to number it anew."},
    {3045, "The help file is not in the kit's directory."},
    {3046, "This catalog is open in another program."},
    {3050, "Only one item can replace this product: remove the second '>'."},
    {3051, "This category is listed twice."},
    {3028, "Tax script error"},
    {3029, "Shipping script error"},
    {2001, "Not a keyboard layout file."},
    {2002, "Keyboard layout file not found."},
    {1301, "Overflow in Expanded Memory System."},
    {1302, "The database is already open."},
    {1303, "Invalid database."},
    {1304, "Unable to create the indicated database."},
    {1315, "Unable to open the indicated database in the given place."},
    {1316, "No EMS installed."},
    {1317, "Database marked as invalid."},
    {1321, "The named B+ tree does not exist in the database."},
    {1327, "Not inside a transaction."},
    {7003, "Path not found."},
    {7021, "Drive is not ready."},
    {7032, "Sharing violation."},
    {7033, "The file is held by another program."},
};

}  // namespace

// The result is a string of its own, copied from the row, so the caller may keep or change it. For
// example 3005 gives "Error in number", and 3039, which has no row, gives "Error No : 3039".
std::string error_text(int code) {
    // The rows are not in number order (3051 is followed by 3028, and 2001 comes after 3029), so a
    // binary search would miss some. If a number were listed twice, the upper row would win.
    for (const auto& m : kMessages)
        if (m.code == code) return std::string(m.text);
    return "Error No : " + rt::integer_to_text(code);
}

}  // namespace tk
