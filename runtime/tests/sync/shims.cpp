/*
 * Stands in for the C library's sync, rename, link, unlink and open calls, so that a test can see
 * and disturb what the runtime does to files. Each shim may first fail as shim::file_system tells
 * it, then calls the real function found by next. While recording is on, successful syncs, namings
 * and removals are added to shim::events in call order, and tests compare positions in that list.
 * The state is global and unlocked, so a test must call reset before the next one starts.
 */
#include "runtime/tests/sync/shims.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace shim {

// Governs the event list alone: the failures set in file_system and the two hooks work whether or
// not it is on.
bool recording = false;
std::vector<Event> events;
FileSystem file_system;
std::function<void(const std::string& to)> before_naming;
std::function<void(const std::string& path, int flags)> after_open;

// Also ends the simulated failures, so cleanup that follows a reset meets the real file system
// again.
void reset() {
    recording = false;
    events.clear();
    file_system = {};
    before_naming = nullptr;
    after_open = nullptr;
}

}  // namespace shim

namespace {

using shim::Event;
using shim::Id;

// RTLD_NEXT looks past this program's own definition. Calling the function by its plain name would
// land in the shim again and recurse.
template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Device and inode identify a file whatever it is called, so a sync made before the file had its
// name can be matched with the naming.
Id id_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

void note_sync(int fd) {
    struct stat st {};
    if (shim::recording && ::fstat(fd, &st) == 0) shim::events.push_back({Event::sync, id_of(st), {}, "sync"});
}

// "a" gives ".", "/a" gives "/" and "x/y/a" gives "x/y". With a dirfd, "." is that folder itself.
std::string folder_part(const std::string& p) {
    auto slash = p.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
}

// A name given at `path`, relative to `dirfd`.
void note_name(int dirfd, const char* path, const char* call) {
    if (!shim::recording) return;
    struct stat file {}, folder {};
    const std::string p = path;
    // Runs after the real call, when the name exists. A symbolic link is looked at itself, not its
    // target.
    if (::fstatat(dirfd, path, &file, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstatat(dirfd, folder_part(p).c_str(), &folder, 0) != 0)
        return;
    shim::events.push_back({Event::name, id_of(file), id_of(folder), std::string(call) + " " + p});
}

// The name `path`, relative to `dirfd`, is about to be removed: its folder.
std::optional<Id> folder_of_name(int dirfd, const char* path) {
    if (!shim::recording) return std::nullopt;
    struct stat folder {};
    if (::fstatat(dirfd, folder_part(path).c_str(), &folder, 0) != 0) return std::nullopt;
    return id_of(folder);
}

void note_removal(const std::optional<Id>& folder, const char* path, const char* call) {
    // The path stands last in the text, so a test can recognise a journal by the ending.
    if (shim::recording && folder) shim::events.push_back({Event::removal, {}, *folder, std::string(call) + " " + path});
}

// Keeps a hook that renames or opens files from setting off itself or the other hook.
bool g_in_hook = false;

// Called just before the real call, so the hook can still change what is at the target name.
void naming(const char* to) {
    if (!shim::before_naming || g_in_hook) return;
    g_in_hook = true;
    shim::before_naming(to);
    g_in_hook = false;
}

void opened(const char* path, int flags) {
    if (!shim::after_open || g_in_hook) return;
    g_in_hook = true;
    shim::after_open(path, flags);
    g_in_hook = false;
}

// False for a bad descriptor too, which then gets its error from the real sync.
bool is_folder(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

int failed(int e) {
    errno = e;
    return -1;
}

// A sync of the file system's, noted when it succeeds; a folder's fails
// as the file system is set to.
int synced(int (*real)(int), int fd) {
    // File syncs still go through, so a test can make the folder step fail alone.
    if (shim::file_system.folder_sync_error && is_folder(fd)) return failed(shim::file_system.folder_sync_error);
    const int rc = real(fd);
    if (rc == 0) note_sync(fd);
    return rc;
}

}  // namespace

extern "C" {

int fsync(int fd) {
    // Looked up once, at the first call, and kept.
    static auto real = next<int (*)(int)>("fsync");
    return synced(real, fd);
}

int fdatasync(int fd) {
    static auto real = next<int (*)(int)>("fdatasync");
    return synced(real, fd);
}

int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    naming(to);
    int rc = real(from, to);
    if (rc == 0) note_name(AT_FDCWD, to, "rename");
    return rc;
}

int renameat(int fromdir, const char* from, int todir, const char* to) {
    static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    naming(to);
    int rc = real(fromdir, from, todir, to);
    if (rc == 0) note_name(todir, to, "renameat");
    return rc;
}

int renameat2(int fromdir, const char* from, int todir, const char* to, unsigned int flags) {
    static auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    // EINVAL is what the kernel answers where a file system does not support the flag.
    if ((flags & RENAME_NOREPLACE) && shim::file_system.no_noreplace) return failed(EINVAL);
    naming(to);
    int rc = real(fromdir, from, todir, to, flags);
    if (rc == 0) note_name(todir, to, "renameat2");
    return rc;
}

int link(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("link");
    if (shim::file_system.no_hard_links) return failed(EPERM);
    naming(to);
    int rc = real(from, to);
    if (rc == 0) note_name(AT_FDCWD, to, "link");
    return rc;
}

int linkat(int fromdir, const char* from, int todir, const char* to, int flags) {
    static auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    // A file without a name is linked through its descriptor, either with AT_EMPTY_PATH or by its
    // path under /proc; 14 is the length of that prefix.
    const bool by_fd = (flags & AT_EMPTY_PATH) || std::strncmp(from, "/proc/self/fd/", 14) == 0;
    if (by_fd && shim::file_system.no_link_by_fd) return failed(ENOENT);
    if (shim::file_system.no_hard_links) return failed(EPERM);
    naming(to);
    int rc = real(fromdir, from, todir, to, flags);
    if (rc == 0) note_name(todir, to, "linkat");
    return rc;
}

int unlink(const char* path) {
    static auto real = next<int (*)(const char*)>("unlink");
    // The folder is looked up before the call, the event added after it and only on success.
    auto folder = folder_of_name(AT_FDCWD, path);
    int rc = real(path);
    if (rc == 0) note_removal(folder, path, "unlink");
    return rc;
}

int unlinkat(int dirfd, const char* path, int flags) {
    static auto real = next<int (*)(int, const char*, int)>("unlinkat");
    auto folder = folder_of_name(dirfd, path);
    int rc = real(dirfd, path, flags);
    if (rc == 0) note_removal(folder, path, "unlinkat");
    return rc;
}

int open(const char* path, int flags, ...) {
    static auto real = next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    // O_TMPFILE contains the O_DIRECTORY bit, so all its bits are compared; otherwise opening a
    // folder would fail here too.
    if ((flags & O_TMPFILE) == O_TMPFILE && shim::file_system.unnamed_error)
        return failed(shim::file_system.unnamed_error);
    int fd = real(path, flags, mode);
    if (fd >= 0) opened(path, flags);
    return fd;
}

}  // extern "C"
