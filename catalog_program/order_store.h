// The order file store: the customer's pending order in <name>.ORD, one
// order record fi(row), fi(qty), fr(ext) per ordered item, grouped by
// category, with an index per category keyed by the item number. Each store
// operation is one transaction, on the file at its name (see
// put_order_file_in_place); database errors are shown in the error dialog
// and make the call fail.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/terms.h"

namespace cp {

struct OrderEntry {
    int item = 0;
    int qty = 0;
    double ext = 0.0;
    bool operator==(const OrderEntry&) const = default;
};
rt::TaggedRecord order_record(const OrderEntry& entry);
// The entry of a record of exactly that shape; nothing otherwise.
std::optional<OrderEntry> order_entry(const rt::TaggedRecord& record);

// The number the error dialog shows for an error of the order file: a lock
// that another program holds on it (7032, 7033) is kErrOrderInUse.
int order_error_code(int code);

// The order file is held for this program alone from before its first byte
// is read until it is closed (7033 when another program holds it), and a
// damaged one is refused (1317) with its bytes as they are.
//
// Creates <base name>.ORD, replacing a file of that name; reported on error,
// whose own number order_open_error keeps.
bool create_order_file(const std::string& base_name);
// Opens an existing <base name>.ORD (1303 for a file with the sections of a
// catalog); fails without a report, keeping the error's number
// (order_open_error).
bool open_existing_order_file(const std::string& base_name);
std::optional<int> order_open_error();
bool order_file_open();

// Before every store, and at Quit: the order file at its name, holding
// what this program last stored or read there. When the name was removed
// (the file, or its folder with it) the file is made there anew from the
// order this program holds, in one step; when another file has taken the
// name, or another program's content the file's place (an order or junk
// copied onto it), nothing is written into that file (3040), from then on.
// Gives the error's number; nothing is reported.
std::optional<int> put_order_file_in_place();
// Before the order is read: whether the open file holds what this program
// last stored or read there. When another program's content has taken its
// place, the file is let be and the order this program holds is read from
// memory from then on. Raises 7032 when another program keeps the file
// locked past the wait.
bool order_content_kept();
// Whether the store that failed last met another program's file in the
// order file's place (3040): nothing can be stored there, unlike under a
// lock that goes away.
bool last_store_replaced();
// What keeps this program from writing the open order file: the file
// itself (write-protected), the folder in which its journal is made, or
// both; or the error that kept it from telling.
struct OrderUnwritable {
    bool file = false;
    bool folder = false;
    std::optional<int> error;
};
OrderUnwritable order_file_unwritable();
// Removes a journal beside the open order file that no transaction of it
// left (a kill can leave one); never fails.
void remove_stale_order_journal();

// The categories with at least one record, in ascending byte order;
// nothing when listing fails (reported).
std::optional<std::vector<std::string>> ordered_categories();
// The records of the category in chain order; empty when it has none,
// nothing when reading fails (reported).
std::optional<std::vector<rt::TaggedRecord>> ordered_item(const std::string& category);
std::optional<std::vector<OrderEntry>> ordered_entries(const std::string& category);
// The amounts of the category's records in chain order; nothing when
// reading fails (reported).
std::optional<std::vector<double>> ordered_amounts(const std::string& category);
// The category's subtotal: the exact sum of the amounts of its records
// (those of order records), rounded once (ExactSum), so that it depends only
// on what the file holds and not on the order in which it came there. The
// store keeps each category's sum from one transaction to the next, so that
// a commit need not read the category's records again. Nothing when reading
// fails (reported).
std::optional<double> ordered_subtotal(const std::string& category);

// Stores the item's record, replacing an earlier one in its place.
bool store_item(const std::string& category, int item, const rt::TaggedRecord& record);
// Stores the item's record, or removes it (none given; nothing to remove is
// no failure), in one transaction, and gives the category's subtotal then,
// as ordered_subtotal does. Nothing when it failed (reported; the file as
// before). With the record goes the item line that the customer ordered
// (kept beside the order records, see reconcile_order); without a line the
// entry is kept by its number alone.
std::optional<double> commit_order_entry(const std::string& category, int item,
                                         const std::optional<rt::TaggedRecord>& record,
                                         const std::optional<std::string>& line = std::nullopt);
// The records of the items first .. first + count - 1, nothing for an item
// without one; nothing at all when the file cannot be read (reported), which
// is never taken for an item without a record.
std::optional<std::vector<std::optional<rt::TaggedRecord>>> read_order_items(const std::string& category, int first,
                                                                             int count);
// The item's record; nothing without one, or when the file cannot be read
// (reported).
std::optional<rt::TaggedRecord> read_order_item(const std::string& category, int item);
// Fails when the item has no record, or on an error (reported).
bool remove_item(const std::string& category, int item);
// Deletes the category's index and records: cleared; nothing when it had no
// records (the file as before); failed on an error (reported, the file as
// before).
enum class Cleared { cleared, nothing, failed };
Cleared clear_category(const std::string& category);
// Closes <name>.ORD and forgets the indexes; never fails.
void close_order_file();
// The whole order cleared: the open file made empty in place, in one step,
// still held (made anew when none is open or its name is gone); reported on
// error, the file then as it was.
bool clear_whole_order(const std::string& base_name);

// The order checked against the open catalog, in one transaction: the
// records of a category or an item number the catalog no longer has are
// dropped, and every kept record's amount is set to its quantity times the
// catalog's present price. Gives each category that keeps records with the
// amounts of its records in chain order and its subtotal (as
// ordered_subtotal gives it); nothing when a step failed (reported; the file
// is then as before), an error of the catalog that an ordered item met
// among them (catalog_read_error tells it apart).
struct CategoryAmounts {
    std::string category;
    std::vector<double> amounts;
    double subtotal = 0.0;
};
std::optional<std::vector<CategoryAmounts>> reconcile_order();

void reset_order_store();

}  // namespace cp
