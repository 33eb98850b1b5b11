// The terminal back end on a pseudo terminal, in a child process: what an
// ending signal writes while the terminal is resized, and while another
// ending signal is being handled.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "runtime/database.h"
#include "runtime/terminal.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::string_view kReady = "READY";

// A child process whose terminal is the slave side of a pseudo terminal of
// 80x25, running the terminal back end: it draws kReady, tells so, then
// waits for keys. `prepare` runs in the child once the back end is open.
class TerminalChild {
public:
    TerminalChild(const std::function<void()>& prepare, int stderr_fd = -1) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        resize(25, 80);
        const std::string slave = ::ptsname(master_);
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(master_);
            ::setsid();
            int fd = ::open(slave.c_str(), O_RDWR);  // the controlling terminal
            if (fd < 0) ::_exit(90);
            ::dup2(fd, STDIN_FILENO);
            ::dup2(fd, STDOUT_FILENO);
            if (stderr_fd >= 0) ::dup2(stderr_fd, STDERR_FILENO);
            ::setenv("TERM", "xterm", 1);
            std::string problem;
            auto terminal = rt::open_terminal(problem);
            if (!terminal) ::_exit(91);
            rt::ScreenImage image;
            for (std::size_t i = 0; i < kReady.size(); ++i)
                image.cells[0][i].ch = static_cast<std::uint8_t>(kReady[i]);
            terminal->present(image);
            prepare();
            char c = 'r';
            if (::write(ready[1], &c, 1) != 1) ::_exit(92);
            for (;;) terminal->next_key(true);
        }
        ::close(ready[1]);
        char c = 0;
        ready_ = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        // What the child drew was written by now, though the terminal may
        // pass it on later.
        if (ready_) ready_ = wait_output(kReady);
    }
    ~TerminalChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    TerminalChild(const TerminalChild&) = delete;
    TerminalChild& operator=(const TerminalChild&) = delete;

    bool ready() const { return ready_; }
    void resize(int rows, int cols) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }
    void signal(int sig) { ::kill(pid_, sig); }

    // Waits until a signal sent to the child has been taken, or waits as a
    // blocked one: whichever the child does with it.
    bool signal_settled(int sig) {
        const unsigned long long bit = 1ULL << (sig - 1);
        for (int i = 0; i < 500; ++i) {
            std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
            unsigned long long pending = 0, blocked = 0;
            std::string line;
            while (std::getline(in, line)) {
                auto mask = [&](const char* name) { return std::stoull(line.substr(std::strlen(name)), nullptr, 16); };
                if (line.rfind("SigPnd:", 0) == 0) pending |= mask("SigPnd:");
                if (line.rfind("ShdPnd:", 0) == 0) pending |= mask("ShdPnd:");
                if (line.rfind("SigBlk:", 0) == 0) blocked = mask("SigBlk:");
            }
            if (!(pending & bit) || (blocked & bit)) return true;
            ::usleep(10000);
        }
        return false;
    }

    // What the child has written to the terminal and not been taken yet,
    // waiting up to wait_ms for the first byte.
    std::string take_output(int wait_ms = 0) {
        std::string out;
        char buf[4096];
        pollfd p{master_, POLLIN, 0};
        while (::poll(&p, 1, out.empty() ? wait_ms : 0) > 0) {
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    // Takes the output until it holds text; false after ten seconds.
    bool wait_output(std::string_view text) {
        std::string out;
        for (int i = 0; i < 100 && out.find(text) == std::string::npos; ++i) out += take_output(100);
        return out.find(text) != std::string::npos;
    }
    // Everything the child writes until it ends (the pseudo terminal's
    // slave side closes with it).
    std::string output_to_end() {
        std::string out;
        char buf[4096];
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) break;
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;  // EIO once no process has the slave side open
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    // The exit code of the child.
    int exit_code() {
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// What the terminal is put back with on SIGTERM, the program idle.
std::string restore_on_sigterm() {
    TerminalChild child([] {});
    if (!child.ready()) return "";
    child.signal(SIGTERM);
    std::string out = child.output_to_end();
    return child.exit_code() == 128 + SIGTERM ? out : "";
}

// A SIGTERM in the middle of a resize, while the restore sequence for the
// new size is being made: the handler writes the whole sequence of before.
TEST(TerminalSignals, ASignalDuringAResizeRestoresTheTerminalWhole) {
    const std::string whole = restore_on_sigterm();
    ASSERT_NE(whole.find('\x1b'), std::string::npos);
    TerminalChild child([] {
        rt::db::set_step_hook([](std::string_view step) {
            if (step == "restore sequence") ::raise(SIGTERM);
        });
    });
    ASSERT_TRUE(child.ready());
    child.resize(30, 100);
    const std::string out = child.output_to_end();
    EXPECT_EQ(child.exit_code(), 128 + SIGTERM);
    EXPECT_EQ(out, whole);
}

// A second ending signal while the first one's handler runs (here held up
// writing its line to a full pipe): it waits, and the program ends by the
// first, with the restore and the first's line written once.
TEST(TerminalSignals, ASecondSignalWaitsForTheFirstsHandler) {
    const std::string whole = restore_on_sigterm();
    ASSERT_NE(whole.find('\x1b'), std::string::npos);
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    ::fcntl(err[1], F_SETFL, O_NONBLOCK);
    std::size_t filler = 0;
    while (::write(err[1], "f", 1) == 1) ++filler;
    ASSERT_EQ(errno, EAGAIN);
    ::fcntl(err[1], F_SETFL, 0);
    std::string lines;
    {
        TerminalChild child(
            [] { rt::set_signal_line([](std::string_view signal) { return "ended by " + std::string(signal); }); },
            err[1]);
        ::close(err[1]);
        ASSERT_TRUE(child.ready());
        child.signal(SIGTERM);
        // The restore is written, then the line, which waits for room.
        std::string out = child.take_output(10000);
        ASSERT_FALSE(out.empty());
        child.signal(SIGHUP);
        ASSERT_TRUE(child.signal_settled(SIGHUP));
        std::string all;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(err[0], buf, sizeof buf)) > 0) all.append(buf, static_cast<std::size_t>(n));
        ASSERT_GE(all.size(), filler);
        lines = all.substr(filler);
        out += child.output_to_end();
        EXPECT_EQ(child.exit_code(), 128 + SIGTERM);
        EXPECT_EQ(out, whole);
    }
    ::close(err[0]);
    EXPECT_EQ(lines, "ended by SIGTERM\n");
}

// The pipes that a program started from here (a printer command) would
// inherit: those without close-on-exec.
std::set<int> inherited_pipes() {
    std::set<int> out;
    for (int fd = 3; fd < 1024; ++fd) {
        struct stat st {};
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC) && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) out.insert(fd);
    }
    return out;
}

// The terminal open, a program started from it inherits none of its pipes.
TEST(TerminalSignals, AProgramStartedFromTheTerminalInheritsNoPipeOfIt) {
    const std::set<int> before = inherited_pipes();
    zuvo_test::TempDir dir;
    const std::string list = dir.str() + "/pipes";
    TerminalChild child([&] {
        std::ofstream out(list);
        for (int fd : inherited_pipes()) out << fd << "\n";
    });
    ASSERT_TRUE(child.ready());
    std::set<int> after;
    std::ifstream in(list);
    for (int fd; in >> fd;) after.insert(fd);
    EXPECT_EQ(after, before);
}

}  // namespace
