// The kit's calls into the catalog database manager, each in one place.
// Every operation reports its own errors, as the manager does.
#pragma once

#include <optional>
#include <string>

#include "toolkit/symbol.h"

namespace kit {

// The catalog name in the title banner follows the open catalog.
void connect_catalog_store();
// Closes every database and forgets the open catalog (tests).
void reset_catalog_link();

// Opens the help database "ZUVO.HLP" and sets where catalog files lie.
bool open_help_database();
// The catalog names in the kit's directory, one a line.
std::string list_catalog_files();
bool open_catalog_db(const std::string& name);
void close_catalog_db();
bool delete_catalog_db(const std::string& name);
bool recover_catalog_db(const std::string& name);
std::optional<std::string> active_catalog_name();
// The text of a section ("" when it was never stored); none when it could
// not be read (reported).
std::optional<std::string> read_section(const tk::Symbol& key);
// Builds the runnable catalog of the open catalog on "drive A:", "drive B:"
// or into a directory.
bool make_catalog(const std::string& target);
// The longest product line the kit accepts.
void set_product_line_limit(int length);

}  // namespace kit
