// The kit's list boxes: the catalog files under oPen, cOpy and Delete, the
// open catalog's categories under Product Entry and Revise\Organize, and
// what choosing an entry does.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/symbol.h"

namespace kit {

inline const tk::Symbol kOpenList = "oPen";
inline const tk::Symbol kCopyList = "cOpy";
inline const tk::Symbol kDeleteList = "Delete";
inline const tk::Symbol kProductEntryList = "Product Entry";
inline const tk::Symbol kReviseList = "Revise\\Organize";

// Enter on an entry of the list box hung under box_item.
bool list_box_action(const tk::Symbol& box_item, const std::string& choice);
// A category list box without entries: 3031; fails for the other lists.
bool report_missing_categories(const tk::Symbol& list);

// The catalog names, once, into cOpy, oPen and Delete.
void reload_file_lists();
// The Categories text into Product Entry and Revise\Organize, without its
// blank lines.
void load_category_lists(std::string_view categories);
// Both category list boxes emptied.
void clear_category_lists();
// After a new catalog was created: the file lists reloaded, so it can be
// opened at once, and the category lists emptied.
void catalog_created();

}  // namespace kit
