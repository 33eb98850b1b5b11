// The catalog data reader: the only access to <name>.DAT, the file the
// kit's builder wrote. Opened once at start-up, read only, closed at Quit.
// Database errors are shown in the error dialog and make the call fail.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/date.h"
#include "runtime/terms.h"
#include "toolkit/symbol.h"

namespace cp {

// Where the database files lie; the only place is `in_file`.
inline const tk::Symbol kInFile = "in_file";

// A product of a category: item line, unit price, longer description.
struct Product {
    std::string line;
    double price = 0.0;
    std::string desc;
    bool operator==(const Product&) const = default;
};
// The product of a record fs(line), fr(price), fs(desc); nothing for a
// record of another shape.
std::optional<Product> product_of(const rt::TaggedRecord& record);

void set_catalog_location(const tk::Symbol& place);

// Opens <base name>.DAT (found case-blind) and learns its categories: every
// chain but "SYSTEM", "Tax" and "Shipping", in ascending byte order, read
// beside any other reader of the file. A file without "SYSTEM" is not a
// catalog (1303); one where a category has no index (1321), an index but
// the sections' has no chain, or a category's keys and records differ in
// number is damaged (1317): that much is counted, no product is read. An
// error is reported and the call fails; its number is kept (see below).
bool open_catalog(const std::string& base_name);
// The number of the error that made the last open_catalog fail, if any.
std::optional<int> catalog_open_error();
bool catalog_open();

// Every category followed by "\n"; "" when there is none.
std::string category_list();
std::vector<std::string> categories();
// The category's last item number (items - 1; -1 for none).
std::optional<int> category_item_count(const std::string& category);

// The product record of an item; nothing for an item beyond the category's
// items or a category without an entry. An item within them that has no
// key, or whose record is not a product's, is damage of the file: 1317 is
// reported, as for a page SQLite finds damaged.
std::optional<rt::TaggedRecord> read_item(const std::string& category, int item);
std::optional<Product> read_product(const std::string& category, int item);
// What an item shows the customer: its line and its present price.
struct ShownItem {
    std::string line;
    double price = 0.0;
};
// The items of a category asked for, one per item: nothing for an item
// beyond the category's items, or a category without an entry. Read in one
// state of the file: one by one by key when they are few of the category's
// items, else in one pass over it that decodes only theirs. An item within
// the items that is not there as a product is damage of the file: raises
// 1317 (nothing is reported), and catalog_read_error() tells so afterwards.
std::vector<std::optional<ShownItem>> shown_items(const std::string& category, const std::vector<int>& items);
// The item lines of all the category's items, by item number, read in one
// pass the first time they are asked for (nothing for a category without an
// entry). Raises as shown_items does.
const std::vector<std::string>& catalog_lines(const std::string& category);
// The error that shown_items or catalog_lines last raised since the file
// was opened (its damage, a lock that another program keeps on it past the
// wait); nothing when none did.
std::optional<int> catalog_read_error();

struct ItemPage {
    int count = 0;
    std::vector<rt::TaggedRecord> records;
};
// Up to `wanted` records from `first`, ending at the last item; fails for a
// category without an entry or a first item past the end + 1, and (1317
// reported) for an item that is not there as a product.
std::optional<ItemPage> read_item_page(const std::string& category, int first, int wanted);

// The first record of the chain "Tax" or "Shipping"; fails quietly when the
// catalog has no such script.
std::optional<rt::StatementList> compiled_script(const std::string& chain);
// The text of a section ("Title", "News", "Payment", "Letter Head",
// "Footer"); fails quietly when absent.
std::optional<std::string> system_text(const std::string& key);

// The date of <name>.DAT, found by a directory search; nothing when there
// is no such file, and an error is reported.
std::optional<rt::Date> catalog_date();

// Where the database files lie (`in_file`); nothing before it is set.
std::optional<tk::Symbol> catalog_location();

// Closes <name>.DAT; an error is reported and the call fails.
bool close_catalog();
// The same, raising the error for a caller's own trap.
void close_catalog_file();

void reset_catalog_data();

}  // namespace cp
