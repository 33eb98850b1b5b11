#include "runtime/held_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/host_files.h"
#include "runtime/step_hook.h"

namespace rt {
namespace held {
namespace {

using rt::detail::ascii_upper;
using rt::detail::at_step;
using rt::detail::join;
using rt::detail::last_part;
using rt::detail::lexists;

// A temporary name is the target's, upper-cased and hidden, with this and
// a slot number: ".NAME.zuvo-1" to ".NAME.zuvo-8". Found by its name, a
// leftover is looked for without reading the folder.
constexpr std::string_view kTempMarker = ".zuvo-";
constexpr int kTempSlots = 8;

bool& unnamed_files() {
    static bool allowed = true;
    return allowed;
}

FileId id_from(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The temporary name of a target in one of its slots (1 to kTempSlots).
std::string temp_name(const std::string& target, int slot) {
    std::string name = '.' + last_part(target);
    for (char& c : name) c = ascii_upper(c);
    return join(folder_of(target), name + std::string(kTempMarker) + std::to_string(slot));
}

// Takes an exclusive hold on the open file; false when another one has it.
bool lock(int fd, const std::string& host) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    raise_file_error(errno, host);
}

// Unlinks the name while it names the held file: 0 when done, -1 when the
// name is another file's or none, else the errno of the unlink.
int unlink_if_held(const std::string& host, int fd) {
    if (!names(host, fd)) return -1;
    if (::unlink(host.c_str()) == 0) {
        note_entry_changed(host);
        return 0;
    }
    return errno == ENOENT ? -1 : errno;
}

// Removes the file of a temporary name when it is a leftover: a regular
// file of this user that no program holds (held, a running program writes
// it). True when the name is free then.
bool clear_leftover(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd) return errno == ENOENT;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && unlink_if_held(path, fd.get()) == 0;
}

void remove_companion(const std::string& host, const Placing& placing) {
    if (placing.companion.empty()) return;
    const std::string companion = host + std::string(placing.companion);
    if (::unlink(companion.c_str()) != 0 && errno != ENOENT) raise_file_error(errno, companion);
}

// Gives the unnamed file of fd the name `name`; false with errno set.
bool link_unnamed(int fd, const std::string& name) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;  // without /proc
}

// Gives the unnamed file a free temporary name beside the target; empty,
// with errno set, when it cannot be linked.
std::string link_under_temp_name(int fd, const std::string& target) {
    for (int slot = 1; slot <= kTempSlots; ++slot) {
        const std::string name = temp_name(target, slot);
        for (int tries = 0; tries < 2; ++tries) {
            if (link_unnamed(fd, name)) return name;
            if (errno != EEXIST) return {};
            if (!clear_leftover(name)) break;
        }
    }
    raise(kErrSharingViolation);  // every slot taken by a running program
}

// A new file of a free temporary name beside the target, held; gives the
// name in `name`.
Fd open_under_temp_name(const std::string& target, mode_t mode, std::string& name) {
    for (int slot = 1; slot <= kTempSlots; ++slot) {
        name = temp_name(target, slot);
        for (int tries = 0; tries < 3; ++tries) {
            Fd fd(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, mode));
            if (!fd) {
                if (errno != EEXIST) raise_file_error(errno, target);
                if (!clear_leftover(name)) break;
                continue;
            }
            // Another start's clean-up that has taken it first removes it.
            if (lock(fd.get(), name) && names(name, fd.get())) return fd;
        }
    }
    raise(kErrSharingViolation);  // every slot taken by a running program
}

// Whether a link failed because the file system makes no hard links.
bool no_hard_links(int e) { return e == EPERM || e == EOPNOTSUPP || e == ENOSYS; }

// Gives the file of `from` the name `to` where no file has it, in one step
// that fails when one has (false, errno EEXIST); `from` is then free.
bool take_free_name(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // A file system that cannot refuse in the rename (NFS): a hard
    // link refuses a taken name.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return true;
        const int e = errno;
        ::unlink(to.c_str());
        errno = e;
        return false;
    }
    if (errno == EEXIST || !no_hard_links(errno)) return false;
    // Without hard links either (FAT, exFAT): a name taken between the look
    // and the rename is replaced.
    if (lexists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Renames `from` over the file of the name `to`, holding that one first
// where the placing asks; false when the name names no file any more.
bool replace_old(const std::string& from, const std::string& to, const Placing& placing) {
    Fd old;
    if (placing.held_old >= 0) {
        if (!names(to, placing.held_old)) raise(kErrLockViolation);
    } else if (placing.hold_old) {
        old = Fd(::open(to.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!old) {
            if (errno == ENOENT) return false;
            raise_file_error(errno, to);
        }
        if (!lock(old.get(), to) || !names(to, old.get())) raise(kErrLockViolation);
        at_step("old file held");
    }
    remove_companion(to, placing);
    if (::rename(from.c_str(), to.c_str()) != 0) raise_file_error(errno, to);
    return true;
}

// The file's bytes on the disk, and any write error that a file system
// tells only when a descriptor is closed (NFS), before the file is named.
void make_durable(int fd, const std::string& host) {
    if (::fsync(fd) != 0) raise_file_error(errno, host);
    int probe = ::dup(fd);
    if (probe < 0 || ::close(probe) != 0) raise_file_error(errno, host);
}

}  // namespace

Fd& Fd::operator=(Fd&& o) noexcept {
    if (this != &o) {
        reset();
        fd_ = o.release();
    }
    return *this;
}

int Fd::release() {
    int f = fd_;
    fd_ = -1;
    return f;
}

void Fd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<FileId> id_of(const std::string& host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return std::nullopt;
    return id_from(st);
}

std::optional<FileId> id_of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return id_from(st);
}

bool names(const std::string& host, int fd) {
    auto by_name = id_of(host);
    return by_name && by_name == id_of(fd);
}

std::string folder_of(const std::string& host) {
    auto pos = host.find_last_of('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return host.substr(0, pos);
}

Fd hold(const std::string& host, int flags) {
    Fd fd(::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) raise_file_error(errno, host);
    // A descriptor let go here held no lock of a connection: SQLite keeps
    // none outside a statement.
    if (!lock(fd.get(), host) || !names(host, fd.get())) return {};
    return fd;
}

bool held(const std::string& host) {
    Fd fd(::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return false;
    return ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

bool unlink_held(const std::string& host, int fd) {
    int e = unlink_if_held(host, fd);
    if (e > 0) raise_file_error(e, host);
    return e == 0;
}

void read_blocks(int fd, const std::string& host, const std::function<void(std::string_view block)>& fn) {
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            raise_file_error(errno, host);
        }
        if (n == 0) return;
        fn(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    }
}

namespace {

// A file system that cannot sync a folder has nothing more to offer.
bool no_folder_sync(int e) { return e == EINVAL || e == EOPNOTSUPP; }

}  // namespace

void sync_folder_of(const std::string& host) {
    Fd dir(::open(folder_of(host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) raise_file_error(errno, host);
    if (::fsync(dir.get()) != 0 && !no_folder_sync(errno)) raise_file_error(errno, host);
}

bool folder_can_sync(const std::string& host) {
    // By the folder's whole path, whatever the current folder.
    static std::map<std::string, bool> known;
    char* real = ::realpath(folder_of(host).c_str(), nullptr);
    // A folder that cannot be looked at or synced for another cause is not
    // taken for one that cannot be synced; its store meets the cause.
    if (!real) return true;
    const std::string folder = real;
    std::free(real);
    if (auto it = known.find(folder); it != known.end()) return it->second;
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return true;
    const bool can = ::fsync(dir.get()) == 0 || !no_folder_sync(errno);
    known.emplace(folder, can);
    return can;
}

NewFile::NewFile(std::string target, mode_t mode) : target_(std::move(target)) {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) raise(kErrAccessDenied);
    if (unnamed_files()) {
        Fd fd(::open(folder_of(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            fd_ = std::move(fd);
            at_step("new file held");
            return;
        }
        // Whatever failed, a temporary name is tried: its failure, if any,
        // is the one that tells.
    }
    std::string name;
    fd_ = open_under_temp_name(target_, mode, name);
    temp_ = name;
    at_step("new file held");
}

NewFile::~NewFile() {
    if (fd_ && !temp_.empty()) unlink_if_held(temp_, fd_.get());
}

void NewFile::write(std::string_view bytes) {
    if (!fd_) raise(kErrAccessDenied);
    if (!detail::write_all(fd_.get(), bytes)) raise_file_error(errno, target_);
}

void NewFile::move_to_temp_name() {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) raise_file_error(errno, target_);
    const mode_t mode = st.st_mode & 07777;
    std::string name;
    Fd unnamed = std::exchange(fd_, open_under_temp_name(target_, mode, name));
    temp_ = name;
    if (::fchmod(fd_.get(), mode) != 0 || ::lseek(unnamed.get(), 0, SEEK_SET) != 0) raise_file_error(errno, target_);
    read_blocks(unnamed.get(), target_, [&](std::string_view block) { write(block); });
    make_durable(fd_.get(), target_);
}

void NewFile::place(const Placing& placing) {
    if (!fd_) raise(kErrAccessDenied);
    make_durable(fd_.get(), target_);
    at_step("replacement written");
    bool free_name = false;
    for (int attempt = 0;; ++attempt) {
        // A free name is taken in one step that fails when it is not free.
        if (temp_.empty() ? link_unnamed(fd_.get(), target_) : take_free_name(temp_, target_)) {
            temp_.clear();
            free_name = true;
            break;
        }
        if (errno != EEXIST) {
            if (!temp_.empty()) raise_file_error(errno, target_);
            // An unnamed file that cannot be linked (no /proc, no right to
            // link by descriptor) goes under a temporary name.
            move_to_temp_name();
            continue;
        }
        if (placing.only_free) raise(kErrLockViolation);
        if (temp_.empty()) {
            temp_ = link_under_temp_name(fd_.get(), target_);
            if (temp_.empty()) move_to_temp_name();
            at_step("replacement named");
        }
        if (replace_old(temp_, target_, placing)) {
            temp_.clear();
            break;
        }
        if (attempt == 2) raise(kErrLockViolation);  // the name comes and goes
    }
    note_entry_changed(target_);
    // What fails once the file has its name takes the name back: a failure
    // leaves no file of it.
    try {
        if (free_name) remove_companion(target_, placing);  // an earlier file's, left without it
        at_step("file named");
        sync_folder_of(target_);
    } catch (const RtError&) {
        unlink_if_held(target_, fd_.get());
        throw;
    }
}

void place_file(const std::string& from, int from_fd, const std::string& to, const Placing& placing) {
    if (!names(from, from_fd)) raise(kErrLockViolation);
    make_durable(from_fd, from);
    for (int attempt = 0;; ++attempt) {
        if (!placing.hold_old) {
            if (::rename(from.c_str(), to.c_str()) != 0) raise_file_error(errno, to);
            break;
        }
        if (take_free_name(from, to)) {
            remove_companion(to, placing);
            break;
        }
        if (errno != EEXIST) raise_file_error(errno, to);
        if (replace_old(from, to, placing)) break;
        if (attempt == 2) raise(kErrLockViolation);
    }
    note_entry_changed(from);
    note_entry_changed(to);
    at_step("file named");
    sync_folder_of(to);
    if (folder_of(from) != folder_of(to)) sync_folder_of(from);
}

Fd copy_over(int from_fd, const std::string& from, const std::string& to, const Placing& placing) {
    struct stat st {};
    if (::fstat(from_fd, &st) != 0) raise_file_error(errno, from);
    if (!S_ISREG(st.st_mode)) raise(kErrAccessDenied);
    if (id_of(to) == id_from(st)) raise(kErrAccessDenied);
    const mode_t mode = st.st_mode & 07777;
    NewFile out(to, mode);
    if (::fchmod(out.fd(), mode) != 0) raise_file_error(errno, to);
    if (::lseek(from_fd, 0, SEEK_SET) != 0) raise_file_error(errno, from);
    read_blocks(from_fd, from, [&](std::string_view block) { out.write(block); });
    out.place(placing);
    return out.release();
}

void remove_leftovers(const std::string& target) {
    for (int slot = 1; slot <= kTempSlots; ++slot) clear_leftover(temp_name(target, slot));
}

void set_unnamed_files(bool allowed) { unnamed_files() = allowed; }

}  // namespace held

ReplacementFile::ReplacementFile(std::string_view dos_name) : file_(host_path_for_new_file(dos_name), 0600) {}

void ReplacementFile::commit() {
    file_.place();
    file_.release();  // let go: the file is in its place
}

void remove_replacement_leftovers(std::string_view dos_name) {
    std::string target;
    if (trap([&] { target = host_path_in_folder(dos_name); })) return;
    held::remove_leftovers(target);
}

}  // namespace rt
