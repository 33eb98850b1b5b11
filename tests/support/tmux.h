// Drives a program in a private 80x25 tmux terminal and reads the screen back.
//
// Every wait must prove that the keys sent before it were handled: the
// session keeps the picture from before the first key sent since the last
// wait, and a wait whose condition already holds on that picture throws
// (it would pass before the program has read the keys), as does reading the
// screen after keys with no wait in between.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zuvo_test {

// One capture of the pane: its rows, its cursor, and (when asked for) the
// rows with colour escapes.
struct Picture {
    std::vector<std::string> rows;  // UTF-8, trailing blanks kept to the pane width
    std::pair<int, int> cursor{-1, -1};  // column, row
    bool cursor_visible = false;
    std::string attributes;

    std::string text() const;
    bool shows(const std::string& s) const { return text().find(s) != std::string::npos; }
    // The row, or "" below the last one.
    const std::string& row(int r) const;
};

class TmuxSession {
public:
    // Starts command (run by sh) in directory cwd with extra environment.
    TmuxSession(const std::string& command, const std::string& cwd,
                const std::map<std::string, std::string>& env = {}, int width = 80, int height = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names ("Up", "F1", "S-F1", "C-k", "Escape", "BSpace", "Enter").
    void keys(const std::vector<std::string>& names);
    // Text typed literally.
    void type(const std::string& text);

    // The screen as UTF-8 lines (trailing blanks kept to the pane width).
    std::vector<std::string> screen();
    std::string screen_text();
    // The lines that hold text, without trailing blanks and without tmux's
    // notice of an ended program.
    std::vector<std::string> text_lines();
    // The screen with colour escapes, for attribute checks.
    std::string screen_with_attributes();
    // The cursor: column and row.
    std::pair<int, int> cursor();
    bool cursor_visible();
    // All of the above in one capture.
    Picture picture(bool with_attributes = false);

    // Waits until a capture satisfies the condition; gives false after the
    // timeout. After keys, the condition must not hold on the picture from
    // before them.
    using Condition = std::function<bool(const Picture&)>;
    bool wait_until(const Condition& holds, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                    bool with_attributes = false, const std::string& what = "a condition");
    // Waits until the screen holds text; gives false after the timeout.
    bool wait_for(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until text is gone from the screen.
    bool wait_gone(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until the screen differs from the one before the keys.
    bool wait_changed(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until the cursor stands at (col, row).
    bool wait_cursor(int col, int row, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the program to end; gives its exit status.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The keys sent are known to be handled by what they did outside the
    // screen (a file written): waits and reads may follow.
    void keys_handled() { before_.reset(); }
    // The picture from before the keys sent since the last wait, if any.
    const std::optional<Picture>& before_keys() const { return before_; }

    void resize(int width, int height);
    // Sends a signal to the program.
    void signal(int sig);

    static bool available();

private:
    std::string tmux(const std::string& args);
    Picture capture(bool with_attributes);
    // Keeps the picture before the first input since the last wait.
    void input_follows();
    void read_follows(const char* what) const;
    std::string socket_;
    std::string conf_;
    std::string status_;
    std::optional<Picture> before_;
};

// Runs a shell command and gives its standard output.
std::string run_command(const std::string& command, int* status = nullptr);
std::string shell_quote(const std::string& s);

}  // namespace zuvo_test
