// Settings files: one entry per line, name(arg,arg,...), integers in
// decimal, texts in double quotes with the escapes \n, \" and \\, every line
// ending CR LF. The caller gives the schema: the known entry names, in the
// order in which their lines are written, with their argument types.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rt::settings {

enum class Arg { integer, text };

struct EntryKind {
    std::string name;
    std::vector<Arg> args;
};
using Schema = std::vector<EntryKind>;

using Value = std::variant<long, std::string>;

struct Entry {
    std::string name;
    std::vector<Value> args;
    bool operator==(const Entry&) const = default;
};

// Whether every argument of the entry is an integer from lo to hi.
bool integers_within(const Entry& entry, long lo, long hi);
// The entry's integer arguments in order (its texts passed over).
std::vector<int> integer_args(const Entry& entry);

// The file text of the entries: grouped by kind in schema order, each kind in
// the order given; entries of names the schema lacks come last.
std::string format_settings(const std::vector<Entry>& entries, const Schema& schema);
// Writes that text to a file, creating or replacing it (raises the file
// errors of files.h).
void write_settings(std::string_view dos_file, const std::vector<Entry>& entries, const Schema& schema);

// The entries of a settings text, up to the first line that is not a known
// entry with arguments of the right types (an empty line included). Lines
// may end in LF or CR LF; blanks between the parts of an entry are skipped.
std::vector<Entry> parse_settings(std::string_view text, const Schema& schema);
// The same for a file; a missing or unreadable file gives no entries.
std::vector<Entry> load_settings(std::string_view dos_file, const Schema& schema);

}  // namespace rt::settings
