/*
 * Exercises the run time's file layer with DOS-style names on a real host directory: name look-up,
 * drives, searches, copies, error numbers and crash-proof replacement. The tests from the shared
 * fixture run inside a temporary folder that is also the current directory, so the relative names
 * in them land there. Files are set up and checked with plain host calls, while the calls under
 * test take DOS names, so a wrong spelling or a wrong case shows as a mismatch. Environment
 * variables, current directory, program path, umask and step hooks belong to the whole process, so
 * a test that changes one puts it back or changes it in a forked child.
 */
#include <gtest/gtest.h>

#include "tests/support/errors.h"
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "runtime/database.h"
#include "runtime/date.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/held_files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rt;
using zuvo_test::read_file;
using zuvo_test::TempDir;
using zuvo_test::write_file;
namespace fs = std::filesystem;

using zuvo_test::error_of;

// Gives the permission bits without the file type, so a result compares directly with 0755. lstat
// looks at the name itself, so a symbolic link would show its own mode and not its target's. The
// struct starts zeroed: a missing file gives 0 and fails a comparison with a real mode.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // Drive settings in the environment of whoever starts the tests would otherwise make
        // drives ready that a test expects to be missing.
        unsetenv("ZUVO_DRIVE_A");
        unsetenv("ZUVO_DRIVE_B");
        // Must be read before the move on the next line, or TearDown would have no way back.
        old_cwd = fs::current_path();
        fs::current_path(dir.path());
    }
    void TearDown() override {
        // The temporary folder is a member and is destroyed only after TearDown, so the process
        // has to leave it here first.
        fs::current_path(old_cwd);
        unsetenv("ZUVO_DRIVE_A");
        unsetenv("ZUVO_DRIVE_B");
        set_program_path("");
    }
    TempDir dir;
    fs::path old_cwd;
};

TEST_F(Files, DosNamesFindExistingFilesCaseBlind) {
    fs::create_directories("Sub/Deeper");
    write_file("Sub/Shop.dba", "x");
    write_file("Sub/Deeper/a.txt", "x");
    // These two names differ only in case, so the test needs a case-sensitive file system;
    // elsewhere the second write would land in the first file.
    write_file("both", "lower");
    write_file("BOTH", "upper");
    struct Case {
        const char* dos;
        const char* host;
    };
    // Each part of a name is looked up by itself. A part that exists takes its spelling on disk,
    // and one that does not keeps the spelling given: sub\NEW.TXT becomes Sub/NEW.TXT. "Both" has
    // no exact match, and BOTH comes before both because 'O' is 0x4F and 'o' is 0x6F.
    const std::vector<Case> cases = {
        {"Sub\\Shop.dba", "Sub/Shop.dba"},
        {"SUB\\SHOP.DBA", "Sub/Shop.dba"},
        {"sub/shop.DBA", "Sub/Shop.dba"},
        {"sub\\deeper/A.TXT", "Sub/Deeper/a.txt"},
        {"SUB\\\\SHOP.DBA", "Sub/Shop.dba"},
        {".\\sub\\..\\SUB\\shop.dba", "./Sub/../Sub/Shop.dba"},
        {"sub\\NEW.TXT", "Sub/NEW.TXT"},
        {"NOWHERE\\X.DAT", "NOWHERE/X.DAT"},
        {"both", "both"},  // an exact name wins
        {"BOTH", "BOTH"},
        {"Both", "BOTH"},  // otherwise the first case-blind match by bytes
    };
    for (const auto& c : cases) EXPECT_EQ(host_path(c.dos), c.host) << c.dos;
    EXPECT_EQ(host_path(dir.str() + "\\sub\\shop.dba"), dir.str() + "/Sub/Shop.dba");

    // A new file gets its name in upper case; an existing one keeps its own.
    EXPECT_EQ(host_path_for_new_file("sub\\new.txt"), "Sub/NEW.TXT");
    EXPECT_EQ(host_path_for_new_file("sub\\SHOP.DBA"), "Sub/Shop.dba");
    // Only the last part is put in upper case. The missing directory keeps its lower case, and no
    // error is raised for it here.
    EXPECT_EQ(host_path_for_new_file("newdir\\x.txt"), "newdir/X.TXT");
    // Upper-half CP437 bytes are UTF-8 on the host.
    EXPECT_EQ(host_path("caf\x82"), "caf\xC3\xA9");
}

TEST_F(Files, DriveLettersAreTheirDirectories) {
    fs::create_directory("stick");
    write_file("stick/SHOP.DAT", "data");
    EXPECT_EQ(error_of([] { host_path("A:\\SHOP.DAT"); }), kErrDriveNotReady);
    setenv("ZUVO_DRIVE_A", (dir.path() / "stick").c_str(), 1);
    EXPECT_EQ(host_path("a:\\shop.dat"), (dir.path() / "stick/SHOP.DAT").string());
    // Without a backslash after the colon the name still starts at the drive's directory.
    EXPECT_EQ(host_path("A:shop.dat"), (dir.path() / "stick/SHOP.DAT").string());
    EXPECT_TRUE(file_exists("A:\\SHOP.DAT"));
    EXPECT_EQ(error_of([] { host_path("B:\\SHOP.DAT"); }), kErrDriveNotReady);
    // A drive that is not ready is an error even for an existence check, not a plain "no".
    EXPECT_EQ(error_of([] { file_exists("B:\\SHOP.DAT"); }), kErrDriveNotReady);
    EXPECT_EQ(error_of([] { host_path("C:\\SHOP.DAT"); }), kErrDriveNotReady);
    // The variable is set but its directory does not exist yet, which counts as not ready.
    // Creating the directory is enough to make the same copy succeed, so readiness has to be
    // judged at each use and not remembered from the first failure.
    setenv("ZUVO_DRIVE_B", (dir.path() / "unplugged").c_str(), 1);
    EXPECT_EQ(error_of([] { copy_file("x", "B:\\X"); }), kErrDriveNotReady);
    fs::create_directory("unplugged");  // the medium is there now
    write_file("x", "1");
    copy_file("x", "B:\\X");
    EXPECT_EQ(read_file("unplugged/X"), "1");
}

TEST_F(Files, DirectorySearchListsOrdinaryFilesMatchingTheMask) {
    write_file("B.DBA", "");
    write_file("a.dba", "");
    write_file("C.DBA.BAK", "");
    write_file(".hidden.DBA", "");
    write_file("D.DAT", "");
    fs::create_directory("X.DBA");
    auto names = [](std::string_view mask) {
        std::vector<std::string> out;
        for (const auto& e : find_files(mask)) out.push_back(e.name);
        return out;
    };
    // The result is in byte order, so 'B' (0x42) comes before 'a' (0x61). The dot file and the
    // directory X.DBA match the mask but are left out, and C.DBA.BAK does not match since the mask
    // must cover the whole name.
    EXPECT_EQ(names("*.DBA"), (std::vector<std::string>{"B.DBA", "a.dba"}));
    EXPECT_EQ(names("?.dat"), (std::vector<std::string>{"D.DAT"}));
    EXPECT_EQ(names("d.dat"), (std::vector<std::string>{"D.DAT"}));
    EXPECT_EQ(names(dir.str() + "\\*.BAK"), (std::vector<std::string>{"C.DBA.BAK"}));
    EXPECT_TRUE(names("*.XYZ").empty());
    EXPECT_EQ(error_of([] { find_files("NOWHERE\\*.DBA"); }), kErrPathNotFound);
    // A plain name is the one file it names: the exact name first, as the
    // file is opened; a directory or a hidden file is none.
    write_file("d.dat", "");
    EXPECT_EQ(names("D.DAT"), (std::vector<std::string>{"D.DAT"}));
    EXPECT_EQ(names("d.dat"), (std::vector<std::string>{"d.dat"}));
    EXPECT_EQ(names("a.DBA"), (std::vector<std::string>{"a.dba"}));
    EXPECT_TRUE(names("X.DBA").empty());
    EXPECT_TRUE(names(".hidden.DBA").empty());
    EXPECT_EQ(error_of([] { find_files("NOWHERE\\D.DAT"); }), kErrPathNotFound);
    fs::remove("d.dat");

    auto entries = find_files("D.DAT");
    ASSERT_EQ(entries.size(), 1u);
    Date t = today();
    // The day is not compared, so a midnight between the write and today() does not matter within
    // a month.
    EXPECT_EQ(entries[0].modified.year, t.year);
    EXPECT_EQ(entries[0].modified.month, t.month);

    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // A star may stand for nothing (.DBA), while a question mark needs exactly one character (A
    // fails against A?). ABCBC against *BC needs a second try: a star that takes only "A" matches
    // the first BC and leaves "BC" over, so it must grow to "ABC". An empty mask does not match X.
    const std::vector<Case> cases = {
        {"SHOP.DBA", "*.DBA", true}, {"shop.dba", "*.DBA", true}, {"SHOP.DBAX", "*.DBA", false},
        {".DBA", "*.DBA", true},     {"AB", "A?", true},          {"A", "A?", false},
        {"ABC", "*", true},          {"A.B.C", "*.C", true},      {"ABCBC", "*BC", true},
        {"X", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(matches_mask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST_F(Files, CopyRenameDeleteAndMakeDirectory) {
    // The explicit length keeps the zero byte: 13 letters, then 0x00 and 0xFF, make 15. Built from
    // the literal alone, the string would end at 13 and the copy would not be tested on binary
    // data.
    write_file("ZUVO.PRG", std::string("program bytes\x00\xFF", 15));
    ::chmod("ZUVO.PRG", 0755);
    // The old target has 27 bytes and the source 15, so a copy that wrote over it without cutting
    // it short would leave a tail and fail the comparison.
    write_file("SHOP.EXE", "an older and longer program");
    copy_file("zuvo.prg", "shop.exe");
    EXPECT_EQ(read_file("SHOP.EXE"), read_file("ZUVO.PRG"));
    EXPECT_EQ(mode_of("SHOP.EXE"), 0755u);
    copy_file("ZUVO.PRG", "new.exe");
    EXPECT_TRUE(fs::exists("NEW.EXE"));
    EXPECT_EQ(mode_of("NEW.EXE"), 0755u);

    fs::create_directory("OUT");
    rename_file("NEW.EXE", "out\\moved.exe");
    EXPECT_TRUE(fs::exists("OUT/MOVED.EXE"));

    make_directory("made");
    EXPECT_TRUE(fs::is_directory("made"));

    struct Case {
        const char* what;
        std::function<void()> run;
        int code;
    };
    // A missing last name gives "file not found", a missing directory before it "path not found".
    // The cases share one folder and each must fail without changing it: the later ones, and the
    // deletion after the loop, still count on SHOP.EXE, ZUVO.PRG and OUT.
    const std::vector<Case> cases = {
        {"copy of a missing file", [] { copy_file("NONE", "X"); }, kErrFileNotFound},
        {"copy into a missing directory", [] { copy_file("ZUVO.PRG", "NODIR\\X"); }, kErrPathNotFound},
        {"copy onto itself", [] { copy_file("ZUVO.PRG", "zuvo.prg"); }, kErrAccessDenied},
        {"rename onto an existing file", [] { rename_file("SHOP.EXE", "ZUVO.PRG"); }, kErrAccessDenied},
        {"rename of a missing file", [] { rename_file("NONE", "X"); }, kErrFileNotFound},
        {"delete of a missing file", [] { delete_file("NONE"); }, kErrFileNotFound},
        {"delete in a missing directory", [] { delete_file("NODIR\\NONE"); }, kErrPathNotFound},
        {"delete of a directory", [] { delete_file("OUT"); }, kErrAccessDenied},
        {"directory that exists", [] { make_directory("OUT"); }, kErrAccessDenied},
        {"directory without its parent", [] { make_directory("NEW\\OUT"); }, kErrPathNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.run), c.code) << c.what;

    delete_file("shop.exe");
    EXPECT_FALSE(file_exists("SHOP.EXE"));
    EXPECT_TRUE(file_exists("zuvo.prg"));
    // OUT is there, but as a directory, and only files count.
    EXPECT_FALSE(file_exists("OUT"));
}

// A copy has its source's permission bits whatever the umask, as a new
// file and over an old one, with unnamed new files and with temporary names.
TEST_F(Files, ACopyKeepsItsSourcesModeWhateverTheUmask) {
    // With this mask, a mode given only when the file is created would lose its group and other
    // bits: 0775 would end as 0700. The mask holds for the whole process, hence the reset at the
    // end.
    const mode_t old_mask = ::umask(077);
    for (bool unnamed : {true, false}) {
        held::set_unnamed_files(unnamed);
        for (mode_t mode : {0755, 0775, 0644, 0600}) {
            // The mode is printed in decimal, so a failure under 0755 reads 493.
            SCOPED_TRACE(std::to_string(mode) + (unnamed ? " unnamed" : " temporary name"));
            write_file("ZUVO.PRG", "program");
            ::chmod("ZUVO.PRG", mode);
            // Makes the first copy create a new file. The second then goes over an existing one
            // whose mode was set to 0600, so a copy that kept the target's mode would fail for the
            // wider modes.
            fs::remove("SHOP.EXE");
            copy_file("ZUVO.PRG", "SHOP.EXE");
            EXPECT_EQ(mode_of("SHOP.EXE"), mode);
            ::chmod("SHOP.EXE", 0600);
            copy_file("ZUVO.PRG", "SHOP.EXE");
            EXPECT_EQ(mode_of("SHOP.EXE"), mode);
        }
    }
    held::set_unnamed_files(true);
    ::umask(old_mask);
}

// Within a scope the folder is read once: what this run time makes, renames
// and removes there is found as it stands, a name another program removed is
// not given, and a file another program makes meanwhile under another case
// shows after the scope.
TEST_F(Files, OneListingServesTheLookUpsOfAScope) {
    write_file("Shop.dat", "data");
    write_file("Notes.TXT", "notes");
    write_file(".SHOP.CFG.zuvo-1", "left by a killed run");
    auto names = [](std::string_view mask) {
        std::vector<std::string> out;
        for (const auto& e : find_files(mask)) out.push_back(e.name);
        return out;
    };
    {
        ListingScope scope;
        // A look-up before the changes below, so they are made with the folder already read.
        EXPECT_EQ(host_path("SHOP.DAT"), "Shop.dat");
        copy_file("shop.dat", "copy.dat");
        EXPECT_EQ(host_path("copy.dat"), "COPY.DAT");
        rename_file("copy.dat", "moved.dat");
        EXPECT_EQ(host_path("COPY.DAT"), "COPY.DAT");
        EXPECT_EQ(names("*.dat"), (std::vector<std::string>{"MOVED.DAT", "Shop.dat"}));
        delete_file("moved.dat");
        db::create_database(db::Selector::master, "new.dba");
        db::close_database(db::Selector::master);
        // NEW.DBA shows, so creating a database must enter its name in the listing as copying and
        // renaming do. MOVED.DAT is gone again, and the dot file is not listed.
        EXPECT_EQ(names("*.*"), (std::vector<std::string>{"NEW.DBA", "Notes.TXT", "Shop.dat"}));
        remove_replacement_leftovers("SHOP.CFG");
        EXPECT_FALSE(fs::exists(".SHOP.CFG.zuvo-1"));

        // Removed behind the run time's back, so the listing still has the name. The look-up must
        // check the disk before giving it: a stale hit would return Notes.TXT, not the upper-case
        // name of a new file.
        fs::remove("Notes.TXT");
        EXPECT_EQ(host_path_for_new_file("notes.txt"), "NOTES.TXT");
        write_file("extra.txt", "");
        // Empty for two reasons: Notes.TXT no longer exists, and extra.txt came after the folder
        // was read.
        EXPECT_TRUE(names("*.TXT").empty());
    }
    EXPECT_EQ(names("*.TXT"), std::vector<std::string>{"extra.txt"});
}

TEST_F(Files, TextFileIsReadUpToCtrlZ) {
    write_file("HELP.TXT", "line one\r\nline two\x1A" "garbage");
    write_file("PLAIN.TXT", "no end mark\n");
    // The two sizes sit on either side of the limit: 65519 bytes are read, 65520 are refused.
    write_file("MAX.TXT", std::string(65519, 'm'));
    write_file("BIG.TXT", std::string(65520, 'b'));
    EXPECT_EQ(read_text_file("help.txt"), "line one\r\nline two");
    EXPECT_EQ(read_text_file("PLAIN.TXT"), "no end mark\n");
    EXPECT_EQ(read_text_file("MAX.TXT").size(), 65519u);
    EXPECT_EQ(error_of([] { read_text_file("BIG.TXT"); }), kErrTextTooLong);
    EXPECT_EQ(error_of([] { read_text_file("NONE.TXT"); }), kErrFileNotFound);
    EXPECT_EQ(read_file("BIG.TXT").size(), 65520u);
}

TEST_F(Files, CurrentDirectoryAndTheProgramsOwnName) {
    std::string start = current_directory();
    fs::create_directory("Work");
    set_current_directory("WORK");
    // The system reports the current directory with links resolved, so the expected path is made
    // canonical too; a temporary folder reached through a link would differ otherwise.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path() / "Work"));
    set_current_directory(start);
    EXPECT_EQ(current_directory(), start);
    EXPECT_EQ(error_of([] { set_current_directory("NOWHERE"); }), kErrPathNotFound);

    struct Case {
        const char* file;
        const char* name;
    };
    // Only the last extension is cut and the rest is put in upper case: a.b.exe gives A.B. The
    // directory keeps its case.
    for (const Case& c : std::vector<Case>{{"/opt/x/SHOP.EXE", "SHOP"},
                                           {"/opt/x/cat.exe", "CAT"},
                                           {"/opt/x/ZUVO.PRG", "ZUVO"},
                                           {"/opt/x/plain", "PLAIN"},
                                           {"/opt/x/a.b.exe", "A.B"}}) {
        set_program_path(c.file);
        EXPECT_EQ(program_name(), c.name);
        EXPECT_EQ(program_directory(), "/opt/x");
    }
    set_program_path("");
    EXPECT_EQ(program_name(), "RUNTIME_TESTS");
}

TEST_F(Files, OsErrorsBecomeDosNumbers) {
    struct Case {
        int err;
        int code;
    };
    // Several system errors share one number, such as EACCES and EROFS. The numbers are written
    // out here, so a changed constant in the run time cannot pass unnoticed.
    for (const Case& c : std::vector<Case>{{ENOENT, 7002},
                                           {ENOTDIR, 7003},
                                           {EACCES, 7005},
                                           {EROFS, 7005},
                                           {ENOSPC, 1112},
                                           {EDQUOT, 1112},
                                           {ETXTBSY, 7032},
                                           {EIO, 7021},
                                           {ENOMEDIUM, 7021}})
        EXPECT_EQ(dos_error_of(c.err), c.code) << c.err;
}

TEST_F(Files, ReplacementFileReplacesWholeAndNeverFollowsALink) {
    write_file("elsewhere", "precious");
    fs::create_symlink("elsewhere", "INVOICE.TXT");
    {
        // The lower-case name finds the link INVOICE.TXT. The commit must replace that name
        // itself; writing through it would overwrite "elsewhere".
        ReplacementFile f("invoice.txt");
        f.write("new ");
        f.write("text");
        f.commit();
    }
    EXPECT_FALSE(fs::is_symlink("INVOICE.TXT"));
    EXPECT_EQ(read_file("INVOICE.TXT"), "new text");
    EXPECT_EQ(read_file("elsewhere"), "precious");
    // Unlike a copy, a replacement has no source to take its mode from: only the owner may read
    // and write it.
    EXPECT_EQ(mode_of("INVOICE.TXT"), 0600u);
    {
        // Leaves the block without a commit, so the destructor has to drop the text and the old
        // file stays.
        ReplacementFile f("INVOICE.TXT");
        f.write("abandoned");
    }
    EXPECT_EQ(read_file("INVOICE.TXT"), "new text");
    // The iterator also gives dot files, so a count of 2, INVOICE.TXT and elsewhere, shows that no
    // temporary file stayed behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
    EXPECT_EQ(error_of([] { ReplacementFile f("NODIR\\INVOICE.TXT"); }), kErrPathNotFound);
}

// The names in the directory besides the ones given.
std::vector<std::string> other_names(const std::vector<std::string>& known) {
    std::vector<std::string> out;
    // Dot files are included, which is what lets a leftover temporary name show up here.
    for (const auto& e : fs::directory_iterator("."))
        if (std::find(known.begin(), known.end(), e.path().filename().string()) == known.end())
            out.push_back(e.path().filename().string());
    return out;
}

// A program killed at every step of a replacement leaves the old file or
// the new one, and no file with the new text under another name once the
// next start has removed what a kill between two steps left.
TEST_F(Files, AKilledReplacementLeavesNoTemporaryFile) {
    const std::string secret = "card 4111 1111 1111 1111";
    for (bool replacing : {false, true}) {
        for (const char* step : {"replacement written", "replacement named"}) {
            SCOPED_TRACE(std::string(step) + (replacing ? ", replacing" : ", new"));
            fs::remove("INVOICE.TXT");
            if (replacing) write_file("INVOICE.TXT", "old");
            // The replacement runs in a child because the kill must end a whole process. The hook
            // is set after the fork and so exists only in the child.
            pid_t pid = fork();
            if (pid == 0) {
                rt::db::set_step_hook([&](std::string_view at) {
                    // SIGKILL cannot be caught, so no destructor or clean-up runs, just as in a
                    // real kill.
                    if (at == step) ::raise(SIGKILL);
                });
                ReplacementFile f("INVOICE.TXT");
                f.write(secret);
                f.commit();
                // _exit, not return: the child must not go on into the test framework or destroy
                // its copy of the fixture, which would remove the folder the parent still checks.
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            const bool killed = WIFSIGNALED(status);
            // A new name is given in one step, with no step in between.
            EXPECT_EQ(killed, replacing || std::string(step) == "replacement written");
            const std::string now = read_file("INVOICE.TXT");
            // Killed before its name was given, a new file does not exist and reads as empty text;
            // a replaced one still reads "old".
            EXPECT_TRUE(now == secret || now == (replacing ? "old" : "")) << now;
            write_file(".INVOICE.TXT.short", "not ours");  // another pattern stays
            write_file(".OTHER.TXT.ABCDEF", "not ours");
            remove_replacement_leftovers("INVOICE.TXT");
            EXPECT_EQ(other_names({"INVOICE.TXT", ".INVOICE.TXT.short", ".OTHER.TXT.ABCDEF"}),
                      std::vector<std::string>{});
            fs::remove(".INVOICE.TXT.short");
            fs::remove(".OTHER.TXT.ABCDEF");
        }
    }
    // Where a kill leaves a named file, it is the one the next start removes.
    write_file(".INVOICE.TXT.zuvo-3", secret);
    remove_replacement_leftovers("INVOICE.TXT");
    EXPECT_FALSE(fs::exists(".INVOICE.TXT.zuvo-3"));
}

TEST(Date, TodayIsTheLocalDate) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    Date t = today();
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 mean January 2024.
    EXPECT_EQ(t, (Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}));
}

}  // namespace
