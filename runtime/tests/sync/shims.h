// This test program puts its own fsync, rename, link, unlink and open in the place of
// the C library's (the runtime's calls bind to them): they record what they
// did, answer as a file system that lacks a step would, and hand each call on.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace shim {

struct Id {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const Id&) const = default;
};

struct Event {
    enum Kind { sync, name, removal } kind;
    Id file;  // synced, or given the name
    Id folder;  // where the name was given or removed
    std::string what;
};

// While recording, what the calls did.
extern bool recording;
extern std::vector<Event> events;

// What the file system lacks or fails in.
struct FileSystem {
    int unnamed_error = 0;       // an open for an unnamed file fails with it
    bool no_noreplace = false;   // a rename cannot refuse a taken name: EINVAL (NFS, SMB)
    bool no_hard_links = false;  // a link gives EPERM (FAT, exFAT)
    bool no_link_by_fd = false;  // no /proc, no right to link by descriptor: ENOENT
    int folder_sync_error = 0;   // a sync of a folder fails with it
};
extern FileSystem file_system;

// Called before a call gives the name `to` (and goes on), and after an open
// of `path` succeeded; what they do themselves is not hooked.
extern std::function<void(const std::string& to)> before_naming;
extern std::function<void(const std::string& path, int flags)> after_open;

// The file system whole again, no hooks, nothing recorded.
void reset();

}  // namespace shim
