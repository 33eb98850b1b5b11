// What a power cut meets: every name that the runtime gives a file it wrote
// must be durable once the operation has returned. The file's bytes are
// synced before it takes the name, and its folder after. The calls are seen
// through the shims of this program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// be durable. Gives the calls that gave names.
std::vector<std::string> names_given(const std::function<void()>& operation) {
    shim::events.clear();
    shim::recording = true;
    auto code = trap(operation);
    shim::recording = false;
    EXPECT_EQ(code, std::nullopt);
    std::vector<std::string> given;
    const std::vector<shim::Event>& events = shim::events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const shim::Event& e = events[i];
        if (e.kind != shim::Event::name) continue;
        given.push_back(e.what);
        bool synced_before = false, folder_after = false;
        for (std::size_t j = 0; j < i; ++j) synced_before |= events[j].kind == shim::Event::sync && events[j].file == e.file;
        for (std::size_t j = i + 1; j < events.size(); ++j)
            folder_after |= events[j].kind == shim::Event::sync && events[j].file == e.folder;
        EXPECT_TRUE(synced_before) << e.what << ": the file's bytes were not synced before it had the name";
        EXPECT_TRUE(folder_after) << e.what << ": the folder was not synced after the name was given";
    }
    return given;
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
