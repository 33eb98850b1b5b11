/*
 * Turns DOS names in CP437 into host paths and does the file work on them, turning errno values
 * into numbered run-time errors. A name goes through resolve, which walks it part by part and has
 * find_entry match each against the disk, exact spelling first and then case-blind. While a
 * ListingScope lives, directories that were read stay in one process-wide cache keyed by device
 * and inode, so repeated look-ups need not read them again. Code that creates, renames or deletes
 * an entry in that time has to call note_entry_changed, or later look-ups work from an old
 * listing. Names given back to the program are converted to CP437, and the ones that do not
 * survive the round trip are left out of find_files or, for directories, remembered.
 */
#include "runtime/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <unordered_map>

#include "runtime/cp437.h"
#include "runtime/error.h"
#include "runtime/held_files.h"
#include "runtime/host_files.h"

namespace rt {

namespace detail {

std::string last_part(const std::string& host) {
    auto pos = host.find_last_of('/');
    return pos == std::string::npos ? host : host.substr(pos + 1);
}

// An empty dir gives the bare name, so a relative path stays relative instead of starting at the
// root.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Uses lstat, so a symbolic link whose target is missing still counts as an existing entry.
bool lexists(const std::string& host) {
    struct stat st {};
    return ::lstat(host.c_str(), &st) == 0;
}

// Goes on after short writes and interrupted calls until all bytes are out. On false, errno still
// holds the reason and part of the data may have been written.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace detail

namespace {

using detail::ascii_upper;
using detail::join;
using detail::last_part;
using detail::lexists;

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

// Folds only a to z. Letters in the upper half of CP437 must match byte for byte.
bool same_blind(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

// CP437 name parts to host bytes: ASCII stays, the upper half becomes UTF-8.
std::string to_host(std::string_view dos) {
    std::string out;
    out.reserve(dos.size());
    for (char c : dos) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            append_utf8(out, cp437_to_unicode(b));
    }
    return out;
}

bool ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII is the same in both.
std::string to_dos(std::string_view host) { return ascii(host) ? std::string(host) : utf8_to_cp437(host); }

// Host directories handed out as DOS texts that do not convert back
// losslessly, so that setting them as current again finds them.
std::map<std::string, std::string>& remembered_dirs() {
    static std::map<std::string, std::string> m;
    return m;
}

// When two directories give the same lossy text, the one converted last is the one that text leads
// back to.
std::string dos_text_of_dir(const std::string& host) {
    std::string dos = to_dos(host);
    if (to_host(dos) != host) remembered_dirs()[dos] = host;
    return dos;
}

bool is_dir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using held::Fd;

// --- Listings ---

// The names of a directory, as they stand (host bytes), each with its DOS
// text.
class Listing {
public:
    // Device and inode identify the directory, so that different paths to it share one listing.
    dev_t dev = 0;
    ino_t ino = 0;

    std::size_t size() const { return starts_.size(); }
    // A name runs to the start of the next one, less its NUL. With "AB" and "C" stored, starts_ is
    // 0 and 3, so name 0 has 3 - 0 - 1 = 2 bytes. The view points into bytes_ and ends its life
    // when add makes that string grow.
    std::string_view host(std::size_t i) const {
        return std::string_view(bytes_).substr(starts_[i], (i + 1 < size() ? starts_[i + 1] : bytes_.size()) - starts_[i] - 1);
    }
    std::string_view dos(std::size_t i) const {
        if (!(flags_[i] & kOtherDos)) return host(i);
        return other_dos_.at(i);
    }
    bool lossless(std::size_t i) const { return !(flags_[i] & kLossy); }
    bool gone(std::size_t i) const { return flags_[i] & kGone; }
    void set_gone(std::size_t i, bool gone) {
        flags_[i] = static_cast<std::uint8_t>(gone ? flags_[i] | kGone : flags_[i] & ~kGone);
    }
    void reserve(std::size_t names) {
        starts_.reserve(names);
        flags_.reserve(names);
        bytes_.reserve(names * 16);
    }
    // The start is pushed first, so size() already counts the new name and size() - 1 is its
    // index. The caller makes sure that the name is not yet listed.
    void add(std::string_view name) {
        starts_.push_back(bytes_.size());
        bytes_.append(name);
        bytes_ += '\0';
        std::uint8_t flags = 0;
        // ASCII is the same in both.
        if (!ascii(name)) {
            std::string dos = to_dos(name);
            if (to_host(dos) != name) flags |= kLossy;
            if (dos != name) {
                flags |= kOtherDos;
                other_dos_[size() - 1] = std::move(dos);
            }
        }
        flags_.push_back(flags);
    }
    // Compares host bytes exactly and also finds names marked as gone, which lets
    // note_entry_changed bring one back instead of adding it twice.
    std::optional<std::size_t> find(std::string_view name) const {
        for (std::size_t i = 0; i < size(); ++i)
            if (host(i) == name) return i;
        return std::nullopt;
    }

private:
    // Bits that combine: a name can have a DOS text of its own, lose something in conversion and
    // be gone, all at once.
    static constexpr std::uint8_t kOtherDos = 1, kLossy = 2, kGone = 4;
    std::string bytes_;  // the names, each ended by a NUL
    std::vector<std::size_t> starts_;
    std::vector<std::uint8_t> flags_;
    std::unordered_map<std::size_t, std::string> other_dos_;
};

struct Listings {
    int scopes = 0;
    // A list and not a vector, because scope_listing hands out pointers to its elements and they
    // must stay valid when further directories are added.
    std::list<Listing> dirs;
};

Listings& listings() {
    static Listings l;
    return l;
}

// The names of dir, read now in few large reads; false with errno set when it
// cannot be read.
bool read_listing(const std::string& dir, Listing& out) {
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.get() < 0) return false;
    struct stat st {};
    // The directory's size only gives a guess for the reservation. A wrong guess costs memory or a
    // reallocation, not names.
    if (::fstat(d.get(), &st) == 0) out.reserve(static_cast<std::size_t>(st.st_size) / 32);
    std::vector<char> buf(std::size_t{1} << 18);
    for (;;) {
        const long n = ::syscall(SYS_getdents64, d.get(), buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        // Records differ in length, so the step to the next one is the record's own d_reclen.
        for (long at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buf.data() + at);
            const char* name = e->d_name;
            if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))) out.add(name);
            at += e->d_reclen;
        }
    }
}

// The scope's listing of the directory (read now when it has none), or null
// outside a scope.
Listing* scope_listing(const std::string& dir) {
    Listings& l = listings();
    if (l.scopes == 0) return nullptr;
    struct stat st {};
    // stat follows symbolic links, so a link to a directory shares the listing of its target.
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    for (Listing& known : l.dirs)
        if (known.dev == st.st_dev && known.ino == st.st_ino) return &known;
    Listing fresh;
    fresh.dev = st.st_dev;
    fresh.ino = st.st_ino;
    // A failed read is not cached. The caller then reads the directory itself, which sets errno
    // for its own error report.
    if (!read_listing(dir, fresh)) return nullptr;
    l.dirs.push_back(std::move(fresh));
    return &l.dirs.back();
}

// The names of dir, from the scope's listing or read into `own`; null with
// errno set when the directory cannot be read.
const Listing* listing_of(const std::string& dir, Listing& own, bool& listed) {
    // The result points either into the cache or at own, so own has to outlive it. listed tells
    // the caller that the names may come from an earlier read and could be out of date.
    if (Listing* l = scope_listing(dir)) {
        listed = true;
        return l;
    }
    listed = false;
    if (!read_listing(dir, own)) return nullptr;
    return &own;
}

// The entry of dir that is name, exactly or else case-blind.
std::optional<std::string> find_entry(const std::string& dir, const std::string& name) {
    const std::string where = dir.empty() ? "." : dir;
    // The exact spelling wins and costs no directory read. With both "Readme" and "README"
    // present, each is reached by its own spelling.
    if (lexists(join(where, name))) return name;
    Listing own;
    bool listed = false;
    const Listing* listing = listing_of(where, own, listed);
    if (!listing) return std::nullopt;
    std::vector<std::string> hits;
    // The comparison is made on the CP437 texts, the form in which the program knows the names.
    const std::string dos_name = to_dos(name);
    for (std::size_t i = 0; i < listing->size(); ++i)
        if (!listing->gone(i) && same_blind(listing->dos(i), dos_name)) hits.emplace_back(listing->host(i));
    // Sorting makes the choice independent of the directory's order: "readme" with "README" and
    // "Readme" on disk gives "README", since capitals sort first.
    std::sort(hits.begin(), hits.end());
    // A name of a listing made earlier may have gone since.
    for (const std::string& hit : hits)
        if (!listed || lexists(join(where, hit))) return hit;
    return std::nullopt;
}

// Only A and B can have a root, taken from the environment at each use. Any other letter, an unset
// or empty variable, or a path that is not a directory raises kErrDriveNotReady.
std::string drive_root(char letter) {
    const char* var = letter == 'A' ? "ZUVO_DRIVE_A" : letter == 'B' ? "ZUVO_DRIVE_B" : nullptr;
    const char* dir = var ? std::getenv(var) : nullptr;
    if (!dir || !*dir || !is_dir(dir)) raise(kErrDriveNotReady);
    return dir;
}

// How resolve takes the last part of a name.
enum class LastPart { found, found_or_new, upper };

// Builds the host path from left to right, each part looked up in the path found so far. For
// "docs\new.txt" with "DOCS" on disk and no such file in it, found gives "DOCS/new.txt" and
// found_or_new gives "DOCS/NEW.TXT". A missing part before the last stays as typed, so the later
// system call fails on it.
std::string resolve(std::string_view dos, LastPart last) {
    const bool new_file = last != LastPart::found;
    std::string base;
    std::string_view rest = dos;
    if (rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
        // There is no current directory per drive: "A:X" and "A:\X" both start at the drive's
        // root, because leading separators are skipped below.
        base = drive_root(ascii_upper(rest[0]));
        rest.remove_prefix(2);
    } else if (!rest.empty() && is_separator(rest.front())) {
        base = "/";
    }
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && is_separator(rest[i])) ++i;
        std::size_t j = i;
        while (j < rest.size() && !is_separator(rest[j])) ++j;
        // Doubled and trailing separators give no empty parts, so "A\\B\" has the same two parts
        // as "A\B".
        if (j > i) parts.push_back(to_host(rest.substr(i, j - i)));
        i = j;
    }
    std::string path = base;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        std::string name = part;
        // The last part is not looked up here: an existing "Readme.txt" is passed over and the
        // path ends in "README.TXT".
        if (last == LastPart::upper && k + 1 == parts.size())
            name = ascii_upper(part);
        else if (part != "." && part != "..") {
            if (auto hit = find_entry(path, part))
                name = *hit;
            else if (new_file && k + 1 == parts.size())
                name = ascii_upper(part);
        }
        path = join(path, name);
    }
    // An empty name stands for the current directory.
    if (path.empty()) path = base.empty() ? "." : base;
    return path;
}

std::string parent_of(const std::string& host) { return held::folder_of(host); }

DateTime local_time(std::time_t t) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    // struct tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string& program_path_override() {
    static std::string p;
    return p;
}

std::string program_file() {
    // A path set through set_program_path comes before the one the system reports.
    if (!program_path_override().empty()) return program_path_override();
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no ending NUL, so the length has to come from its result.
    return std::string(buf, static_cast<std::size_t>(n));
}

// After a mismatch the last "*" takes one more character and matching restarts behind it. With
// "ABAC" and "*AC", the A matches, B fails against C, the star grows to "A" and then "AB", and
// "AC" matches the rest. A dot is an ordinary character, so "*.*" needs a dot in the name.
bool mask_match(std::string_view name, std::string_view mask) {
    // Iterative glob with one backtrack point for the last "*".
    std::size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || ascii_upper(mask[m]) == ascii_upper(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            mark = n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    // The name is used up, so what is left of the mask may only be stars, which match nothing at
    // all.
    return m == mask.size();
}

}  // namespace

// ENOENT alone cannot tell a missing file from a missing folder; raise_file_error makes that
// distinction before it comes here.
int dos_error_of(int e) {
    switch (e) {
        case ENOENT: return kErrFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return kErrPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST:
        case ENOTEMPTY: return kErrAccessDenied;
        case EMFILE:
        case ENFILE: return 7004;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kErrDiskFull;
        case EBUSY:
        case ETXTBSY:
        case EAGAIN: return kErrSharingViolation;
        case EIO:
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM: return kErrDriveNotReady;
        default: return 7031;  // general failure
    }
}

// Takes the errno value as an argument because is_dir makes a system call of its own that can
// change errno.
void raise_file_error(int e, const std::string& host_file) {
    if (e == ENOENT && !is_dir(parent_of(host_file))) raise(kErrPathNotFound);
    raise(dos_error_of(e));
}

// When nothing matches, the last part keeps the spelling given, unlike in the two functions below.
std::string host_path(std::string_view dos_name) { return resolve(dos_name, LastPart::found); }

std::string host_path_for_new_file(std::string_view dos_name) { return resolve(dos_name, LastPart::found_or_new); }

std::string host_path_in_folder(std::string_view dos_name) { return resolve(dos_name, LastPart::upper); }

// Only regular files count, also through a symbolic link; a directory gives false. A name on a
// drive that is not ready raises an error instead.
bool file_exists(std::string_view dos_name) {
    struct stat st {};
    return ::stat(host_path(dos_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void copy_file(std::string_view from, std::string_view to) {
    std::string src = host_path(from);
    // An existing target is found case-blind and keeps its spelling on disk; a new one gets an
    // upper-case name.
    std::string dst = host_path_for_new_file(to);
    Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) raise_file_error(errno, src);
    held::copy_over(in.get(), src, dst);
}

void rename_file(std::string_view from, std::string_view to) {
    std::string src = host_path(from);
    std::string dst = host_path_for_new_file(to);
    if (!lexists(src)) raise_file_error(ENOENT, src);
    // rename would silently replace an existing target, so it is refused beforehand. A change of
    // case alone is refused too: for "readme" to "README" the target resolves to the existing
    // "readme".
    if (lexists(dst)) raise(kErrAccessDenied);
    if (!is_dir(parent_of(dst))) raise(kErrPathNotFound);
    if (::rename(src.c_str(), dst.c_str()) != 0) raise_file_error(errno, dst);
    // Both names changed: the old one is marked as gone and the new one added in the listings that
    // are held.
    note_entry_changed(src);
    note_entry_changed(dst);
}

void replace_file(std::string_view from, std::string_view to) {
    std::string src = host_path(from);
    std::string dst = host_path_for_new_file(to);
    if (!lexists(src)) raise_file_error(ENOENT, src);
    // Checked before the open, since a directory can be opened for reading without an error.
    if (is_dir(src) || is_dir(dst)) raise(kErrAccessDenied);
    // O_NONBLOCK keeps the open from waiting when the name is a pipe without a writer, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.get() < 0) raise_file_error(errno, src);
    held::place_file(src, in.get(), dst, {});
}

void delete_file(std::string_view dos_name) {
    std::string p = host_path(dos_name);
    // is_dir follows links, so a symbolic link to a directory is refused as well, though unlink
    // could remove it.
    if (is_dir(p)) raise(kErrAccessDenied);
    if (::unlink(p.c_str()) != 0) raise_file_error(errno, p);
    note_entry_changed(p);
}

void make_directory(std::string_view dos_name) {
    // A new directory keeps the spelling given, where new files get upper case. If one exists in
    // another case, the name resolves to it and mkdir fails with EEXIST, which becomes access
    // denied.
    std::string p = host_path(dos_name);
    if (::mkdir(p.c_str(), 0777) != 0) {
        // The directory itself is expected to be missing, so ENOENT can only mean the path leading
        // to it.
        if (errno == ENOENT) raise(kErrPathNotFound);
        raise_file_error(errno, p);
    }
    note_entry_changed(p);
}

std::string current_directory() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) return dos_text_of_dir(buf.data());
        if (errno != ERANGE) raise(dos_error_of(errno));
        // ERANGE means that the path did not fit, so the buffer doubles and the call is repeated.
        buf.resize(buf.size() * 2);
    }
}

void set_current_directory(std::string_view dos_name) {
    // Remembered texts come first, because converting such a text back would give a different host
    // name.
    auto it = remembered_dirs().find(std::string(dos_name));
    std::string p = it != remembered_dirs().end() ? it->second : host_path(dos_name);
    if (::chdir(p.c_str()) != 0) {
        if (errno == ENOENT) raise(kErrPathNotFound);
        raise(dos_error_of(errno));
    }
}

std::string program_directory() { return dos_text_of_dir(parent_of(program_file())); }

std::string program_name() {
    std::string name = to_dos(last_part(program_file()));
    // Cuts at the last dot only: "edit.old.bin" becomes "EDIT.OLD".
    auto dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return ascii_upper(name);
}

void set_program_path(std::string host_file) { program_path_override() = std::move(host_file); }

bool matches_mask(std::string_view name, std::string_view mask) { return mask_match(name, mask); }

// Scopes may nest. The listings live until the outermost one ends, and pointers from scope_listing
// are valid no longer than that.
ListingScope::ListingScope() { ++listings().scopes; }

ListingScope::~ListingScope() {
    if (--listings().scopes == 0) listings().dirs.clear();
}

// The view given to fn points into the listing. If fn causes a name to be added to that same
// listing, the bytes may move, so it has to copy the name first; the added name is then visited
// too.
bool for_each_directory_entry(const std::string& host_dir, const std::function<void(std::string_view)>& fn) {
    Listing own;
    bool listed = false;
    const Listing* listing = listing_of(host_dir, own, listed);
    if (!listing) return false;
    for (std::size_t i = 0; i < listing->size(); ++i)
        if (!listing->gone(i)) fn(listing->host(i));
    return true;
}

// Looks at the disk to see whether the entry exists now, so one call serves for creation, deletion
// and both ends of a rename. It must come after the change. Directories without a held listing
// need nothing, as they are read when first asked for.
void note_entry_changed(const std::string& host_file) {
    Listings& l = listings();
    if (l.scopes == 0 || l.dirs.empty()) return;
    struct stat st {};
    if (::stat(parent_of(host_file).c_str(), &st) != 0) return;
    for (Listing& known : l.dirs) {
        if (known.dev != st.st_dev || known.ino != st.st_ino) continue;
        const std::string name = last_part(host_file);
        const bool exists = lexists(host_file);
        if (auto i = known.find(name)) known.set_gone(*i, !exists);
        else if (exists) known.add(name);
        return;
    }
}

std::vector<DirEntry> find_files(std::string_view mask) {
    std::string_view dir_part, name_mask = mask;
    auto sep = mask.find_last_of("\\/");
    if (sep != std::string_view::npos) {
        // The separator stays with the directory part: for "\*.TXT" it is "\", the root, where an
        // empty part would mean the current directory.
        dir_part = mask.substr(0, sep + 1);
        name_mask = mask.substr(sep + 1);
    } else if (mask.size() >= 2 && mask[1] == ':') {
        dir_part = mask.substr(0, 2);
        name_mask = mask.substr(2);
    }
    std::string dir = dir_part.empty() ? "." : host_path(dir_part);
    if (!name_mask.empty() && name_mask.find_first_of("*?") == std::string_view::npos) {
        // A plain name: the one file that it names, found as every other
        // look-up finds it (the exact name without reading the folder).
        struct stat st {};
        // The folder is checked on its own so that a missing one raises path not found, while a
        // missing file in an existing folder gives an empty result.
        if (::stat(dir.c_str(), &st) != 0) raise(errno == ENOENT ? kErrPathNotFound : dos_error_of(errno));
        if (!S_ISDIR(st.st_mode)) raise(kErrPathNotFound);
        std::vector<DirEntry> out;
        const std::string host = host_path(mask);
        const std::string name = last_part(host);
        if (name.empty() || name[0] == '.' || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return out;
        std::string dos = to_dos(name);
        // A name that does not convert back exactly is left out, as in the listing branch, since
        // the program could not name the file by its DOS text.
        if (to_host(dos) == name && mask_match(dos, name_mask)) out.push_back({std::move(dos), local_time(st.st_mtime)});
        return out;
    }
    Listing own;
    bool listed = false;
    const Listing* listing = listing_of(dir, own, listed);
    if (!listing) {
        if (errno == ENOENT) raise(kErrPathNotFound);
        raise(dos_error_of(errno));
    }
    // What follows the mask's last "*" ends every name it matches; a mask
    // without one matches names of its own length only.
    const std::size_t star = name_mask.rfind('*');
    // For "*.TXT" the tail is ".TXT", so "A.DOC" is dropped by comparing its last four characters.
    // For "A?B" there is no star and only names of three characters go on.
    const std::string_view tail = star == std::string_view::npos ? std::string_view() : name_mask.substr(star + 1);
    const bool tail_plain = tail.find('?') == std::string_view::npos;
    auto may_match = [&](std::string_view dos) {
        if (star == std::string_view::npos) return dos.size() == name_mask.size();
        // A tail with "?" cannot be compared as plain text, so such names pass here. This test
        // only rejects early; mask_match decides.
        return !tail_plain || (dos.size() >= tail.size() && same_blind(dos.substr(dos.size() - tail.size()), tail));
    };
    std::vector<DirEntry> out;
    for (std::size_t i = 0; i < listing->size(); ++i) {
        const std::string_view host = listing->host(i);
        if (listing->gone(i) || host.empty() || host[0] == '.' || !listing->lossless(i) ||
            !may_match(listing->dos(i)) || !mask_match(listing->dos(i), name_mask))
            continue;
        struct stat st {};
        // The stat comes last because it costs a system call per name. Directories and entries
        // that have vanished since the listing was read are skipped.
        if (::stat(join(dir, std::string(host)).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        out.push_back({std::string(listing->dos(i)), local_time(st.st_mtime)});
    }
    // Directory order is arbitrary; sorting by the DOS bytes gives the caller a stable order.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

std::string read_file(std::string_view dos_name) {
    std::string p = host_path(dos_name);
    Fd in(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) raise_file_error(errno, p);
    std::string out;
    held::read_blocks(in.get(), p, [&](std::string_view block) { out.append(block); });
    return out;
}

std::string read_text_file(std::string_view dos_name) {
    // The buffer has to stay short of full for the text to be accepted, so 65519 bytes is the
    // longest file that loads and 65520 raises kErrTextTooLong.
    constexpr std::size_t kLimit = 65520;
    std::string p = host_path(dos_name);
    Fd in(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) raise_file_error(errno, p);
    std::string text(kLimit, '\0');
    std::size_t got = 0;
    while (got < kLimit) {
        ssize_t n = ::read(in.get(), text.data() + got, kLimit - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            raise_file_error(errno, p);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Tested on the bytes read, before the cut at the end mark, so an oversized file is refused
    // even when its mark comes early.
    if (got == kLimit) raise(kErrTextTooLong);
    text.resize(got);
    // 0x1A is the DOS end-of-file character; it and whatever follows are dropped.
    auto eof = text.find('\x1A');
    if (eof != std::string::npos) text.resize(eof);
    return text;
}

}  // namespace rt
