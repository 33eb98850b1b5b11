/*
 * Turns errors, program end and failed starts into C++ exceptions of separate types, and collects
 * lines to be printed after the program has ended.
 */
#include "runtime/error.h"

namespace rt {

RtError::RtError(int code) : code_(code), text_("Run-time error " + std::to_string(code)) {}

void raise(int code) { throw RtError(code); }

void exit_program(int code) { throw ProgramExit{code}; }

void fail_startup(std::string text, int code) { throw StartupFailure{std::move(text), code}; }

namespace {
std::vector<std::string>& exit_messages() {
    static std::vector<std::string> lines;
    return lines;
}
}  // namespace

void report_after_exit(std::string line) { exit_messages().push_back(std::move(line)); }

std::vector<std::string> take_exit_messages() {
    // The swap empties the list, so a line is handed out once.
    std::vector<std::string> out;
    out.swap(exit_messages());
    return out;
}

int exit_code_for_error(int code) {
    // 7004 is 0x1B5C and gives 92; 256 has a zero low byte and gives 1, so an error never looks
    // like success.
    int low = code & 0xFF;
    return low == 0 ? 1 : low;
}

}  // namespace rt
