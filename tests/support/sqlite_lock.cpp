/*
 * Starts a helper program that takes a lock on a file, and waits for its one-line answer before
 * the constructor returns. Afterwards only the helper's input pipe stays open, and closing it is
 * the signal to stop. release() then waits for the process to end, at which point the system has
 * dropped its file locks.
 */
#include "tests/support/sqlite_lock.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace zuvo_test {

SqliteLock::SqliteLock(const std::string& file, Kind kind) {
    // Close-on-exec, so that no other child (a tmux server) keeps the
    // program's input open.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const char* mode = kind == Kind::exclusive ? "exclusive" : "shared";
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // In the child, the pipe ends become standard input and output before exec.
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execl(ZUVO_SQLITE_LOCK, ZUVO_SQLITE_LOCK, file.c_str(), mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_program_ = in[1];
    std::string said;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') said += c;
    ::close(out[0]);
    // Another answer, or none because the helper ended early, counts as no lock.
    held_ = said == "locked";
}

SqliteLock::~SqliteLock() { release(); }

// The pipe is closed before the wait, as the child gets no other signal to stop. The -1 marks make
// repeated calls harmless.
void SqliteLock::release() {
    if (to_program_ >= 0) {
        ::close(to_program_);
        to_program_ = -1;
    }
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    held_ = false;
}

}  // namespace zuvo_test
