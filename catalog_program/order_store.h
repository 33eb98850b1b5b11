// The order file store: the customer's pending order in <name>.ORD, one
// order record fi(row), fi(qty), fr(ext) per ordered item, grouped by
// category, with an index per category keyed by the item number. Each store
// operation is one transaction; database errors are shown in the error
// dialog and make the call fail.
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

// The order file is held for this program alone from before its first byte
// is read until it is closed (7033 when another program holds it), and a
// damaged one is refused (1317) with its bytes as they are.
//
// Creates <base name>.ORD, replacing a file of that name; reported on error.
bool create_order_file(const std::string& base_name);
// Opens an existing <base name>.ORD (1303 for a file with the sections of a
// catalog); fails without a report, keeping the error's number
// (order_open_error).
bool open_existing_order_file(const std::string& base_name);
std::optional<int> order_open_error();
bool order_file_open();

// The categories with at least one record, in ascending byte order;
// nothing when listing fails (reported).
std::optional<std::vector<std::string>> ordered_categories();
// The records of the category in chain order; empty when it has none,
// nothing when reading fails (reported).
std::optional<std::vector<rt::TaggedRecord>> ordered_item(const std::string& category);
std::optional<std::vector<OrderEntry>> ordered_entries(const std::string& category);

// Stores the item's record, replacing an earlier one in its place.
bool store_item(const std::string& category, int item, const rt::TaggedRecord& record);
std::optional<rt::TaggedRecord> read_order_item(const std::string& category, int item);
// Fails (quietly) when the item has no record.
bool remove_item(const std::string& category, int item);
// Deletes the category's index and records; fails when it had no records.
bool clear_category(const std::string& category);
// Closes <name>.ORD and forgets the indexes; never fails.
void close_order_file();
// Deletes the closed file <base name>.ORD.
bool clear_order(const std::string& base_name);
// The whole order cleared: the open file made empty in place, in one step,
// still held (made anew when none is open or its name is gone); reported on
// error, the file then as it was.
bool clear_whole_order(const std::string& base_name);

// The order checked against the open catalog, in one transaction: the
// records of a category or an item number the catalog no longer has are
// dropped, and every kept record's amount is set to its quantity times the
// catalog's present price. Gives each category that keeps records with the
// amounts of its records in chain order; nothing when a step failed
// (reported; the file is then as before).
struct CategoryAmounts {
    std::string category;
    std::vector<double> amounts;
};
std::optional<std::vector<CategoryAmounts>> reconcile_order();

void reset_order_store();

}  // namespace cp
