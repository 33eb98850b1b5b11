// Names taken while another program works on them, on file systems that
// lack a step (a rename that refuses a taken name, hard links) and at the
// instants between two calls, which the shims of this program open up.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runtime/database.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/held_files.h"
#include "runtime/step_hook.h"
#include "runtime/tests/sync/shims.h"
#include "tests/support/errors.h"
#include "tests/support/made_files.h"
#include "tests/support/other_program.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rt;
using namespace rt::db;
using zuvo_test::error_of;
using zuvo_test::hidden_files;
using zuvo_test::make_as;
using zuvo_test::maker_of;
using zuvo_test::OtherProgram;
namespace fs = std::filesystem;

constexpr Selector kSel = Selector::system;
constexpr Selector kOther = Selector::master;
constexpr Access kHeld{.hold = true};

std::string last_part(const std::string& path) { return fs::path(path).filename().string(); }

class TakenNames : public zuvo_test::NewFilesTest {
protected:
    void TearDown() override {
        shim::reset();
        NewFilesTest::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(NewFiles, TakenNames, ::testing::Values(true, false), zuvo_test::new_files_name);

// Where the rename cannot refuse a taken name (NFS), a free name is
// taken by a hard link: a program stopped just before it gives the name,
// while a second one makes the file from start to end, is refused (7033)
// and the second one keeps its file: a create, the order file put back
// under its name, or a copy.
TEST_P(TakenNames, WithoutARefusingRenameAHardLinkTakesTheNameInOneStep) {
    const std::string file = path("CAT.DBA"), source = path("SRC.DBA");
    // The first program's naming of CAT.DBA stops at this step.
    auto stop_before_naming = [] {
        shim::before_naming = [](const std::string& to) {
            if (last_part(to) == "CAT.DBA") rt::detail::at_step("naming");
        };
    };
    struct Case {
        const char* what;
        std::function<void()> work;
    };
    const std::vector<Case> cases = {
        {"a create",
         [&] {
             stop_before_naming();
             make_as(file, "first", kHeld);
         }},
        {"the order file put back",
         [&] {
             make_as(file, "first", kHeld);
             fs::remove(file);
             stop_before_naming();
             restore_name(kSel);
         }},
        {"a copy",
         [&] {
             stop_before_naming();
             copy_database_file(source, file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty_the_folder();
        make_as(source, "first");
        close_database(kSel);
        shim::file_system.no_noreplace = true;
        OtherProgram first(c.work, "naming");
        ASSERT_TRUE(first.stopped());
        OtherProgram second([&] { make_as(file, "second", kHeld); });
        EXPECT_EQ(second.result(), 0);
        EXPECT_EQ(first.result(), kErrLockViolation);
        shim::file_system = {};
        EXPECT_TRUE(held_elsewhere(file));
        EXPECT_EQ(maker_of(file), "second");
        EXPECT_EQ(hidden_files(dir.path()), std::set<std::string>{});
    }
}

// A file that another program holds is never replaced by one that takes a
// free name, on any file system: the name is looked at before the rename
// where nothing else refuses.
TEST_P(TakenNames, AHeldFileIsNotTakenForAFreeName) {
    const std::string file = path("CAT.DBA");
    struct Case {
        const char* what;
        shim::FileSystem lacking;
    };
    const std::vector<Case> cases = {
        {"a rename that cannot refuse", {.no_noreplace = true}},
        {"nor hard links", {.no_noreplace = true, .no_hard_links = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty_the_folder();
        OtherProgram holder([&] { make_as(file, "holder", kHeld); });
        ASSERT_FALSE(holder.stopped());
        shim::file_system = c.lacking;
        EXPECT_EQ(error_of([&] { make_as(file, "this one", kHeld); }), kErrLockViolation);
        shim::file_system = {};
        EXPECT_EQ(maker_of(file), "holder");
        EXPECT_EQ(hidden_files(dir.path()), std::set<std::string>{});
    }
}

// The name of a file about to be replaced is given to another file at an
// instant between two calls: that file stays, and the replacement is
// refused (7033). The old file held by this program (a salvaged copy in its
// place), or held once opened (a create over it).
TEST_P(TakenNames, AnOldFileThatLostItsNameIsNotReplacedInItsPlace) {
    const std::string file = path("CAT.DBA"), other = path("OTHER.DBA");
    struct Case {
        const char* what;
        std::function<void(const std::function<void()>& move)> hook;
        std::function<void()> replace;
    };
    const std::vector<Case> cases = {
        {"held already, moved before the rename",
         [&](const std::function<void()>& move) {
             shim::before_naming = [=](const std::string& to) {
                 if (last_part(to) == "CAT.DBA") move();
             };
         },
         [&] {
             open_invalid_database(kSel, file, kHeld);
             copy_database(kSel, path("$$TEMP.DBA"), kOther);
             close_database_as(kOther, file, kSel);
         }},
        {"moved between its open and its hold",
         [&](const std::function<void()>& move) {
             shim::after_open = [=](const std::string& opened, int) {
                 if (last_part(opened) == "CAT.DBA") move();
             };
         },
         [&] { make_as(file, "this one"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty_the_folder();
        make_as(file, "the old one");
        close_database(kSel);
        OtherProgram holder([&] { make_as(other, "another program", kHeld); });
        ASSERT_FALSE(holder.stopped());
        bool moved = false;
        c.hook([&] {
            if (moved) return;
            moved = true;
            fs::rename(other, file);
        });
        EXPECT_EQ(error_of(c.replace), kErrLockViolation);
        shim::reset();
        EXPECT_TRUE(moved);
        close_database(kSel);
        close_database(kOther);
        EXPECT_TRUE(held_elsewhere(file));
        EXPECT_EQ(maker_of(file), "another program");
    }
}

// A temporary name that another start's clean-up removes, and another
// program takes, between its open and its hold: that program's file stays,
// and the new file takes its name from another slot.
TEST_P(TakenNames, ATemporaryNameTakenBeforeItsHoldIsLeftToItsFile) {
    held::set_unnamed_files(false);
    const std::string invoice = path("INVOICE.TXT"), slot = path(".INVOICE.TXT.zuvo-1");
    zuvo_test::write_file(invoice, "old");
    held::Fd theirs;
    shim::after_open = [&](const std::string& opened, int flags) {
        if (last_part(opened) != ".INVOICE.TXT.zuvo-1" || !(flags & O_CREAT) || theirs) return;
        fs::remove(slot);
        zuvo_test::write_file(slot, "another program's");
        theirs = held::Fd(::open(slot.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(theirs.get(), LOCK_EX | LOCK_NB), 0);
    };
    ReplacementFile f(invoice);
    f.write("new");
    f.commit();
    shim::reset();
    EXPECT_TRUE(theirs);
    EXPECT_EQ(zuvo_test::read_file(invoice), "new");
    EXPECT_EQ(zuvo_test::read_file(slot), "another program's");
}

}  // namespace
