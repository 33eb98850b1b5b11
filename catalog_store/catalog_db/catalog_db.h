// The catalog database manager: the kit's only door to the database files.
//
// Three files can be open at once, each under its selector: the help
// database "ZUVO.HLP" (read only, from start-up to the end), the catalog
// being edited <name>.DBA and the data file <name>.DAT of a catalog build.
//
// A catalog file holds
//  - the chain "SYSTEM" of section records system(key, text) and the index
//    "SYSTEM" (key length 20) of their keys;
//  - per category a chain of product records r[fs(line), fr(price), fs(desc)]
//    with the index <category>-cnt (key: the record number 0..last as
//    decimal text, key length 5) and <category>-idx (key: the upper-cased
//    line, key length 48). The numbers of a category are always 0..last
//    without a gap.
//
// Every operation succeeds or fails. A run-time error of the database or of
// the files is reported through the error report dialog and makes the
// operation fail; nothing ends the program. Each operation that changes a
// file runs in one transaction: when it fails the file is as before.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/database.h"
#include "runtime/terms.h"
#include "toolkit/symbol.h"

namespace cs {

// The one place where databases lie: disk files.
inline const tk::Symbol kInFile = "in_file";

// Errors of the store beyond the run time's.
constexpr int kErrNameTooLong = 3020;         // "File name limited to 8 characters."
constexpr int kErrFileExists = 3021;          // "File already exists."
constexpr int kErrTooManyRecords = 3022;      // "Too many records."
constexpr int kErrBadCatalogName = 3040;      // not 1 to 8 DOS name characters
constexpr int kErrReservedCatalogName = 3041;  // a name of the kit's own files
constexpr int kErrReservedCategory = 3042;    // SYSTEM, Tax or Shipping as a category
constexpr int kErrCopyOntoItself = 3043;      // copy onto its source or the open catalog
constexpr int kErrMissingProduct = 3044;      // a build found a record number without a record
constexpr int kErrHelpFileName = 3045;        // a help file outside the kit's directory
constexpr int kErrCatalogInUse = 3046;        // another program holds the catalog file

// A stored text or record as read: its value, or none when nothing is
// stored under its key (absent); `unread` when reading met an error, which
// has been reported.
template <class T>
struct Reading {
    std::optional<T> value;
    bool unread = false;
};

// The catalog name is shown in the kit's title banner (eight blanks when
// none is open); the kit installs the display.
void set_active_file_display(std::function<void(const std::string& name)> show);

// Closes every file and forgets all state (program start, tests).
void reset_catalog_store();

// --- Names ---

// Why a typed catalog name cannot be used: 3020 beyond 8 characters, 3040
// when it is empty or holds a character that a DOS file name cannot (a
// blank, a separator, a drive colon, a dot, a wildcard...), 3041 for the
// names of the kit's own files (ZUVO, WORDSTAR, SPRINT, MULTMATE) and the
// scratch file; nothing for a good name.
std::optional<int> catalog_name_error(std::string_view name);

// "SYSTEM", "Tax" and "Shipping" in any case: the file's own chains.
bool reserved_category(std::string_view category);

// --- Help database ---

void set_help_location(const tk::Symbol& place);
// Opens the help database and its index "help".
bool open_help_db(std::string_view file);
// The text of a topic: a stored text, or the contents of the help file it
// names (a plain name in the current directory, up to its first Ctrl-Z).
// Fails silently for a topic without an entry.
std::optional<std::string> help_text(std::string_view topic);
// Every topic, sorted with letter case ignored; fails when there is none.
std::optional<std::vector<std::string>> help_topic_list();

// --- Catalog files (<name>.DBA in the current directory) ---

void set_file_location(const tk::Symbol& place);
// The open catalog's file is held for this kit alone (rt::db::Access::hold),
// from before its first byte is read until it is closed, and so is a file
// that RECOVER rebuilds until its clean copy has taken its name: another
// kit's open, delete, copy onto it and recover of it are refused with 3046
// at once and change nothing. A brief lock of another program (an SQLite
// shell, a backup) is waited for a while and then reported (7032).
//
// Makes a new, empty catalog file the open catalog (the open one is closed
// first); it takes its name with its index "SYSTEM" in it. 3021 when the
// file exists.
bool create_catalog_db(std::string_view name);
// Makes an existing catalog file the open catalog (1317 for a file marked
// invalid, or without its index "SYSTEM"), removing a journal beside it that
// a killed kit left and SQLite did not play back. A file that fails to open
// half way is closed again. This call,
// delete, copy and recover refuse a bad name as catalog_name_error does,
// before they touch anything.
bool open_catalog_db(std::string_view name);
// Closes the open catalog, if any.
void close_catalog_db();
// Deletes a catalog file; the open catalog is closed first.
bool delete_catalog_db(std::string_view name);
// Copies <source>.DBA byte for byte to <target>.DBA, replacing a file of
// that name; the source is read while no program writes to it. Refuses a
// bad target name and a target that is the source or the open catalog
// (3043).
bool copy_catalog_db(std::string_view source, std::string_view target);
// The catalog names of the current directory, each followed by a newline.
std::string list_catalog_files();
// Rebuilds a catalog file marked invalid from what can still be read, in
// time bounded by the file's size, whatever the damage; the clean copy
// replaces the file only once it is complete, and always opens (an empty
// catalog with its index "SYSTEM" when nothing could be read). What it
// keeps: every record that reads and decodes, under its old reference;
// one section record per section name (the one the old index named, else
// the last stored); in each category the records that read as products,
// numbered 0..n-1 in the order of their old numbers, then those whose
// number was lost in stored order; both indexes of each category and the
// index "SYSTEM" are made anew from these records.
bool recover_catalog_db(std::string_view name);
std::optional<std::string> active_catalog_name();
// The chain names of the open catalog, each followed by a newline, after
// opening (or creating) the indexes of each.
std::optional<std::string> list_catalog_chains();

struct CategoryTrees {
    rt::db::IndexHandle cnt;
    rt::db::IndexHandle idx;
};
// Opens, or creates, the two indexes of a category and records them with
// the category's last record number.
std::optional<CategoryTrees> open_category_trees(std::string_view category);

// --- Sections ---

// A section never stored is absent.
Reading<std::string> read_catalog_setting(std::string_view key);
// The section's text; none when it is absent or could not be read.
std::optional<std::string> get_catalog_setting(std::string_view key);
bool set_catalog_setting(std::string_view key, std::string_view text);

// --- Product records ---

// The highest record number of a category, -1 without records. Opens the
// category's indexes when they are not open.
std::optional<int> last_record_number(std::string_view category);
// Appends records as the category's next ones, all or none (3022 when the
// numbers would pass 32766, 3042 for a reserved category name); gives their
// numbers. Each record must begin with fs(line, ...).
std::optional<std::vector<int>> insert_product_records(std::string_view category,
                                                       const std::vector<rt::TaggedRecord>& records);
std::optional<int> insert_product_record(std::string_view category, const rt::TaggedRecord& record);
// These need the category's indexes open (last_record_number opens them).
// A number without a record is absent.
Reading<rt::TaggedRecord> read_product_record(std::string_view category, int number);
std::optional<rt::TaggedRecord> get_product_record(std::string_view category, int number);
bool replace_product_record(std::string_view category, int number, const rt::TaggedRecord& record);
// Up to `wanted` records from number `first` on, in number order; empty
// from last + 1, a failure further on.
std::optional<std::vector<rt::TaggedRecord>> read_product_record_page(std::string_view category, int first,
                                                                      int wanted);
// Deletes those records and numbers the others 0..n-1 in their present
// order, all in one step.
bool delete_product_records(std::string_view category, const std::vector<int>& numbers);

// Numbers the records in the order of their upper-cased lines / in the
// order they were stored. The category's indexes must be open.
bool sort_category_records(std::string_view category);
bool unsort_category_records(std::string_view category);

// --- The data file of a build ---

// Creates the file (replacing one of that name) with its index "SYSTEM".
bool create_catalog_data_file(std::string_view file);
bool store_data_file_setting(std::string_view key, std::string_view text);
bool store_data_file_script(std::string_view chain, const rt::StatementList& statements);
bool store_data_file_record(std::string_view category, int number, const rt::TaggedRecord& record);
bool close_catalog_data_file();

}  // namespace cs
