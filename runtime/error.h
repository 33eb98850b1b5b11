// Numbered run-time errors, error traps and the ways a program ends.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt {

// A numbered run-time error. Traps catch it; nothing else should.
class RtError : public std::exception {
public:
    explicit RtError(int code);
    int code() const { return code_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    int code_;
    std::string text_;
};

[[noreturn]] void raise(int code);

// Runs f under an error trap: gives the number of the error f raised, or
// nothing when f ran to its end.
template <class F>
std::optional<int> trap(F&& f) {
    try {
        std::forward<F>(f)();
        return std::nullopt;
    } catch (const RtError& e) {
        return e.code();
    }
}

// Thrown by exit_program; the program's runner catches it, restores the
// terminal and exits with the code.
struct ProgramExit {
    int code;
};
[[noreturn]] void exit_program(int code);

// Thrown when a program cannot start; the runner prints the text on stderr.
struct StartupFailure {
    std::string text;
    int code = 1;
};
[[noreturn]] void fail_startup(std::string text, int code = 1);

// A line for stderr once the terminal is restored at the program's end.
void report_after_exit(std::string line);
std::vector<std::string> take_exit_messages();

// The exit code of an untrapped error: its low byte, 1 when that is 0.
int exit_code_for_error(int code);

}  // namespace rt
