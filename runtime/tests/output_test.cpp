/*
 * Sends text to the screen, a printer or a file, and checks what arrives. The calls go in the
 * order open_output, write_output, close_output; the first makes the device current and the last
 * delivers the text and makes the screen current again. ZUVO_PRINTER picks the printer: a leading
 * "|" marks a command, another value is a device path, and unset means lp. The current output, the
 * environment and the working directory belong to the whole process, so the fixture puts them back
 * after each test.
 */
#include <gtest/gtest.h>

#include "tests/support/errors.h"
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "runtime/error.h"
#include "runtime/output.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rt;
using zuvo_test::read_file;
using zuvo_test::TempDir;
using zuvo_test::write_file;
namespace fs = std::filesystem;

using zuvo_test::error_of;

const char* kInvoice = "Invoice\n\tline\x0C" "page 2\n";
// Each newline gains a carriage return in front on the way out, while the tab and the form feed
// stay as they are.
const char* kOnPaper = "Invoice\r\n\tline\x0C" "page 2\r\n";

// Runs each test in its own temporary directory with a small script as the printer. PATH is copied
// into a string because the pointer from getenv may become invalid once setenv changes the
// variable.
class Output : public ::testing::Test {
protected:
    void SetUp() override {
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        old_cwd = fs::current_path();
        fs::current_path(dir.path());
        // A printer script: copies its input to the file named by its argument.
        write_file("printer.sh", "#!/bin/sh\ncat > \"$1\"\n");
        ::chmod("printer.sh", 0755);
    }
    void TearDown() override {
        // A test that stopped halfway may have left an output open, so it is closed while its
        // directory and printer setting are still there.
        close_output();
        unsetenv("ZUVO_PRINTER");
        setenv("PATH", old_path.c_str(), 1);
        fs::current_path(old_cwd);
    }
    // Prints one job from open to close. The result can be read right after the call, since
    // close_output does not return before the printer command has finished.
    void print(std::string_view text) {
        open_output("LPT1:");
        EXPECT_EQ(current_output(), OutputDevice::printer);
        write_output(text);
        close_output();
        EXPECT_EQ(current_output(), OutputDevice::screen);
    }
    TempDir dir;
    std::string old_path;
    fs::path old_cwd;
};

TEST_F(Output, PrinterCommandRunsWithoutAShell) {
    // The ";" and "$HOME" reach the script as they stand.
    std::string cmd = '|' + dir.str() + "/printer.sh " + dir.str() + "/out;$HOME";
    setenv("ZUVO_PRINTER", cmd.c_str(), 1);
    print(kInvoice);
    // The odd file name is the proof: a shell would have cut the command at ";" and replaced
    // $HOME, and this file would not exist.
    EXPECT_EQ(read_file(dir.path() / "out;$HOME"), kOnPaper);
}

TEST_F(Output, PrinterUnsetIsLp) {
    fs::create_directory("bin");
    write_file("bin/lp", "#!/bin/sh\ncat > \"" + dir.str() + "/lp-out\"\n");
    ::chmod("bin/lp", 0755);
    unsetenv("ZUVO_PRINTER");
    // The test's own directory goes in front of the old PATH, so its lp is found before a real
    // one, while the script still finds cat.
    setenv("PATH", (dir.str() + "/bin:" + old_path).c_str(), 1);
    print("x\n");
    EXPECT_EQ(read_file(dir.path() / "lp-out"), "x\r\n");
}

TEST_F(Output, PrinterDeviceFileIsWrittenTo) {
    write_file("lpt", "");
    setenv("ZUVO_PRINTER", (dir.str() + "/lpt").c_str(), 1);
    print("one\n");
    // The second job must add to what the device already holds; truncating at open would leave
    // just "two".
    print("two\n");  // printing twice opens the device twice
    EXPECT_EQ(read_file(dir.path() / "lpt"), "one\r\ntwo\r\n");
}

TEST_F(Output, PrinterFailuresAreError10) {
    struct Case {
        const char* what;
        std::string setting;
    };
    const std::vector<Case> cases = {
        {"a command that fails", "|false"},
        {"a command that does not exist", "|/nonexistent/printer"},
        {"no command at all", "|"},
        {"a device that is not there", dir.str() + "/no/device"},
        {"a command that reads nothing", "|true"},
    };
    for (const auto& c : cases) {
        setenv("ZUVO_PRINTER", c.setting.c_str(), 1);
        // The error may come up at open, at write or at close, depending on the setting, so all
        // three calls are inside. One mebibyte is more than a pipe holds by default: "true" exits
        // with success, and only the text it left unread shows that nothing was printed.
        int code = error_of([] {
            open_output("lpt1:");
            write_output(std::string(1 << 20, 'p'));
            close_output();
        });
        EXPECT_EQ(code, kErrCheckPrinter) << c.what;
        EXPECT_EQ(current_output(), OutputDevice::screen) << c.what;
    }
    // Once the printer is there again, printing works.
    setenv("ZUVO_PRINTER", ("|" + dir.str() + "/printer.sh " + dir.str() + "/again").c_str(), 1);
    print("ok\n");
    EXPECT_EQ(read_file(dir.path() / "again"), "ok\r\n");
}

TEST_F(Output, FileIsReplacedWholeWithMode0600AndNotThroughALink) {
    write_file("INVOICE.TXT", "an old and much longer invoice text");
    open_output("INVOICE.TXT");
    EXPECT_EQ(current_output(), OutputDevice::file);
    write_output(kInvoice);
    EXPECT_EQ(read_file("INVOICE.TXT"), "an old and much longer invoice text");  // in place only at close
    close_output();
    EXPECT_EQ(read_file("INVOICE.TXT"), kOnPaper);
    struct stat st {};
    ::stat("INVOICE.TXT", &st);
    // The mask keeps the permission bits and drops the file type, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The old file has to go first, because a link cannot be created under a name in use.
    // Afterwards the output must replace the link itself and leave its target alone.
    fs::remove("INVOICE.TXT");
    write_file("target", "keep me");
    fs::create_symlink("target", "INVOICE.TXT");
    open_output("INVOICE.TXT");
    write_output("new\n");
    close_output();
    EXPECT_FALSE(fs::is_symlink("INVOICE.TXT"));
    EXPECT_EQ(read_file("target"), "keep me");
    EXPECT_EQ(read_file("INVOICE.TXT"), "new\r\n");
}

TEST_F(Output, CommandAndFileGetUtf8AndADeviceGetsTheCodePage) {
    using namespace std::string_literals;
    // Accents, a box, the page's own tab and form feed, and control bytes
    // that a catalog text may carry (ESC, NUL, BEL, DEL).
    const std::string text = "Jos\x82 M\x81ller\n\tCaf\x82 Zo\x89, Stra\xE1" "e\n\xDA\xC4\xBF\xB3\f\x1B[2J\0\x07\x7F\n"s;
    // In UTF-8 output ESC, NUL, BEL and DEL turn into the glyphs of their code page positions (an
    // arrow, a blank, a bullet, a house), so they no longer act as controls. Tab, form feed and
    // newline keep their function.
    const std::string as_utf8 = "José Müller\r\n\tCafé Zoë, Straße\r\n┌─┐│\f←[2J •⌂\r\n";
    // The s suffix keeps the text whole past its NUL, where a plain literal would end. The literal
    // is split before "e" because that letter would otherwise count as a further digit of \xE1.
    const std::string as_cp437 = "Jos\x82 M\x81ller\r\n\tCaf\x82 Zo\x89, Stra\xE1" "e\r\n\xDA\xC4\xBF\xB3\f\x1B[2J\0\x07\x7F\r\n"s;
    write_file("lpt", "");
    struct Case {
        std::string printer;  // ZUVO_PRINTER, or empty for INVOICE.TXT
        std::string written;
        const std::string& expected;
    };
    const Case cases[] = {
        {"|" + dir.str() + "/printer.sh " + dir.str() + "/piped", "piped", as_utf8},
        {"", "INVOICE.TXT", as_utf8},
        {dir.str() + "/lpt", "lpt", as_cp437},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        if (c.printer.empty()) {
            open_output("INVOICE.TXT");
            write_output(text);
            close_output();
        } else {
            setenv("ZUVO_PRINTER", c.printer.c_str(), 1);
            print(text);
        }
        EXPECT_EQ(read_file(c.written), c.expected);
    }
}

TEST_F(Output, FileThatCannotBeWrittenLeavesTheScreenCurrent) {
    // A directory under the wanted name stands in the way of the file, so opening fails.
    fs::create_directory("INVOICE.TXT");
    EXPECT_NE(error_of([] { open_output("INVOICE.TXT"); }), 0);
    EXPECT_EQ(current_output(), OutputDevice::screen);
    fs::create_directory("ro");
    ::chmod("ro", 0555);
    if (::access("ro", W_OK) != 0) {  // not when the tests run as root
        // The backslash separates directories here. Taken as part of a file name, it would give a
        // new file in the writable current directory and no error.
        EXPECT_EQ(error_of([] { open_output("ro\\INVOICE.TXT"); }), 7005);
        EXPECT_EQ(current_output(), OutputDevice::screen);
    }
    // Writing with the screen current does nothing.
    write_output("ignored");
    // Closing with no output open must do nothing, because TearDown calls it after tests that have
    // already closed theirs.
    close_output();
}

}  // namespace
