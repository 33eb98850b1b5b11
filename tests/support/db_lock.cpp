/*
 * Runs a helper program in a forked child and talks to it over pipes, so that locks and writes
 * come from a process other than the test. For a held lock the child says "held" on its output,
 * and closing its input tells it to let go. A one-off write needs only the output pipe: the
 * child's first line is the result.
 */
#include "tests/support/db_lock.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace zuvo_test {

HeldLock::HeldLock(const std::filesystem::path& file, Kind kind) {
    // Close-on-exec, so that no other child (a tmux server) keeps the
    // program's input open.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        // The destructor does not run when a constructor throws, so the first pipe is closed by
        // hand here.
        throw std::runtime_error("pipe failed");
    }
    const std::string path = file.string();
    const char* mode = kind == Kind::exclusive ? "exclusive" : "shared";
    pid_ = ::fork();
    // The copies that dup2 makes on 0 and 1 lack close-on-exec, so they alone survive into the
    // helper. If exec fails the child leaves with 127 and writes nothing.
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execl(ZUVO_DB_LOCK, ZUVO_DB_LOCK, path.c_str(), mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Stored before the fork is checked, so that release() can close both ends on failure.
    to_child_ = in[1];
    from_child_ = out[0];
    if (pid_ < 0) {
        release();
        throw std::runtime_error("fork failed");
    }
    // Blocks until the helper has written a line or ended. A helper that dies gives an empty line,
    // so held_ stays false.
    held_ = read_line() == "held";
    if (!held_) release();
}

HeldLock::~HeldLock() { release(); }

// Reads byte by byte, so nothing past the newline is taken from the pipe; the end of the pipe also
// ends the line.
std::string HeldLock::read_line() {
    std::string line;
    char c;
    while (from_child_ >= 0 && ::read(from_child_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// The order matters: closing the input asks the child to finish, and only then can its last line
// and its exit be waited for. Each field is reset, so a second call, such as the destructor's,
// does nothing.
void HeldLock::release() {
    if (to_child_ >= 0) {
        ::close(to_child_);
        to_child_ = -1;
    }
    if (held_) read_line();  // "released": the lock is gone
    held_ = false;
    if (from_child_ >= 0) {
        ::close(from_child_);
        from_child_ = -1;
    }
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

std::string write_as_other_program(const std::filesystem::path& file, const std::string& sql) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string path = file.string();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::execl(ZUVO_DB_LOCK, ZUVO_DB_LOCK, path.c_str(), "write", sql.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // Empty when the fork or the exec fails, since the pipe then ends without a line.
    std::string said;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') said += c;
    ::close(out[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return said;
}

}  // namespace zuvo_test
