// Files held, made and replaced while a second program works on the same
// names: real second processes, stopped between two steps of the first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/database.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/held_files.h"
#include "runtime/output.h"
#include "tests/support/db_lock.h"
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
using zuvo_test::read_file;
using zuvo_test::write_file;
namespace fs = std::filesystem;

constexpr Selector kSel = Selector::system;
constexpr Selector kOther = Selector::master;
constexpr Access kHeld{.hold = true};

class HeldFiles : public zuvo_test::NewFilesTest {};

INSTANTIATE_TEST_SUITE_P(NewFiles, HeldFiles, ::testing::Values(true, false), zuvo_test::new_files_name);

// Two programs create one held file at once, the first stopped at each of
// its steps in turn while the second makes it from start to end: one of them
// has the file, with what it stores under its name; the other is refused
// (7033) and leaves nothing behind.
TEST_P(HeldFiles, TwoProgramsCreatingOneFileAtOnceNeverBothHaveIt) {
    const std::string file = path("CAT.DBA");
    const std::vector<std::string> steps = {"new file held", "replacement written", "replacement named",
                                            "old file held", "file named",          "connecting"};
    std::set<std::string> stopped_at;
    for (bool replacing : {false, true}) {
        for (const std::string& step : steps) {
            SCOPED_TRACE(step + (replacing ? ", replacing a file" : ", a new name"));
            empty_the_folder();
            if (replacing) {
                make_as(file, "an earlier run");
                close_database(kSel);
            }
            OtherProgram first([&] { make_as(file, "first", kHeld); }, step);
            if (!first.stopped()) continue;  // a step this way does not take
            stopped_at.insert(step);
            OtherProgram second([&] { make_as(file, "second", kHeld); });
            const int second_result = second.result();
            const int first_result = first.result();
            EXPECT_EQ((first_result == 0) + (second_result == 0), 1) << first_result << ", " << second_result;
            EXPECT_TRUE(first_result == 0 || first_result == kErrLockViolation) << first_result;
            EXPECT_TRUE(second_result == 0 || second_result == kErrLockViolation) << second_result;
            EXPECT_TRUE(held_elsewhere(file));
            EXPECT_EQ(maker_of(file), first_result == 0 ? "first" : "second");
            EXPECT_EQ(hidden_files(dir.path()), std::set<std::string>{});
        }
    }
    std::set<std::string> every(steps.begin(), steps.end());
    if (!unnamed()) every.erase("replacement named");  // named from the start
    EXPECT_EQ(stopped_at, every);
}

// A name given to another file between the hold and the connection is not
// taken for the held file's: 7033, and that file is left as it is.
TEST_P(HeldFiles, ANameGivenToAnotherFileBeforeTheConnectionIsRefused) {
    const std::string file = path("CAT.DBA"), other = path("OTHER.DBA");
    struct Case {
        const char* what;
        bool existing;
        std::function<void()> have;
    };
    const std::vector<Case> cases = {
        {"created held", false, [&] { create_database(kSel, file, kHeld); }},
        {"opened held", true, [&] { open_database(kSel, file, kHeld); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty_the_folder();
        if (c.existing) {
            make_as(file, "this one");
            close_database(kSel);
        }
        make_as(other, "another program");
        close_database(kSel);
        const std::string others = read_file(other);
        bool moved = false;
        set_step_hook([&](std::string_view at) {
            if (at != "connecting" || moved) return;
            moved = true;
            fs::rename(other, file);
        });
        EXPECT_EQ(error_of(c.have), kErrLockViolation);
        set_step_hook(nullptr);
        EXPECT_TRUE(moved);
        EXPECT_FALSE(database_open(kSel));
        EXPECT_EQ(read_file(file), others);
    }
}

// A printer command that leaves a child running (a spooler in the
// background) keeps none of this program's holds once they are let go.
TEST_P(HeldFiles, NoChildOfAPrinterKeepsAHold) {
    const std::string file = path("CAT.DBA"), copy = path("COPY.DBA"), invoice = path("INVOICE.TXT");
    const std::string printer = path("printer"), spooler = printer + ".pid";
    write_file(printer, "#!/bin/sh\nsleep 60 </dev/null >/dev/null 2>&1 &\necho $! >\"$0.pid\"\nexec cat >/dev/null\n");
    fs::permissions(printer, fs::perms::owner_all);
    setenv("ZUVO_PRINTER", ("|" + printer).c_str(), 1);
    std::optional<ReplacementFile> writing;
    struct Case {
        const char* what;
        std::string file;
        std::function<void()> hold;
        std::function<void()> let_go;
    };
    const std::vector<Case> cases = {
        {"created held", file, [&] { create_database(kSel, file, kHeld); }, [] { close_database(kSel); }},
        {"opened held", file, [&] { open_database(kSel, file, kHeld); }, [] { close_database(kSel); }},
        {"held once open", file,
         [&] {
             open_database(kSel, file);
             ASSERT_TRUE(hold_database(kSel));
         },
         [] { close_database(kSel); }},
        {"a copy kept", copy,
         [&] {
             open_database(kSel, file);
             copy_database(kSel, copy, kOther);
         },
         [] {
             close_database(kSel);
             close_database(kOther);
         }},
        {"a replacement being written", invoice, [&] { writing.emplace(invoice); },
         [&] {
             writing->write("text");
             writing->commit();
             writing.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(spooler);
        c.hold();
        open_output("LPT1:");
        write_output("an invoice\n");
        close_output();
        c.let_go();
        EXPECT_FALSE(held::held(c.file));
        const pid_t left = std::stoi(read_file(spooler));
        ::kill(left, SIGKILL);
    }
    unsetenv("ZUVO_PRINTER");
}

// The clean-up at a start removes the temporary file that a killed program
// left, and nothing else: not a user's file of a like name, not the file of
// a program that is writing it at this moment.
TEST_P(HeldFiles, OnlyLeftoversOfOurOwnGo) {
    const std::string invoice = path("INVOICE.TXT");
    const std::set<std::string> look_alikes = {".INVOICE.TXT.backup", ".INVOICE.TXT.Ab3dEf", ".INVOICE.TXT.zuvo-0",
                                               ".INVOICE.TXT.zuvo-9", ".INVOICE.TXT.zuvo-12", ".invoice.txt.zuvo-1",
                                               ".ZUVO.CFG.backup", ".SHOP.CFG.backup"};
    for (const std::string& name : look_alikes) write_file(path(name), "the user's own");
    fs::create_symlink("elsewhere", path(".INVOICE.TXT.zuvo-1"));
    fs::create_directory(path(".INVOICE.TXT.zuvo-2"));
    std::set<std::string> theirs = look_alikes;
    theirs.insert({".INVOICE.TXT.zuvo-1", ".INVOICE.TXT.zuvo-2"});
    // Another user's file of our name, which a root can make.
    write_file(path(".INVOICE.TXT.zuvo-3"), "another user's");
    if (::chown(path(".INVOICE.TXT.zuvo-3").c_str(), ::geteuid() + 1, ::getegid()) == 0)
        theirs.insert(".INVOICE.TXT.zuvo-3");
    else
        fs::remove(path(".INVOICE.TXT.zuvo-3"));
    auto clean_up = [&] {
        for (const char* name : {"INVOICE.TXT", "ZUVO.CFG", "SHOP.CFG"}) remove_replacement_leftovers(path(name));
    };
    clean_up();
    EXPECT_EQ(hidden_files(dir.path()), theirs);
    for (const std::string& name : look_alikes) EXPECT_EQ(read_file(path(name)), "the user's own") << name;
    if (theirs.count(".INVOICE.TXT.zuvo-3")) {
        EXPECT_EQ(read_file(path(".INVOICE.TXT.zuvo-3")), "another user's");
    }

    // Stopped where its new file has a temporary name: named from the start,
    // or linked under one to replace the old file.
    const std::string named_at = unnamed() ? "replacement named" : "replacement written";
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "writing");
        write_file(invoice, "old");
        OtherProgram writer(
            [&] {
                ReplacementFile f(invoice);
                f.write("new");
                f.commit();
            },
            named_at);
        ASSERT_TRUE(writer.stopped());
        EXPECT_EQ(hidden_files(dir.path()).size(), theirs.size() + 1);
        if (killed) writer.kill();
        clean_up();
        EXPECT_EQ(hidden_files(dir.path()).size(), theirs.size() + (killed ? 0 : 1));
        if (!killed) {
            EXPECT_EQ(writer.result(), 0);
        }
        EXPECT_EQ(read_file(invoice), killed ? "old" : "new");
        EXPECT_EQ(hidden_files(dir.path()), theirs);
    }
}

// The copy reads its source under one read lock: a writer in between waits
// until the copy is done, and the copy is the file as it was.
TEST_P(HeldFiles, ACopyIsNotTornByAWriterInBetween) {
    const std::string file = path("CAT.DBA"), copy = path("COPY.DBA");
    create_database(kSel, file);
    IndexHandle h = create_index(kSel, "Books", 5, 4);
    for (int i = 0; i < 20; ++i) insert_key(h, std::to_string(i), append_record(kSel, "Books", SystemRecord{"n", "x"}));
    std::string said;
    set_step_hook([&](std::string_view at) {
        if (at == "records copied") said = zuvo_test::write_as_other_program(file, "DELETE FROM keys");
    });
    copy_database(kSel, copy);
    set_step_hook(nullptr);
    EXPECT_EQ(said, "busy");
    open_database(kOther, copy);
    EXPECT_EQ(key_count(open_index(kOther, "Books")), 20);
    EXPECT_EQ(chain_records(kOther, "Books").size(), 20u);
}

// A copy that fails removes its own file while it still holds it: another
// program is refused the name meanwhile, and a file that has taken the name
// stays.
TEST_P(HeldFiles, AFailedCopyRemovesOnlyItsOwnFile) {
    const std::string file = path("CAT.DBA"), copy = path("COPY.DBA"), other = path("OTHER.DBA");
    make_as(file, "copied");
    int second = 0;
    set_step_hook([&](std::string_view at) {
        if (at != "records copied") return;
        OtherProgram creating([&] {
            close_database(kSel);
            make_as(copy, "another program", kHeld);
        });
        second = creating.result();
        rt::raise(kErrDriveNotReady);
    });
    EXPECT_EQ(error_of([&] { copy_database(kSel, copy); }), kErrDriveNotReady);
    EXPECT_EQ(second, kErrLockViolation);
    EXPECT_FALSE(fs::exists(copy));

    close_database(kSel);
    make_as(other, "another program");
    close_database(kSel);
    const std::string others = read_file(other);
    open_database(kSel, file);
    set_step_hook([&](std::string_view at) {
        if (at != "records copied") return;
        fs::rename(other, copy);
        rt::raise(kErrDriveNotReady);
    });
    EXPECT_EQ(error_of([&] { copy_database(kSel, copy); }), kErrDriveNotReady);
    EXPECT_EQ(read_file(copy), others);
    EXPECT_EQ(hidden_files(dir.path()), std::set<std::string>{});
}

// Every slot holds a file that a killed program left: each is cleared and
// used again, and nothing is left.
TEST_P(HeldFiles, SlotsLeftByKilledProgramsAreUsedAgain) {
    const std::string invoice = path("INVOICE.TXT");
    write_file(invoice, "old");
    for (int slot = 1; slot <= 8; ++slot) write_file(path(".INVOICE.TXT.zuvo-" + std::to_string(slot)), "left");
    ReplacementFile f(invoice);
    f.write("new");
    f.commit();
    EXPECT_EQ(read_file(invoice), "new");
    remove_replacement_leftovers(invoice);
    EXPECT_EQ(hidden_files(dir.path()), std::set<std::string>{});
}

// A step that fails once the new file has its name takes the name back: the
// failure leaves no file of it (an old file replaced is gone by then), and
// a journal that cannot be removed leaves an old file as it was.
TEST_P(HeldFiles, AFailureAfterTheNameIsGivenLeavesNoFileOfIt) {
    const std::string file = path("CAT.DBA"), journal = file + "-journal", text = path("SHOP.CFG");
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> make;
        std::string name;
        int code;
        bool old_stays;
    };
    auto fail_once_named = [] {
        set_step_hook([](std::string_view at) {
            if (at == "file named") rt::raise(kErrDriveNotReady);
        });
    };
    const std::vector<Case> cases = {
        {"an old journal that cannot be removed, a new name", [&] { fs::create_directory(journal); },
         [&] { create_database(kSel, file, kHeld); }, file, kErrAccessDenied, false},
        {"an old journal that cannot be removed, an old file",
         [&] {
             make_as(file, "an earlier run");
             close_database(kSel);
             fs::create_directory(journal);
         },
         [&] { create_database(kSel, file, kHeld); }, file, kErrAccessDenied, true},
        {"a failure once named, a new database", fail_once_named, [&] { create_database(kSel, file, kHeld); }, file,
         kErrDriveNotReady, false},
        {"a failure once named, a database replaced",
         [&] {
             make_as(file, "an earlier run");
             close_database(kSel);
             fail_once_named();
         },
         [&] { create_database(kSel, file, kHeld); }, file, kErrDriveNotReady, false},
        {"a failure once named, a text file", fail_once_named,
         [&] {
             ReplacementFile f(text);
             f.write("colours");
             f.commit();
         },
         text, kErrDriveNotReady, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty_the_folder();
        c.before();
        EXPECT_EQ(error_of(c.make), c.code);
        set_step_hook(nullptr);
        EXPECT_FALSE(database_open(kSel));
        fs::remove(journal);
        if (c.old_stays)
            EXPECT_EQ(maker_of(c.name), "an earlier run");
        else
            EXPECT_FALSE(fs::exists(c.name));
        EXPECT_EQ(hidden_files(dir.path()), std::set<std::string>{});
    }
}

// The order file put back under its name, whose connection then fails: the
// name is free again, the order stays in the file held, and is put back
// whole later.
TEST_P(HeldFiles, APutBackThatFailsLeavesNoFileAndKeepsTheOrder) {
    const std::string file = path("SHOP.ORD");
    constexpr Selector kOrder = Selector::quantity;
    create_database(kOrder, file, kHeld);
    append_record(kOrder, "Books", SystemRecord{"n", "one"});
    for (const char* step : {"file named", "connecting"}) {
        SCOPED_TRACE(step);
        fs::remove(file);
        set_step_hook([&](std::string_view at) {
            if (at == step) rt::raise(kErrDriveNotReady);
        });
        EXPECT_EQ(error_of([&] { restore_name(kOrder); }), kErrDriveNotReady);
        set_step_hook(nullptr);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(hidden_files(dir.path()), std::set<std::string>{});
        EXPECT_EQ(name_state(kOrder), NameState::gone);
    }
    restore_name(kOrder);
    EXPECT_EQ(name_state(kOrder), NameState::kept);
    close_database(kOrder);
    open_database(kOrder, file);
    EXPECT_EQ(chain_names(kOrder), std::vector<std::string>{"Books"});
}

}  // namespace
