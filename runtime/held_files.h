// Files that these programs hold, make and replace, so that a second
// program, a user's file that looks alike and a power cut meet no half step.
//
//  - A hold is an operating-system lock (flock) on a descriptor that no
//    child inherits; another program that asks the same is refused.
//  - A name is unlinked or replaced only by a program that holds the file
//    the name names (checked once the hold is taken). A new file takes a
//    free name in a step that fails when another file has taken it: a rename
//    that refuses, else a hard link; a file system with neither is looked
//    at before the rename.
//  - A new file is held from its first byte and written whole and synced
//    before it takes its name; the folder is synced once it has it. A power
//    cut brings back the old file or the new one, never a part.
//  - Where the file system has no unnamed files, a new file is written
//    under ".<NAME>.zuvo-N" beside its name (the name upper-cased, N one of
//    eight slots), and so is an unnamed one in the instant before it
//    replaces an old file. Only such a file of this user that no program
//    holds is a leftover: a user's ".<NAME>.backup" stays, and a start finds
//    leftovers by their names, without reading the folder.
//
// Host paths throughout; failures raise the DOS numbers of files.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

namespace held {

// Which file a name or a descriptor is.
struct FileId {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    bool operator==(const FileId&) const = default;
};
// Nothing when the name names no file (links are followed).
std::optional<FileId> id_of(const std::string& host);
std::optional<FileId> id_of(int fd);
// Whether the name names the file open as fd.
bool names(const std::string& host, int fd);

// A descriptor, closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    void reset();

private:
    int fd_ = -1;
};

// Opens the file of that name and holds it for this program alone. An
// empty Fd when another program holds it, or when the name names another
// file by the time it is held; other failures raise (7002 no such file).
Fd hold(const std::string& host, int flags = 0);
// Whether a descriptor other than the caller's holds the file (this
// program's own holds count too).
bool held(const std::string& host);
// Unlinks the name while it names the file held as fd; false, and nothing
// removed, when it names another file or none.
bool unlink_held(const std::string& host, int fd);
// Hands every block of the file open as fd, from where it stands to its end,
// to fn.
void read_blocks(int fd, const std::string& host, const std::function<void(std::string_view block)>& fn);
// Syncs the folder of the name, so that a name given survives a power cut.
void sync_folder_of(const std::string& host);
// Whether the file system of the name's folder can sync a folder at all
// (sync_folder_of takes one that cannot as offering no more); asked of the
// file system once per folder.
bool folder_can_sync(const std::string& host);
// The folder of a host path.
std::string folder_of(const std::string& host);

// How a file takes the place of another.
struct Placing {
    // An old file of the name is replaced only while this program holds
    // it: 7033 when another program holds it, or makes a file of the name
    // at the same instant as this one.
    bool hold_old = false;
    // A file beside the name (its name and this suffix) that goes with the
    // old file before the new one takes its place: a database's journal.
    std::string_view companion;
    // The old file, when this program holds it already: the descriptor of
    // the hold, kept until the name is the new file's (7033 when the name
    // no longer names it).
    int held_old = -1;
    // The name must be free: 7033 when a file has it.
    bool only_free = false;
};

// A new file beside `target`, held from its first byte. Until it is
// placed, it has no name where the file system allows, else a temporary
// one; dropped unplaced, it is gone.
class NewFile {
public:
    NewFile(std::string target, mode_t mode);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    int fd() const { return fd_.get(); }
    void write(std::string_view bytes);
    // Syncs the file and gives it the target's name in one step (a link
    // where the name is free, else a rename over the old file); then syncs
    // the folder. It stays open and held. When a step after the name fails,
    // the name is taken back (an old file replaced is gone by then).
    void place(const Placing& placing = {});
    // The descriptor, still holding the placed file, now the caller's.
    Fd release() { return std::move(fd_); }

private:
    // The bytes of the unnamed file, synced, into a new file of a temporary
    // name, which takes its place.
    void move_to_temp_name();

    std::string target_;
    std::string temp_;  // the temporary name, while it has one
    Fd fd_;
};

// Puts the file `from`, open as from_fd, in the place of `to` in one step
// (a rename): its bytes are synced before, the folder after.
void place_file(const std::string& from, int from_fd, const std::string& to, const Placing& placing);
// Writes the bytes of the file open as from_fd, from its start, into a new
// file that takes the place of `to`, with the source's permission bits; it
// is still held by the descriptor given back. Copying a file onto itself
// raises 7005.
Fd copy_over(int from_fd, const std::string& from, const std::string& to, const Placing& placing = {});

// Removes what a killed program left of the new files of `target`: the
// temporary files of this user that no program holds.
void remove_leftovers(const std::string& target);

// Tests only: false makes every new file take a temporary name, as on a
// file system without unnamed files (FAT).
void set_unnamed_files(bool allowed);

}  // namespace held

// A file written beside the named file (mode 0600) and put in its place by
// commit(), so that the file is replaced whole or not at all, survives a
// power cut once commit() has returned, and is never written through a
// symbolic link. Without commit() nothing of it is left.
class ReplacementFile {
public:
    explicit ReplacementFile(std::string_view dos_name);
    void write(std::string_view bytes) { file_.write(bytes); }
    void commit();

private:
    held::NewFile file_;
};

// Removes the temporary files of this program's user that a ReplacementFile
// of that name left when its program was killed; one that a running
// program writes, or a user's file of a like name, stays. Errors are
// ignored.
void remove_replacement_leftovers(std::string_view dos_name);

}  // namespace rt
