// What a power cut meets: every name that the runtime gives a file it wrote
// must be durable once the operation has returned. The file's bytes are
// synced before it takes the name, and its folder after. So must every name
// it removes, a database's journal above all: a commit is undone by a
// journal that a power cut brings back. The calls are seen through the
// shims of this program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runtime/database.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/held_files.h"
#include "runtime/output.h"
#include "runtime/tests/sync/shims.h"
#include "tests/support/made_files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rt;
using namespace rt::db;
using zuvo_test::hidden_files;
namespace fs = std::filesystem;

constexpr Selector kSel = Selector::system;
constexpr Selector kOther = Selector::master;

// Runs the operation while the calls are recorded: every name it gave must
// be durable, and so must every name it removed. Gives the calls of `kind`.
std::vector<std::string> recorded(const std::function<void()>& operation, shim::Event::Kind kind) {
    shim::events.clear();
    shim::recording = true;
    auto code = trap(operation);
    shim::recording = false;
    EXPECT_EQ(code, std::nullopt);
    std::vector<std::string> calls;
    const std::vector<shim::Event>& events = shim::events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const shim::Event& e = events[i];
        if (e.kind == shim::Event::sync) continue;
        if (e.kind == kind) calls.push_back(e.what);
        bool synced_before = false, folder_after = false;
        for (std::size_t j = 0; j < i; ++j) synced_before |= events[j].kind == shim::Event::sync && events[j].file == e.file;
        for (std::size_t j = i + 1; j < events.size(); ++j)
            folder_after |= events[j].kind == shim::Event::sync && events[j].file == e.folder;
        if (e.kind == shim::Event::name) {
            EXPECT_TRUE(synced_before) << e.what << ": the file's bytes were not synced before it had the name";
            EXPECT_TRUE(folder_after) << e.what << ": the folder was not synced after the name was given";
        } else {
            EXPECT_TRUE(folder_after) << e.what << ": the folder was not synced after the name was removed";
        }
    }
    return calls;
}

std::vector<std::string> names_given(const std::function<void()>& operation) {
    return recorded(operation, shim::Event::name);
}

std::vector<std::string> names_removed(const std::function<void()>& operation) {
    return recorded(operation, shim::Event::removal);
}

bool has_journal(const std::vector<std::string>& removed) {
    return std::any_of(removed.begin(), removed.end(), [](const std::string& r) { return r.ends_with("-journal"); });
}

// A file made, new or in the place of an old one, by one operation.
struct Made {
    const char* what;
    std::function<void()> before;
    std::function<void()> operation;
    std::string file;
};

class DurableNames : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { held::set_unnamed_files(GetParam()); }
    void TearDown() override {
        held::set_unnamed_files(true);
        shim::reset();
        close_database(kSel);
        close_database(kOther);
    }
    std::string path(const std::string& name) const { return dir.str() + "/" + name; }
    void make_database(const std::string& name) {
        create_database(kSel, path(name));
        append_record(kSel, "Books", SystemRecord{"n", name});
        close_database(kSel);
    }
    // Files made in this folder.
    std::vector<Made> made_files() {
        return {
            {"an order file made", [] {}, [this] { create_database(kSel, path("SHOP.ORD"), {.hold = true}); }, "SHOP.ORD"},
            {"an order file made again", [this] { make_database("SHOP.ORD"); },
             [this] { create_database(kSel, path("SHOP.ORD"), {.hold = true}); }, "SHOP.ORD"},
            {"a new text file", [] {},
             [this] {
                 ReplacementFile f(path("SHOP.CFG"));
                 f.write("colours");
                 f.commit();
             },
             "SHOP.CFG"},
            {"a program copied",
             [this] {
                 zuvo_test::write_file(path("ZUVO.PRG"), "program");
                 ::chmod(path("ZUVO.PRG").c_str(), 0775);
             },
             [this] { copy_file(path("ZUVO.PRG"), path("SHOP.EXE")); }, "SHOP.EXE"},
        };
    }
    zuvo_test::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(NewFiles, DurableNames, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Unnamed" : "TemporaryName"; });

TEST_P(DurableNames, EveryFileWrittenAndNamedSurvivesAPowerCut) {
    // `before` prepares files unrecorded; only `operation` is judged by names_given.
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
             // The copy is held by kOther under a name of its own. The damaged file is closed
             // first, and only then does closing the copy give it that file's name.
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
        // An operation that gave no recorded name would pass the checks in names_given without one
        // being made, so an empty result is a failure.
        EXPECT_FALSE(names_given(c.operation).empty());
        // Some operations, such as creating a database, leave kSel open, and the next case needs
        // it free.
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
        shim::file_system.unnamed_error = error;
        auto given = names_given([&] {
            ReplacementFile f(path("INVOICE.TXT"));
            f.write("text");
            f.commit();
        });
        EXPECT_EQ(given, std::vector<std::string>{"renameat2 " + path("INVOICE.TXT")});
        EXPECT_EQ(zuvo_test::read_file(path("INVOICE.TXT")), "text");
    }
}

mode_t mode_of(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// An unnamed file that can be made but not linked (no /proc in a sandbox, no
// right to link by descriptor) gives way to a temporary name: the file is
// made whole, with its mode, and nothing else is left.
TEST_P(DurableNames, AnUnnamedFileThatCannotBeLinkedGivesWayToATemporaryName) {
    shim::file_system.no_link_by_fd = true;
    const mode_t old_mask = ::umask(077);
    for (const Made& c : made_files()) {
        SCOPED_TRACE(c.what);
        c.before();
        EXPECT_FALSE(names_given(c.operation).empty());
        close_database(kSel);
        EXPECT_EQ(hidden_files(dir.path()), std::set<std::string>{});
    }
    ::umask(old_mask);
    open_database(kSel, path("SHOP.ORD"));
    EXPECT_EQ(chain_names(kSel), std::vector<std::string>{});
    EXPECT_EQ(zuvo_test::read_file(path("SHOP.CFG")), "colours");
    EXPECT_EQ(zuvo_test::read_file(path("SHOP.EXE")), "program");
    EXPECT_EQ(mode_of(path("SHOP.EXE")), 0775u);
}

// A folder that cannot be synced once a new file has its name: the failure
// is told and the name given back, so that no file is left that a failure
// said it did not make (an old file replaced is gone by then).
TEST_P(DurableNames, ANameThatCannotBeMadeDurableIsGivenBack) {
    for (const Made& c : made_files()) {
        SCOPED_TRACE(c.what);
        c.before();
        shim::file_system.folder_sync_error = EIO;
        EXPECT_EQ(trap(c.operation), kErrDriveNotReady);
        shim::file_system.folder_sync_error = 0;
        EXPECT_FALSE(database_open(kSel));
        EXPECT_FALSE(fs::exists(path(c.file)));
        EXPECT_EQ(hidden_files(dir.path()), std::set<std::string>{});
    }
}

}  // namespace

namespace {

// Where a folder cannot be synced at all (EINVAL or EOPNOTSUPP, as on some
// network and shared-folder file systems) the held files take that as all
// the file system offers; so does a store: it is done, reported so, and the
// file stays this program's.
TEST_P(DurableNames, StoresAreDoneWhereNoFolderCanBeSynced) {
    for (int error : {EINVAL, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        shim::file_system.folder_sync_error = error;
        create_database(kSel, path("Q.ORD"), {.hold = true, .keep_copy = true});
        auto store = [&](const std::string& n) {
            return trap([&] {
                Transaction t(kSel);
                append_record(kSel, "Books", SystemRecord{n, n});
                t.commit();
            });
        };
        EXPECT_EQ(store("1"), std::nullopt);
        EXPECT_EQ(store("2"), std::nullopt);
        EXPECT_TRUE(content_kept(kSel));
        EXPECT_EQ(trap([&] { empty_database(kSel); }), std::nullopt);
        EXPECT_EQ(store("3"), std::nullopt);
        EXPECT_TRUE(content_kept(kSel));
        close_database(kSel);
        shim::file_system.folder_sync_error = 0;
        open_database(kSel, path("Q.ORD"));
        EXPECT_EQ(chain_records(kSel, "Books").size(), 1u);
        close_database(kSel);
        delete_database(path("Q.ORD"));
    }
}

}  // namespace
