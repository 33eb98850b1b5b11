/*
 * Runs a program inside a tmux server of its own and drives it through tmux commands, each started
 * by run_command(). Input goes in with send-keys, and the screen and the cursor are read back as
 * text. The program's end shows through a status file that the pane's shell writes, which both
 * wait_screen() and wait_exit() poll. The socket name ties a session's server, configuration and
 * status file together.
 */
#include "tests/support/tmux.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zuvo_test {

// Inside single quotes only the quote itself is special: it closes the string, adds an escaped
// quote and opens it again. For example, it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string run_command(const std::string& command, int* status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("popen failed: " + command);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = ::pclose(p);
    // A command that was ended by a signal has no exit status and gives -1.
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

namespace {
// Linux lists the child process ids of a thread in this file; here it is the main thread of pid.
std::string read_children(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/task/" + pid + "/children");
    std::string all, one;
    while (in >> one) all += one + " ";
    return all;
}
}  // namespace

bool TmuxSession::available() {
    int st = 0;
    run_command("command -v tmux >/dev/null 2>&1", &st);
    return st == 0;
}

TmuxSession::TmuxSession(const std::string& command, const std::string& cwd,
                         const std::map<std::string, std::string>& env, int width, int height) {
    // The process id keeps test programs running side by side apart, and the counter keeps
    // sessions within one process apart.
    static std::atomic<int> counter{0};
    socket_ = "zuvo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    conf_ = "/tmp/" + socket_ + ".conf";
    {
        std::ofstream c(conf_);
        // remain-on-exit keeps the last screen readable after the program ends. Without the status
        // line the program gets the full height, and with no escape time a lone Escape is passed
        // on at once.
        c << "set -g remain-on-exit on\n"
          << "set -g default-terminal screen-256color\n"
          << "set -g status off\n"
          << "set -g escape-time 0\n"
          << "set -g history-limit 0\n";
    }
    std::string envs;
    for (const auto& [k, v] : env) envs += " -e " + shell_quote(k + "=" + v);
    // tmux does not always keep a dead pane's exit status, so the shell
    // writes it down.
    status_ = "/tmp/" + socket_ + ".status";
    ::unlink(status_.c_str());
    // This whole text is quoted once more below, so $? reaches the pane's shell unexpanded and
    // means the exit status of the command.
    std::string wrapped = command + "; echo $? > " + shell_quote(status_);
    tmux("new-session -d -s main -x " + std::to_string(width) + " -y " + std::to_string(height) + " -c " +
         shell_quote(cwd) + envs + " " + shell_quote(wrapped));
}

TmuxSession::~TmuxSession() {
    run_command("tmux -L " + socket_ + " kill-server >/dev/null 2>&1");
    ::unlink(conf_.c_str());
    ::unlink(status_.c_str());
}

std::string TmuxSession::tmux(const std::string& args) {
    return run_command("tmux -L " + socket_ + " -f " + shell_quote(conf_) + " " + args + " 2>/dev/null");
}

// Names are sent one at a time with a short pause, so that the program can handle each key before
// the next arrives.
void TmuxSession::keys(const std::vector<std::string>& names) {
    for (const auto& k : names) {
        tmux("send-keys -t main " + shell_quote(k));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

void TmuxSession::type(const std::string& text) {
    // With -l tmux does not look up key names: "Enter" types five letters.
    tmux("send-keys -t main -l " + shell_quote(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

std::vector<std::string> TmuxSession::screen() {
    // -N keeps trailing spaces, which tmux would otherwise cut off.
    std::string raw = tmux("capture-pane -p -N -t main");
    std::vector<std::string> lines;
    std::istringstream in(raw);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string TmuxSession::screen_text() {
    std::string all;
    for (const auto& l : screen()) all += l + "\n";
    return all;
}

std::vector<std::string> TmuxSession::text_lines() {
    std::vector<std::string> lines;
    for (auto l : screen()) {
        // For a line of blanks the search gives npos, and npos + 1 is 0, so the whole line is
        // erased. For "ab  " it gives 1, and the erase starts at 2.
        l.erase(l.find_last_not_of(' ') + 1);
        if (!l.empty() && l.rfind("Pane is dead", 0) != 0) lines.push_back(l);
    }
    return lines;
}

std::string TmuxSession::screen_with_attributes() { return tmux("capture-pane -p -e -t main"); }

std::pair<int, int> TmuxSession::cursor() {
    std::istringstream in(tmux("display -p -t main '#{cursor_x} #{cursor_y}'"));
    // Both stay -1 when tmux prints nothing.
    int col = -1, row = -1;
    in >> col >> row;
    return {col, row};
}

bool TmuxSession::cursor_visible() { return tmux("display -p -t main '#{cursor_flag}'").rfind("1", 0) == 0; }

// Looks every 50 ms until the presence of text equals shown. The screen is checked before the
// clock, so even a zero timeout gets one look. When waiting for text to go, a text that has not
// appeared yet counts as gone.
bool TmuxSession::wait_screen(const std::string& text, bool shown, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Once the program has ended the screen no longer changes: the wait
        // gives up shortly after (a program that dies fails a test at once).
        if (std::ifstream(status_))
            end = std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
        if ((screen_text().find(text) != std::string::npos) == shown) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool TmuxSession::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
    return wait_screen(text, true, timeout);
}

bool TmuxSession::wait_gone(const std::string& text, std::chrono::milliseconds timeout) {
    return wait_screen(text, false, timeout);
}

std::optional<int> TmuxSession::wait_exit(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::ifstream in(status_);
        int status = -1;
        // The shell creates the file before it writes the number; an empty file fails to parse and
        // is tried again.
        if (in >> status) return status;
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void TmuxSession::resize(int width, int height) {
    tmux("resize-window -t main -x " + std::to_string(width) + " -y " + std::to_string(height));
}

// Signals the children and not the shell, which must live on to write the status file that
// wait_exit() reads.
void TmuxSession::signal(int sig) {
    // The pane runs a shell; the program is its child.
    std::string pid = tmux("display -p -t main '#{pane_pid}'");
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    std::string children = read_children(pid);
    run_command("kill -" + std::to_string(sig) + " " + children);
}

}  // namespace zuvo_test
