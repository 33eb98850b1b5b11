// The Revise\Organize screen: the products of one category in a record
// list window, one row per record in number order, with a highlight that
// moves and pages, Del marks for deletion, F2 and F3 to sort and unsort,
// Enter to edit the highlighted record as text and Esc to leave, deleting
// the marked records. While it is open it is the on-screen object
// s_product.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/terms.h"
#include "toolkit/symbol.h"

namespace kit {

inline const tk::Symbol kReviseWindow = "revise_organize";

constexpr int kErrNoRecordsToRevise = 3023;

// The start-up's definition: the window at (col, row), height rows high.
bool define_revise_window(int col, int row, int height);
bool define_revise_window();

// Opens the screen on the category; reports 3023 and fails when it has no
// records.
bool run_revise_organize(const std::string& category);

// The key handler of s_product.
bool revise_key(int code);

// The highlighted record's number, when the screen shows that category.
std::optional<int> revise_current_number(std::string_view category);

// Stores the record in place of the highlighted one and redraws its row.
// Fails, reported, when the file refuses it (another program's lock, a full
// disk) or when the record is gone (3044); gone (when given) tells which.
bool revise_replace_current(const rt::TaggedRecord& record, bool* gone = nullptr);

// The numbers marked for deletion in the category, in the order marked.
std::vector<int> revise_marked_numbers(std::string_view category);

void reset_revise_organize();

}  // namespace kit
