// Files and directories under DOS names.
//
// A DOS name is a CP437 text: "\" and "/" both separate, "A:" and "B:" stand
// for the directories named by ZUVO_DRIVE_A and ZUVO_DRIVE_B, and a name
// without a drive or a leading separator is relative to the current
// directory. Lookup is case-blind: each part of a name is taken as it stands
// when it exists, else the directory's entry that matches it case-blind. A file
// that an operation here creates anew gets its name (the last part) in upper
// case; directories keep the name they are given.
//
// Every failure of the operating system is raised as the DOS number
// (rt::RtError): 7002 file not found, 7003 path not found, 7005 access denied,
// 7021 drive not ready (also a drive letter without a setting or whose
// directory is missing), 7032 sharing violation, 7033 held by another
// program, 1112 disk full. Names are
// never handed to a shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

constexpr int kErrFileNotFound = 7002;
constexpr int kErrPathNotFound = 7003;
constexpr int kErrAccessDenied = 7005;
constexpr int kErrDriveNotReady = 7021;
constexpr int kErrSharingViolation = 7032;
// The file is held by another program (see rt::db::hold_database).
constexpr int kErrLockViolation = 7033;
constexpr int kErrDiskFull = 1112;
constexpr int kErrTextTooLong = 1110;

// The DOS number of an OS error (an errno value).
int dos_error_of(int errno_value);

// The host path (UTF-8) that a DOS name stands for. Parts that do not exist
// are kept as given; nothing is created. Raises 7021 for a drive not ready.
std::string host_path(std::string_view dos_name);
// The same for a file about to be created: a last part that does not exist
// yet comes back in upper case.
std::string host_path_for_new_file(std::string_view dos_name);
// The same with the last part in upper case, not looked up: the one name by
// which the programs know a file of theirs, whatever the case of the file.
std::string host_path_in_folder(std::string_view dos_name);
// Raises the DOS number of errno_value met on host_file: a missing file is
// 7002 when its directory exists, 7003 otherwise.
[[noreturn]] void raise_file_error(int errno_value, const std::string& host_file);

// Whether an ordinary file of that name exists (a directory is not a file).
bool file_exists(std::string_view dos_name);

// Copies a file byte for byte; the target is created or replaced whole (see
// ReplacementFile, held_files.h) and gets the source's permission bits.
// Copying a file onto itself raises 7005.
void copy_file(std::string_view from, std::string_view to);
// Renames a file; raises 7005 when the new name exists already.
void rename_file(std::string_view from, std::string_view to);
// Puts the file `from` in the place of `to` in one step (a rename over it),
// its bytes synced before and the folder after, so that a power cut brings
// back the old file or the whole new one. 7002 when `from` is missing, 7005
// when either is a directory.
void replace_file(std::string_view from, std::string_view to);
void delete_file(std::string_view dos_name);
// Makes one directory level; 7005 when it exists, 7003 when its parent does
// not.
void make_directory(std::string_view dos_name);

std::string current_directory();
void set_current_directory(std::string_view dos_name);

// The directory of the running program's file, and its name without
// directory and extension (the part before the last "."), upper-cased.
std::string program_directory();
std::string program_name();
// Makes the program's file appear to be at this host path (for tests).
void set_program_path(std::string host_file);

struct DateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    bool operator==(const DateTime&) const = default;
};

struct DirEntry {
    std::string name;  // as the directory holds it, in CP437
    DateTime modified;  // local time
};

// The ordinary files matching a mask such as "*.DBA", "A:\*.DAT" or a plain
// file name: "*" stands for any run of characters and "?" for one, compared
// case-blind. Directories and hidden files (names beginning with ".") are
// left out. Sorted by name. A plain name gives the one file it names, as
// host_path finds it.
std::vector<DirEntry> find_files(std::string_view mask);

// The whole text of a file up to, not including, its first Ctrl-Z. A file of
// 65,520 bytes or more raises 1110.
std::string read_text_file(std::string_view dos_name);

// While one lives (a program's start-up), each directory is read at most
// once: one listing serves the case-blind look-ups, the directory searches
// and the clean-up of leftovers there. The names that this run time makes or
// removes meanwhile are kept in it, a name found in it is looked at again
// before it is given, and the listings go with the last scope.
class ListingScope {
public:
    ListingScope();
    ~ListingScope();
    ListingScope(const ListingScope&) = delete;
    ListingScope& operator=(const ListingScope&) = delete;
};

// Hands each name in a host directory ("." and ".." left out) to fn, from the
// listing of a ListingScope or else read now; false when the directory cannot
// be read. fn makes and removes nothing there (what is to go is removed
// after).
bool for_each_directory_entry(const std::string& host_dir, const std::function<void(std::string_view)>& fn);

// The host file has been made, removed or renamed: the listing of its
// directory follows.
void note_entry_changed(const std::string& host_file);

// The whole contents of a file, unchanged.
std::string read_file(std::string_view dos_name);

// Whether a DOS name matches a mask, case-blind.
bool matches_mask(std::string_view name, std::string_view mask);

}  // namespace rt
