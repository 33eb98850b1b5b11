/*
 * Runs a program in a tmux server of its own, sends it input and reads its screen back, with each
 * tmux command passing as one shell line through `run_command`. Keys, text, resizes and signals
 * first call `input_follows`, which stores a picture in `before_`. A wait checks its condition
 * against that picture, drops it and then polls `capture`, while the screen getters go through
 * `picture`, which throws as long as `before_` is set. The program's end is learned from a status
 * file that the pane's shell writes.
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

// A quote inside the text closes the quoted part, adds an escaped quote and opens a new part:
// `it's` becomes `'it'\''s'`. An empty text gives `''`, which still counts as one argument.
std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// The output is read to its end before `pclose`, which waits for the command and yields its
// status. The text goes to a shell, so callers quote their arguments with `shell_quote`.
std::string run_command(const std::string& command, int* status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("popen failed: " + command);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = ::pclose(p);
    // A command ended by a signal has no exit code; -1 stands for it, outside the range 0 to 255
    // of real codes.
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

namespace {
// The ids come back with a blank after each, such as "812 813 ", ready to stand at the end of a
// `kill` command. A file that cannot be read gives "".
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
    // Shared by all sessions of the process. With the process id it keeps socket and file names
    // apart: the first session of process 4321 is "zuvo-test-4321-0".
    static std::atomic<int> counter{0};
    socket_ = "zuvo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    conf_ = "/tmp/" + socket_ + ".conf";
    {
        // The inner block closes the stream, so the settings are on disk before tmux starts and
        // reads them.
        std::ofstream c(conf_);
        // `remain-on-exit` keeps the last screen readable after the program has ended, and with
        // the status line off the pane gets the full height.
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
    // The `;` runs `echo` whatever the command's result, and `$?` is still that result. In common
    // shells a program ended by signal 15 is recorded as 143.
    std::string wrapped = command + "; echo $? > " + shell_quote(status_);
    // The wrapped command is quoted as a whole although it already holds a quoted path: the shell
    // under `run_command` strips one layer, the shell in the pane the other.
    tmux("new-session -d -s main -x " + std::to_string(width) + " -y " + std::to_string(height) + " -c " +
         shell_quote(cwd) + envs + " " + shell_quote(wrapped));
}

TmuxSession::~TmuxSession() {
    // `-L` names this session's own socket, so other tmux servers keep running.
    run_command("tmux -L " + socket_ + " kill-server >/dev/null 2>&1");
    ::unlink(conf_.c_str());
    ::unlink(status_.c_str());
}

// tmux's error output is dropped, so a failed command looks like one that printed nothing.
std::string TmuxSession::tmux(const std::string& args) {
    return run_command("tmux -L " + socket_ + " -f " + shell_quote(conf_) + " " + args + " 2>/dev/null");
}

namespace {
// These marks separate the parts of the one output that `capture` takes apart.
const std::string kCursorMark = "@zuvo-cursor ";
const std::string kAttributesMark = "@zuvo-attributes";
}  // namespace

std::string Picture::text() const {
    std::string all;
    // The newline after each row also keeps `shows` from finding a text that would run from the
    // end of one row into the next.
    for (const auto& l : rows) all += l + "\n";
    return all;
}

const std::string& Picture::row(int r) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return r >= 0 && static_cast<std::size_t>(r) < rows.size() ? rows[static_cast<std::size_t>(r)] : none;
}

void TmuxSession::input_follows() {
    // Only the first input takes a picture; later ones keep it, so a wait after several inputs
    // compares with the screen before all of them. Attributes are included since a condition may
    // look at them.
    if (!before_) before_ = capture(true);
}

void TmuxSession::read_follows(const char* what) const {
    if (before_)
        throw std::logic_error(std::string("the ") + what +
                               " is read after keys with no wait for what only they show");
}

void TmuxSession::keys(const std::vector<std::string>& names) {
    input_follows();
    for (const auto& k : names) {
        tmux("send-keys -t main " + shell_quote(k));
        // Spaces the keys out, one pause for each; it does not prove that a key was handled, which
        // is left to the waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

void TmuxSession::type(const std::string& text) {
    input_follows();
    // `-l` makes tmux send the characters themselves; without it the text "Enter" would press the
    // key.
    tmux("send-keys -t main -l " + shell_quote(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

// The rows, the cursor and the attributes come from one call, so that they
// belong to the same moment.
Picture TmuxSession::capture(bool with_attributes) {
    // The backslash hides the `;` from the shell, so tmux receives it as its own command
    // separator.
    std::string args = "capture-pane -p -N -t main \\; display -p -t main " +
                       shell_quote(kCursorMark + "#{cursor_x} #{cursor_y} #{cursor_flag}");
    // The attribute rows must come last, as everything after their mark is taken for attributes.
    if (with_attributes) args += " \\; display -p -t main " + shell_quote(kAttributesMark) + " \\; capture-pane -p -e -t main";
    const std::string raw = tmux(args);
    Picture p;
    std::istringstream in(raw);
    std::string line;
    bool in_attributes = false;
    // Lines before the cursor mark are rows. "@zuvo-cursor 5 3 1" then gives column 5, row 3,
    // visible. With empty output the picture has no rows and its cursor stays at (-1, -1).
    while (std::getline(in, line)) {
        if (in_attributes) {
            p.attributes += line + "\n";
        } else if (line.rfind(kCursorMark, 0) == 0) {
            std::istringstream c(line.substr(kCursorMark.size()));
            int flag = 0;
            c >> p.cursor.first >> p.cursor.second >> flag;
            p.cursor_visible = flag == 1;
        } else if (line == kAttributesMark) {
            in_attributes = true;
        } else {
            p.rows.push_back(line);
        }
    }
    return p;
}

Picture TmuxSession::picture(bool with_attributes) {
    read_follows("screen");
    return capture(with_attributes);
}

std::vector<std::string> TmuxSession::screen() { return picture().rows; }

std::string TmuxSession::screen_text() { return picture().text(); }

std::vector<std::string> TmuxSession::text_lines() {
    std::vector<std::string> lines;
    for (auto l : screen()) {
        // For a row of blanks only, the search gives `npos`, and `npos + 1` wraps to 0, so the
        // whole row is erased.
        l.erase(l.find_last_not_of(' ') + 1);
        if (!l.empty() && l.rfind("Pane is dead", 0) != 0) lines.push_back(l);
    }
    return lines;
}

std::string TmuxSession::screen_with_attributes() { return picture(true).attributes; }

std::pair<int, int> TmuxSession::cursor() { return picture().cursor; }

bool TmuxSession::cursor_visible() { return picture().cursor_visible; }

bool TmuxSession::wait_until(const Condition& holds, std::chrono::milliseconds timeout, bool with_attributes,
                             const std::string& what) {
    if (before_ && holds(*before_))
        throw std::logic_error("a wait after keys for what the screen showed before them (" + what + "):\n" +
                               before_->text());
    // Dropped before polling, so the screen may be read afterwards even when the wait times out.
    before_.reset();
    auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tried at least once, even with a zero timeout. `std::min` keeps the limit
    // set by the first round that finds the status file; later rounds cannot extend it.
    for (;;) {
        // Once the program has ended the screen no longer changes: the wait
        // gives up shortly after (a program that dies fails a test at once).
        if (std::ifstream(status_))
            end = std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
        if (holds(capture(with_attributes))) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool TmuxSession::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
    return wait_until([&](const Picture& p) { return p.shows(text); }, timeout, false, "\"" + text + "\"");
}

bool TmuxSession::wait_gone(const std::string& text, std::chrono::milliseconds timeout) {
    return wait_until([&](const Picture& p) { return !p.shows(text); }, timeout, false, "\"" + text + "\" gone");
}

bool TmuxSession::wait_changed(std::chrono::milliseconds timeout) {
    if (!before_) throw std::logic_error("a wait for a change with no keys sent since the last wait");
    // A copy, since `wait_until` drops `before_` before it polls. Only rows count: a cursor move
    // or a colour change alone is no change here.
    const auto rows = before_->rows;
    return wait_until([&](const Picture& p) { return p.rows != rows; }, timeout);
}

bool TmuxSession::wait_cursor(int col, int row, std::chrono::milliseconds timeout) {
    return wait_until([&](const Picture& p) { return p.cursor == std::make_pair(col, row); }, timeout, false,
                      "the cursor at " + std::to_string(col) + ", " + std::to_string(row));
}

std::optional<int> TmuxSession::wait_exit(std::chrono::milliseconds timeout) {
    // The program's end is proof enough that input was dealt with, so no check against the earlier
    // picture is made.
    before_.reset();
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::ifstream in(status_);
        int status = -1;
        // Reading also fails while the file exists but is still empty, as the shell creates it
        // before `echo` writes; the loop then tries again.
        if (in >> status) return status;
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void TmuxSession::resize(int width, int height) {
    // A new size counts as input: the screen must be waited for before it is read again.
    input_follows();
    tmux("resize-window -t main -x " + std::to_string(width) + " -y " + std::to_string(height));
}

void TmuxSession::signal(int sig) {
    input_follows();
    // The pane runs a shell; the program is its child.
    std::string pid = tmux("display -p -t main '#{pane_pid}'");
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    // Only the children get the signal; the shell lives on to write the status file that
    // `wait_exit` reads.
    std::string children = read_children(pid);
    run_command("kill -" + std::to_string(sig) + " " + children);
}

}  // namespace zuvo_test
