// Inside the catalog database manager: its state and the error rule that
// every operation follows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/database.h"
#include "runtime/error.h"
#include "runtime/terms.h"
#include "toolkit/symbol.h"

namespace cs::detail {

constexpr rt::db::Selector kHelp = rt::db::Selector::hyperhelp;
constexpr rt::db::Selector kCatalog = rt::db::Selector::system;
constexpr rt::db::Selector kData = rt::db::Selector::master;

constexpr int kNodeOrder = 4;
constexpr int kSectionKeyLength = 20;
constexpr int kNumberKeyLength = 5;
constexpr int kLineKeyLength = 48;
constexpr int kHighestNumber = 32766;

inline const std::string kSystemChain = "SYSTEM";

// The open indexes of one category of the open catalog.
struct CategoryEntry {
    std::string category;
    rt::db::IndexHandle cnt;
    rt::db::IndexHandle idx;
    int last = -1;
};

struct Manager {
    std::optional<tk::Symbol> help_location;
    std::optional<tk::Symbol> file_location;
    std::optional<std::string> active;
    std::optional<rt::db::IndexHandle> help_index;
    std::optional<rt::db::IndexHandle> system_index;
    std::vector<CategoryEntry> categories;
    // The data file being written.
    std::optional<rt::db::IndexHandle> data_system_index;
    std::vector<std::pair<std::string, rt::db::IndexHandle>> data_trees;
};

Manager& manager();

// Shows a run-time error in the error report dialog.
void report(int code);

// Runs f under an error trap: an error is reported and gives false.
template <class F>
bool reported(F&& f) {
    if (auto code = rt::trap(f)) {
        report(*code);
        return false;
    }
    return true;
}

// Re-reads the recorded category indexes from the catalog file after a
// failed change, so that the entries never name an index the file lost.
void resync_categories();

// One change of a database file: f runs in one transaction, committed when
// f gives true; an error is reported. On failure the file is as before;
// begun (when given) tells whether the transaction began.
template <class F>
bool change_in_transaction(rt::db::Selector sel, F&& f, bool* begun = nullptr) {
    bool ok = false;
    auto code = rt::trap([&] {
        rt::db::Transaction t(sel);
        if (begun) *begun = true;
        if (f()) {
            t.commit();
            ok = true;
        }
    });
    if (code) report(*code);
    return ok;
}

// A change of the catalog file; after a failure of a change that began the
// entries are read again (one that could not begin changed nothing).
template <class F>
bool catalog_change(F&& f) {
    bool begun = false;
    bool ok = change_in_transaction(kCatalog, std::forward<F>(f), &begun);
    if (!ok && begun) resync_categories();
    return ok;
}

// A change of the data file being written.
template <class F>
bool data_change(F&& f) {
    return change_in_transaction(kData, std::forward<F>(f));
}

CategoryEntry* category_entry(std::string_view category);

// The decimal text of a record number, the key of the "-cnt" index.
std::string number_key(int number);

// The item line of a product record, its first field fs(line, ...);
// nothing for a record without one.
const std::string* line_of(const rt::TaggedRecord& record);
// The key of the "-idx" index: the line in upper case.
std::string line_key(const rt::TaggedRecord& record);

struct Numbered {
    int number;
    rt::db::RecordRef ref;
};
// Every (number, record) of a category's number index, in number order.
std::vector<Numbered> numbered_records(rt::db::IndexHandle cnt);

// Makes the catalog open under kCatalog, a salvaged copy, whole again: the
// section index and both indexes of each category are made anew from the
// records that read, which are numbered 0..n-1 in their old order; records
// of the wrong kind go. Raises on an error of the file.
void repair_salvaged_catalog();

// The catalog file of a catalog name.
std::string catalog_file(std::string_view name);

bool same_name(std::string_view a, std::string_view b);

// The catalog name in the title banner; eight blanks for none.
void show_active_file(const std::string& name);
inline const std::string kNoActiveFile = "        ";

}  // namespace cs::detail
