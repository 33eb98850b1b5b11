/*
 * Sends text to one current device at a time: a print command's pipe, a device file, or a
 * replacement file; with the screen current, text is ignored. One shared state holds the device
 * and whatever it has open. Opening drops the old device first, writing converts line ends and
 * encoding, and closing is where a print command's exit status or the file's commit is learned. A
 * runtime error on any of these paths leaves the screen as the device before it reaches the
 * caller.
 */
#include "runtime/output.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/cp437.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/held_files.h"
#include "runtime/host_files.h"

extern char** environ;

namespace rt {
namespace {

bool is_printer_name(std::string_view t) {
    std::string u(t);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u == "LPT1:" || u == "LPT1" || u == "PRN" || u == "PRN:";
}

// Runs of blanks give no empty words, and there is no quoting: "lp  -d x" gives "lp", "-d", "x",
// so an argument cannot contain a blank.
std::vector<std::string> split_blanks(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Owns the descriptor, the child and the saved SIGPIPE action. finish() clears each one as it
// goes, so the destructor's second call after an explicit one does nothing.
struct Printer {
    int fd = -1;
    pid_t child = -1;
    bool device = false;  // a device file: a line printer that reads CP437
    struct sigaction old_pipe {};
    bool pipe_saved = false;

    ~Printer() { finish(); }

    // Closes everything; false when something failed on the way.
    bool finish() {
        bool ok = true;
        // The close must come before the wait: the command sees the end of its input only then,
        // and waiting first could hang for good.
        if (fd >= 0 && ::close(fd) != 0) ok = false;
        fd = -1;
        if (child > 0) {
            int status = 0;
            pid_t r;
            do {
                r = ::waitpid(child, &status, 0);
            } while (r < 0 && errno == EINTR);
            // Death by a signal and a failed waitpid count as failures, as does any exit status
            // but 0.
            if (r != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
            child = -1;
        }
        if (pipe_saved) {
            ::sigaction(SIGPIPE, &old_pipe, nullptr);
            pipe_saved = false;
        }
        return ok;
    }
};

bool spawn_printer(Printer& p, const std::vector<std::string>& args) {
    if (args.empty()) return false;
    int fds[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never meet its end; the dup2 below gives it the read end as descriptor 0.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Ignored signals stay ignored across exec, and open_printer ignores SIGPIPE before it spawns,
    // so the child is given the default actions back.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return false;
    }
    // With the read end closed here, a command that quits early makes later writes fail instead of
    // filling a pipe that nobody reads.
    p.fd = fds[1];
    p.child = pid;
    return true;
}

std::unique_ptr<Printer> open_printer() {
    auto p = std::make_unique<Printer>();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // While the printer is open, a write to a command that has ended must come back as an error,
    // not kill this program; finish() restores the old action.
    if (::sigaction(SIGPIPE, &ignore, &p->old_pipe) == 0) p->pipe_saved = true;
    const char* setting = std::getenv("ZUVO_PRINTER");
    std::string_view target = setting ? setting : "|lp";
    bool ok;
    if (!target.empty() && target.front() == '|') {
        ok = spawn_printer(*p, split_blanks(target.substr(1)));
    } else {
        // Without O_CREAT a mistyped path fails instead of making a file.
        p->fd = ::open(std::string(target).c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
        p->device = true;
        ok = p->fd >= 0;
    }
    if (!ok) {
        p->finish();
        raise(kErrCheckPrinter);
    }
    return p;
}

struct State {
    OutputDevice device = OutputDevice::screen;
    std::unique_ptr<Printer> printer;
    std::unique_ptr<ReplacementFile> file;

    // Abandons whatever is open: the printer's destructor still waits for its command but loses
    // the result, and a file not committed vanishes.
    void drop() {
        printer.reset();
        file.reset();
        device = OutputDevice::screen;
    }
};

State& state() {
    static State s;
    return s;
}

std::string with_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The bytes that go out: UTF-8 for a print command and a file, the text's
// own CP437 bytes for a printer device.
std::string outgoing(std::string_view text, bool utf8) {
    std::string bytes = with_crlf(text);
    return utf8 ? cp437_to_utf8_text(bytes) : bytes;
}

}  // namespace

OutputDevice current_output() { return state().device; }

void open_output(std::string_view target) {
    State& s = state();
    // Dropping first means that a failed open below leaves the screen as the device, since the
    // device is set only once the open has succeeded.
    s.drop();
    if (is_printer_name(target)) {
        s.printer = open_printer();
        s.device = OutputDevice::printer;
    } else {
        s.file = std::make_unique<ReplacementFile>(target);
        s.device = OutputDevice::file;
    }
}

void write_output(std::string_view text) {
    State& s = state();
    if (s.device == OutputDevice::printer) {
        if (!detail::write_all(s.printer->fd, outgoing(text, !s.printer->device))) {
            s.drop();
            raise(kErrCheckPrinter);
        }
    } else if (s.device == OutputDevice::file) {
        try {
            s.file->write(outgoing(text, true));
        } catch (const RtError&) {
            s.drop();
            throw;
        }
    }
}

void close_output() {
    State& s = state();
    if (s.device == OutputDevice::printer) {
        // Called here because the destructor that drop() runs would lose the result.
        bool ok = s.printer->finish();
        s.drop();
        if (!ok) raise(kErrCheckPrinter);
    } else if (s.device == OutputDevice::file) {
        try {
            s.file->commit();
        } catch (const RtError&) {
            s.drop();
            throw;
        }
        s.drop();
    }
}

}  // namespace rt
