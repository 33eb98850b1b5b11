// What a power cut meets: every name that the runtime gives a file it wrote
// must be durable once the operation has returned. The file's bytes are
// synced before it takes the name, and its folder after. So must every name
// it removes, a database's journal above all: a commit is undone by a
// journal that a power cut brings back.
//
// This program puts its own fsync, rename, link, unlink and open in the
// place of the C library's (the runtime's and SQLite's calls bind to them),
// records what they did and hands each call on.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/database.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/held_files.h"
#include "runtime/output.h"
#include "tests/support/temp_dir.h"

namespace {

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

bool g_recording = false;
std::vector<Event> g_events;
int g_unnamed_error = 0;  // the errno an open for an unnamed file fails with

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

Id id_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

void note_sync(int fd) {
    struct stat st {};
    if (g_recording && ::fstat(fd, &st) == 0) g_events.push_back({Event::sync, id_of(st), {}, "sync"});
}

// A name given at `path`, relative to `dirfd`.
void note_name(int dirfd, const char* path, const char* call) {
    if (!g_recording) return;
    struct stat file {}, folder {};
    std::string p = path;
    auto slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    if (::fstatat(dirfd, path, &file, AT_SYMLINK_NOFOLLOW) != 0 || ::fstatat(dirfd, dir.c_str(), &folder, 0) != 0)
        return;
    g_events.push_back({Event::name, id_of(file), id_of(folder), std::string(call) + " " + p});
}

// The name `path`, relative to `dirfd`, is about to be removed: its folder.
std::optional<Id> folder_of_name(int dirfd, const char* path) {
    if (!g_recording) return std::nullopt;
    std::string p = path;
    auto slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    struct stat folder {};
    if (::fstatat(dirfd, dir.c_str(), &folder, 0) != 0) return std::nullopt;
    return id_of(folder);
}

void note_removal(const std::optional<Id>& folder, const char* path, const char* call) {
    if (g_recording && folder) g_events.push_back({Event::removal, {}, *folder, std::string(call) + " " + path});
}

}  // namespace

extern "C" {

int fsync(int fd) {
    static auto real = next<int (*)(int)>("fsync");
    int rc = real(fd);
    if (rc == 0) note_sync(fd);
    return rc;
}

int fdatasync(int fd) {
    static auto real = next<int (*)(int)>("fdatasync");
    int rc = real(fd);
    if (rc == 0) note_sync(fd);
    return rc;
}

int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    int rc = real(from, to);
    if (rc == 0) note_name(AT_FDCWD, to, "rename");
    return rc;
}

int renameat(int fromdir, const char* from, int todir, const char* to) {
    static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    int rc = real(fromdir, from, todir, to);
    if (rc == 0) note_name(todir, to, "renameat");
    return rc;
}

int renameat2(int fromdir, const char* from, int todir, const char* to, unsigned int flags) {
    static auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    int rc = real(fromdir, from, todir, to, flags);
    if (rc == 0) note_name(todir, to, "renameat2");
    return rc;
}

int link(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("link");
    int rc = real(from, to);
    if (rc == 0) note_name(AT_FDCWD, to, "link");
    return rc;
}

int linkat(int fromdir, const char* from, int todir, const char* to, int flags) {
    static auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    int rc = real(fromdir, from, todir, to, flags);
    if (rc == 0) note_name(todir, to, "linkat");
    return rc;
}

int unlink(const char* path) {
    static auto real = next<int (*)(const char*)>("unlink");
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
    if ((flags & O_TMPFILE) == O_TMPFILE && g_unnamed_error) {
        errno = g_unnamed_error;
        return -1;
    }
    return real(path, flags, mode);
}

}  // extern "C"

namespace {

using namespace rt;
using namespace rt::db;
namespace fs = std::filesystem;

constexpr Selector kSel = Selector::system;
constexpr Selector kOther = Selector::master;

// Runs the operation while the calls are recorded: every name it gave must
// be durable, and so must every name it removed. Gives the calls of `kind`.
std::vector<std::string> recorded(const std::function<void()>& operation, Event::Kind kind) {
    g_events.clear();
    g_recording = true;
    auto code = trap(operation);
    g_recording = false;
    EXPECT_EQ(code, std::nullopt);
    std::vector<std::string> calls;
    for (std::size_t i = 0; i < g_events.size(); ++i) {
        const Event& e = g_events[i];
        if (e.kind == Event::sync) continue;
        if (e.kind == kind) calls.push_back(e.what);
        bool synced_before = false, folder_after = false;
        for (std::size_t j = 0; j < i; ++j) synced_before |= g_events[j].kind == Event::sync && g_events[j].file == e.file;
        for (std::size_t j = i + 1; j < g_events.size(); ++j)
            folder_after |= g_events[j].kind == Event::sync && g_events[j].file == e.folder;
        if (e.kind == Event::name) {
            EXPECT_TRUE(synced_before) << e.what << ": the file's bytes were not synced before it had the name";
            EXPECT_TRUE(folder_after) << e.what << ": the folder was not synced after the name was given";
        } else {
            EXPECT_TRUE(folder_after) << e.what << ": the folder was not synced after the name was removed";
        }
    }
    return calls;
}

std::vector<std::string> names_given(const std::function<void()>& operation) {
    return recorded(operation, Event::name);
}

std::vector<std::string> names_removed(const std::function<void()>& operation) {
    return recorded(operation, Event::removal);
}

bool has_journal(const std::vector<std::string>& removed) {
    return std::any_of(removed.begin(), removed.end(), [](const std::string& r) { return r.ends_with("-journal"); });
}

class DurableNames : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { held::set_unnamed_files(GetParam()); }
    void TearDown() override {
        held::set_unnamed_files(true);
        g_unnamed_error = 0;
        close_database(kSel);
        close_database(kOther);
    }
    std::string path(const std::string& name) const { return dir.str() + "/" + name; }
    void make_database(const std::string& name) {
        create_database(kSel, path(name));
        append_record(kSel, "Books", SystemRecord{"n", name});
        close_database(kSel);
    }
    zuvo_test::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(NewFiles, DurableNames, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Unnamed" : "TemporaryName"; });

TEST_P(DurableNames, EveryFileWrittenAndNamedSurvivesAPowerCut) {
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> operation;
    };
    const std::vector<Case> cases = {
        {"a new text file", [] {},
         [&] {
             ReplacementFile f(path("SHOP.CFG"));
             f.write("colours");
             f.commit();
         }},
        {"a text file replaced", [&] { zuvo_test::write_file(path("ZUVO.CFG"), "old"); },
         [&] {
             ReplacementFile f(path("ZUVO.CFG"));
             f.write("new");
             f.commit();
         }},
        {"an invoice written", [&] { zuvo_test::write_file(path("INVOICE.TXT"), "old"); },
         [&] {
             open_output(path("INVOICE.TXT"));
             write_output("an invoice\n");
             close_output();
         }},
        {"a new database file", [] {}, [&] { create_database(kSel, path("NEW.DBA")); }},
        {"a database file replaced", [&] { make_database("OLD.DBA"); }, [&] { create_database(kSel, path("OLD.DBA")); }},
        {"a database file copied", [&] { make_database("SRC.DBA"); },
         [&] { copy_database_file(path("SRC.DBA"), path("DST.DBA")); }},
        {"a salvaged copy in its file's place", [&] { make_database("CAT.DBA"); },
         [&] {
             open_invalid_database(kSel, path("CAT.DBA"));
             copy_database(kSel, path("$$TEMP.DBA"), kOther);
             close_database(kSel);
             close_database_as(kOther, path("CAT.DBA"));
         }},
        {"a built data file in its place",
         [&] {
             make_database("SHOP.DAT");
             make_database("SHOP.DA$");
         },
         [&] { replace_database(path("SHOP.DA$"), path("SHOP.DAT")); }},
        {"a program copied", [&] { zuvo_test::write_file(path("ZUVO.PRG"), "program"); },
         [&] { copy_file(path("ZUVO.PRG"), path("SHOP.EX$")); }},
        {"a built program in its place", [&] { zuvo_test::write_file(path("SHOP.EX$"), "program"); },
         [&] { replace_file(path("SHOP.EX$"), path("SHOP.EXE")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        EXPECT_FALSE(names_given(c.operation).empty());
        close_database(kSel);
    }
}

// A store that has returned is kept by a power cut: a commit removes its
// journal, which would else come back and be played into the file, and
// syncs the folder after, before it returns.
TEST_P(DurableNames, EveryStoreOfADatabaseFileSurvivesAPowerCut) {
    const NewIndex index{"SYSTEM", 20, 4};
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> operation;
        bool journal;  // a journal is removed
    };
    const std::vector<Case> cases = {
        {"a quantity committed", [&] { create_database(kSel, path("Q.ORD")); },
         [&] {
             Transaction t(kSel);
             append_record(kSel, "Books", SystemRecord{"1", "2"});
             t.commit();
         },
         true},
        {"a record stored on its own", [&] { create_database(kSel, path("R.ORD")); },
         [&] { append_record(kSel, "Books", SystemRecord{"1", "2"}); }, true},
        {"a product text with its keys", [&] { create_database(kSel, path("P.DBA"), {}, {&index, 1}); },
         [&] {
             Transaction t(kSel);
             IndexHandle cnt = create_index(kSel, "Books-cnt", 5, 4);
             for (int i = 0; i < 100; ++i)
                 insert_key(cnt, std::to_string(i), append_record(kSel, "Books", SystemRecord{"n", std::string(300, 'x')}));
             t.commit();
         },
         true},
        {"an order emptied",
         [&] {
             create_database(kSel, path("E.ORD"));
             append_record(kSel, "Books", SystemRecord{"1", "2"});
         },
         [&] { empty_database(kSel); }, true},
        {"a store once the file has its name back",
         [&] {
             create_database(kSel, path("B.ORD"), {.hold = true});
             append_record(kSel, "Books", SystemRecord{"1", "2"});
             fs::remove(path("B.ORD"));
         },
         [&] {
             restore_name(kSel);
             append_record(kSel, "Books", SystemRecord{"3", "4"});
         },
         true},
        {"a new catalog with its index", [] {}, [&] { create_database(kSel, path("NEW.DBA"), {}, {&index, 1}); },
         false},
        {"a database file deleted", [&] { make_database("GONE.DBA"); }, [&] { delete_database(path("GONE.DBA")); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const auto removed = names_removed(c.operation);
        EXPECT_EQ(has_journal(removed), c.journal);
        close_database(kSel);
    }
    EXPECT_FALSE(fs::exists(path("GONE.DBA")));
}

// Unnamed files that cannot be made, for whatever reason, give way to a
// temporary name.
TEST_P(DurableNames, AnUnnamedFileThatCannotBeMadeGivesWayToATemporaryName) {
    for (int error : {EOPNOTSUPP, EISDIR, EINVAL, EPERM, EIO}) {
        SCOPED_TRACE(error);
        fs::remove(path("INVOICE.TXT"));
        g_unnamed_error = error;
        auto given = names_given([&] {
            ReplacementFile f(path("INVOICE.TXT"));
            f.write("text");
            f.commit();
        });
        EXPECT_EQ(given, std::vector<std::string>{"renameat2 " + path("INVOICE.TXT")});
        EXPECT_EQ(zuvo_test::read_file(path("INVOICE.TXT")), "text");
    }
}

}  // namespace
