// A second program for the tests: a forked child that runs some work,
// stopped at a step of the database files until it is resumed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/database.h"
#include "tests/support/errors.h"

namespace zuvo_test {

// A second program, forked: it runs `work`, stopping at the step `stop_at`
// until it is resumed, tells its result (0 or the error number) and keeps
// what it holds until it is ended.
class OtherProgram {
public:
    explicit OtherProgram(const std::function<void()>& work, const std::string& stop_at = {}) {
        int to[2], from[2];
        if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(to[1]);
            ::close(from[0]);
            bool stopped = false;
            rt::db::set_step_hook([&](std::string_view at) {
                if (stopped || at != stop_at) return;
                stopped = true;
                tell(from[1], 's', 0);
                char go;
                if (::read(to[0], &go, 1) != 1) ::_exit(3);
            });
            const int code = error_of(work);
            rt::db::set_step_hook(nullptr);
            tell(from[1], 'r', code);
            char end;
            while (::read(to[0], &end, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(to[0]);
        ::close(from[1]);
        to_ = to[1];
        from_ = from[0];
    }
    ~OtherProgram() { end(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Waits until it stops at its step (true) or has its result (false).
    bool stopped() {
        auto [kind, code] = hear();
        if (kind == 'r') result_ = code;
        return kind == 's';
    }
    // Resumes it where it stopped and waits for its result.
    int result() {
        if (!result_) {
            if (::write(to_, "g", 1) != 1) return -1;
            auto [kind, code] = hear();
            result_ = kind == 'r' ? code : -1;
        }
        return *result_;
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        end();
    }
    void end() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        to_ = from_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    static void tell(int fd, char kind, int code) {
        char msg[1 + sizeof code];
        msg[0] = kind;
        std::memcpy(msg + 1, &code, sizeof code);
        if (::write(fd, msg, sizeof msg) != static_cast<ssize_t>(sizeof msg)) ::_exit(4);
    }
    std::pair<char, int> hear() {
        char msg[1 + sizeof(int)];
        std::size_t got = 0;
        while (got < sizeof msg) {
            ssize_t n = ::read(from_, msg + got, sizeof msg - got);
            if (n <= 0) return {'x', -1};
            got += static_cast<std::size_t>(n);
        }
        int code;
        std::memcpy(&code, msg + 1, sizeof code);
        return {msg[0], code};
    }
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    std::optional<int> result_;
};

}  // namespace zuvo_test
