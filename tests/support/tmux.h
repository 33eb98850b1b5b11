// Drives a program in a private 80x25 tmux terminal and reads the screen back.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zuvo_test {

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

    // Waits until the screen holds text; gives false after the timeout.
    bool wait_for(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until text is gone from the screen.
    bool wait_gone(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the program to end; gives its exit status.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    void resize(int width, int height);
    // Sends a signal to the program.
    void signal(int sig);

    static bool available();

private:
    std::string tmux(const std::string& args);
    bool wait_screen(const std::string& text, bool shown, std::chrono::milliseconds timeout);
    std::string socket_;
    std::string conf_;
    std::string status_;
};

// Runs a shell command and gives its standard output.
std::string run_command(const std::string& command, int* status = nullptr);
std::string shell_quote(const std::string& s);

}  // namespace zuvo_test
