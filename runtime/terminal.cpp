/*
 * Shows the 80x25 screen image through ncurses and turns the raw bytes of standard input into
 * keys. open_terminal makes the back end; its open checks the terminal, sets the modes and
 * installs the signal handlers, after which present draws changed cells and next_key waits on the
 * keyboard and a wake pipe together. A signal handler has no object to ask and may not call
 * curses, so what it needs (the saved modes, ready-made restore bytes, the stderr lines, the pipe)
 * is kept at file scope and prepared ahead of time.
 */
#include "runtime/terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
// Has to stand before ncurses.h, which declares the wide character calls used in put_cell only
// under it.
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <fcntl.h>
#include <langinfo.h>
#include <ncurses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <string>

#include "runtime/cp437.h"
#include "runtime/error.h"
#include "runtime/step_hook.h"

namespace rt {
namespace {

// How long next_key lets a begun key sequence stay incomplete before it tells the decoder that the
// burst is over.
constexpr int kEscapeWaitMs = 25;

// The bytes that put the terminal back.
struct RestoreSequence {
    char bytes[256] = {};
    std::size_t length = 0;
};

// What a signal handler needs to put the terminal back by itself. The
// sequence is made in the spare one of two and then published whole, so
// that a handler never reads one half written.
struct Restore {
    // Set in open once the saved modes and the first sequence are there, and cleared in shutdown
    // after the modes are back, so a handler that finds it set has both.
    volatile std::sig_atomic_t active = 0;
    termios saved{};
    RestoreSequence sequences[2];
    std::atomic<int> published{0};
};
Restore g_restore;
// An atomic with a lock inside could hang a handler that interrupted the lock's holder.
static_assert(std::atomic<int>::is_always_lock_free);
// -1 stands for no pipe: on_winch then writes nothing and next_key polls the keyboard alone.
int g_wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_resized = 0;

// Keeps to write and tcsetattr, which POSIX allows in a handler. TCSAFLUSH also drops unread
// input, so keys meant for the program do not reach the shell.
void restore_from_signal() {
    if (!g_restore.active) return;
    const RestoreSequence& s = g_restore.sequences[g_restore.published.load()];
    if (s.length) {
        ssize_t ignored = ::write(STDOUT_FILENO, s.bytes, s.length);
        (void)ignored;
    }
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_restore.saved);
}

// The stderr line of a signal that ends the program, made beforehand.
struct SignalLine {
    int sig;
    const char* name;
    char text[256];
    volatile std::sig_atomic_t length;
};
SignalLine g_signal_lines[] = {
    {SIGTERM, "SIGTERM", {}, 0}, {SIGHUP, "SIGHUP", {}, 0}, {SIGINT, "SIGINT", {}, 0}, {SIGQUIT, "SIGQUIT", {}, 0}};

// Restores first, so that the line lands on the ordinary screen. _exit runs no destructors or
// atexit functions; the code follows the shell's custom, 143 for SIGTERM (15).
void on_terminate_signal(int sig) {
    restore_from_signal();
    for (const SignalLine& line : g_signal_lines)
        if (line.sig == sig && line.length > 0) {
            ssize_t ignored = ::write(STDERR_FILENO, line.text, static_cast<std::size_t>(line.length));
            (void)ignored;
        }
    ::_exit(128 + sig);
}

// With the default action back, the signal raised again ends the process as if it had not been
// caught, so the parent still sees the real cause.
void on_fatal_signal(int sig) {
    restore_from_signal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// The flag alone could be set just after next_key tested it and before its poll, which would then
// sleep through the resize; the byte waits in the pipe and wakes it. The pipe does not block, so a
// full one cannot hang the handler.
void on_winch(int) {
    g_resized = 1;
    if (g_wake_pipe[1] >= 0) {
        char b = 1;
        ssize_t ignored = ::write(g_wake_pipe[1], &b, 1);
        (void)ignored;
    }
}

// A capability as it goes out, without its padding marks ("$<5>"), which
// only curses itself would turn into delays.
void append_sequence(RestoreSequence& to, const char* s) {
    if (!s) return;
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<')
            if (const char* end = std::strchr(p, '>')) {
                // The loop's ++p then steps over the '>' itself. A "$<" with no '>' after it is
                // copied as it stands.
                p = end;
                continue;
            }
        out += *p;
    }
    // A capability that does not fit is left out whole, since half an escape sequence would garble
    // the terminal.
    if (to.length + out.size() >= sizeof to.bytes) return;
    std::memcpy(to.bytes + to.length, out.data(), out.size());
    to.length += out.size();
    detail::at_step("restore sequence");
}

// tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
// capability.
bool has_cap(const char* s) { return s && s != reinterpret_cast<const char*>(-1); }

void append_cap(RestoreSequence& to, const char* name) {
    const char* s = tigetstr(const_cast<char*>(name));
    if (has_cap(s)) append_sequence(to, s);
}

// What shutdown does, for the signal handlers: a clear screen with the
// cursor on the last row, then the terminal's own modes.
void record_restore_sequence() {
    const int spare = 1 - g_restore.published.load();
    RestoreSequence& s = g_restore.sequences[spare];
    s.length = 0;
    // Attributes go off before the clear, because many terminals fill the cleared screen with the
    // current background.
    append_cap(s, "sgr0");
    append_cap(s, "clear");
    if (const char* cup = tigetstr(const_cast<char*>("cup")); has_cap(cup))
        append_sequence(s, tiparm(cup, LINES - 1, 0));
    append_cap(s, "cnorm");
    append_cap(s, "rmcup");
    g_restore.published.store(spare);
}

constexpr const char* kUnknownTerminal = "This terminal is not known (check TERM).";

// The screen is drawn by placing the cursor: a terminal that cannot (dumb,
// hard copy, generic) is refused before anything is sent to it.
bool check_terminal_type(std::string& problem) {
    // Given a status to fill, setupterm returns on an unknown TERM instead of printing a message
    // and ending the program.
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        problem = kUnknownTerminal;
        return false;
    }
    bool addressable = has_cap(tigetstr(const_cast<char*>("cup"))) && tigetflag(const_cast<char*>("hc")) <= 0 &&
                       tigetflag(const_cast<char*>("gn")) <= 0;
    del_curterm(cur_term);
    if (!addressable) {
        problem = "This terminal cannot place the cursor (check TERM).";
        return false;
    }
    return true;
}

// Curses writes wide characters in the locale's encoding, so this has to run before newterm. A
// UTF-8 locale of the user is kept; otherwise only LC_CTYPE changes.
void ensure_utf8_locale() {
    std::setlocale(LC_ALL, "");
    const char* cs = nl_langinfo(CODESET);
    if (cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0)) return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

// PC colour numbers (blue = 1, red = 4) to curses colour numbers.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalBackend : public Backend {
public:
    // The modes are saved before anything alters them, and the restore data is complete before a
    // handler is installed. On failure problem holds the reason and screen_ is null, so the
    // destructor's shutdown does nothing.
    bool open(std::string& problem) {
        if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
            problem = "This program must run in a terminal.";
            return false;
        }
        ::tcgetattr(STDIN_FILENO, &g_restore.saved);
        ensure_utf8_locale();
        ::setenv("ESCDELAY", "25", 0);
        if (!check_terminal_type(problem)) return false;
        screen_ = newterm(nullptr, stdout, stdin);
        if (!screen_) {
            problem = kUnknownTerminal;
            return false;
        }
        set_term(screen_);
        if (LINES < kScreenRows || COLS < kScreenCols) {
            endwin();
            delscreen(screen_);
            screen_ = nullptr;
            problem = "The terminal must be at least 80 columns wide and 25 rows high.";
            return false;
        }
        raw();
        noecho();
        nonl();
        keypad(stdscr, FALSE);
        intrflush(stdscr, FALSE);
        termios t{};
        ::tcgetattr(STDIN_FILENO, &t);
        t.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR));
        // With ISIG off, Ctrl+C arrives as a byte for the decoder and raises no SIGINT.
        t.c_lflag &= static_cast<tcflag_t>(~(ISIG | ICANON | ECHO | IEXTEN));
        ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
        init_colours();
        curs_set(0);

        record_restore_sequence();
        g_restore.active = 1;
        // Not handed to a printer command.
        if (::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;
        // While a handler puts the terminal back, the other ending signals
        // wait: the restore and the line are written once.
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        for (const SignalLine& line : g_signal_lines) sigaddset(&sa.sa_mask, line.sig);
        sa.sa_handler = on_terminate_signal;
        for (const SignalLine& line : g_signal_lines) ::sigaction(line.sig, &sa, nullptr);
        sa.sa_handler = on_fatal_signal;
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(SIGSEGV, &sa, nullptr);
        ::sigaction(SIGABRT, &sa, nullptr);
        ::sigaction(SIGBUS, &sa, nullptr);
        ::sigaction(SIGFPE, &sa, nullptr);
        sa.sa_handler = on_winch;
        sa.sa_flags = 0;
        ::sigaction(SIGWINCH, &sa, nullptr);
        rows_ = LINES;
        cols_ = COLS;
        full_redraw_ = true;
        return true;
    }

    ~TerminalBackend() override { shutdown(); }

    void shutdown() override {
        if (!screen_) return;
        // Nothing of the program's screen stays behind, also on a terminal
        // without an alternate screen; endwin puts the cursor on the last row.
        attrset(A_NORMAL);
        bkgdset(' ' | A_NORMAL);
        clear();
        refresh();
        curs_set(1);
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_restore.saved);
        // Cleared last, so a signal that strikes during endwin still gets the terminal restored.
        g_restore.active = 0;
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGWINCH})
            ::sigaction(sig, &sa, nullptr);
        // Closed after SIGWINCH has lost its handler, or on_winch could write to a closed
        // descriptor.
        for (int& fd : g_wake_pipe) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }

    std::pair<int, int> size() const override { return {rows_, cols_}; }

    void present(const ScreenImage& image) override {
        last_ = image;
        draw();
    }

    // Each pass hands out a decoded key if there is one, then handles a resize, then polls: 25 ms
    // within a sequence, otherwise without limit when blocking and not at all when not. A call
    // with block false can thus still wait briefly for a sequence to finish.
    std::optional<KeyToken> next_key(bool block) override {
        for (;;) {
            if (auto t = decoder_.take()) {
                if (too_small()) continue;  // keys are dropped until it is large enough
                return t;
            }
            if (g_resized) handle_resize();
            int timeout = decoder_.pending() ? kEscapeWaitMs : (block ? -1 : 0);
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
            int n = ::poll(fds, g_wake_pipe[0] >= 0 ? 2 : 1, timeout);
            if (n < 0) continue;  // interrupted by a signal
            if (n == 0) {
                if (decoder_.pending()) {
                    decoder_.end_of_burst();
                    continue;
                }
                return std::nullopt;
            }
            if (g_wake_pipe[0] >= 0 && (fds[1].revents & POLLIN)) {
                char buf[64];
                // Several resizes leave several bytes, and one left behind would wake the next
                // poll at once. The empty pipe gives -1, which ends the loop.
                while (::read(g_wake_pipe[0], buf, sizeof buf) > 0) {
                }
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                unsigned char buf[256];
                ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
                if (got <= 0) {
                    // The terminal went away.
                    shutdown();
                    exit_program(129);
                }
                for (ssize_t i = 0; i < got; ++i) decoder_.feed(buf[i]);
            }
        }
    }

private:
    bool too_small() const { return rows_ < kScreenRows || cols_ < kScreenCols; }

    void handle_resize() {
        g_resized = 0;
        winsize ws{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            resizeterm(ws.ws_row, ws.ws_col);
            rows_ = ws.ws_row;
            cols_ = ws.ws_col;
            record_restore_sequence();
        }
        full_redraw_ = true;
        draw();
    }

    void init_colours() {
        colour_ = has_colors();
        if (!colour_) return;
        start_color();
        // pair_of goes up to 7 * 16 + 15 + 1 = 128 here, and pair 0 counts too, hence 129.
        wide_ = COLORS >= 16 && COLOR_PAIRS >= 129;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < (wide_ ? 16 : 8); ++fg) {
                short f = static_cast<short>(kPcToCurses[fg & 7] + (fg >= 8 ? 8 : 0));
                init_pair(pair_of(fg, bg), f, kPcToCurses[bg]);
            }
    }

    // Pair 0 is curses' own default, so numbers start at 1. White (7) on blue (1) is 1 * 16 + 7 +
    // 1 = 24 when wide and 1 * 8 + 7 + 1 = 16 otherwise, where the bright bit is dropped and
    // put_cell uses bold.
    short pair_of(int fg, int bg) const {
        return static_cast<short>(wide_ ? bg * 16 + fg + 1 : bg * 8 + (fg & 7) + 1);
    }

    void put_cell(int row, int col, const Cell& c) {
        wchar_t wc[2] = {static_cast<wchar_t>(cp437_to_unicode(c.ch)), 0};
        attr_t a = A_NORMAL;
        short pair = 0;
        int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 0x07;
        if (colour_) {
            pair = pair_of(fg, bg);
            if (!wide_ && fg >= 8) a |= A_BOLD;
        } else {
            if (fg >= 8) a |= A_BOLD;
            if (bg != 0) a |= A_REVERSE;
        }
        if (c.attr & 0x80) a |= A_BLINK;
        cchar_t cc;
        setcchar(&cc, wc, a, pair, nullptr);
        mvadd_wch(row, col, &cc);
    }

    void draw() {
        if (!screen_) return;
        if (too_small()) {
            erase();
            const char* msg = "Please enlarge the terminal to 80x25.";
            mvaddnstr(0, 0, msg, cols_);
            curs_set(0);
            refresh();
            // The message has overwritten the cells, so shown_ no longer tells what is on the
            // screen.
            full_redraw_ = true;
            return;
        }
        if (full_redraw_) {
            erase();
            clearok(stdscr, TRUE);
        }
        for (int r = 0; r < kScreenRows; ++r)
            for (int c = 0; c < kScreenCols; ++c)
                if (full_redraw_ || !(shown_.cells[r][c] == last_.cells[r][c])) put_cell(r, c, last_.cells[r][c]);
        shown_ = last_;
        full_redraw_ = false;
        if (last_.cursor_on) {
            move(last_.cursor_row, last_.cursor_col);
            curs_set(1);
        } else {
            curs_set(0);
        }
        refresh();
    }

    SCREEN* screen_ = nullptr;
    KeyDecoder decoder_;
    // The latest image asked for; shown_ is the one last drawn. They part while the terminal is
    // too small, and a resize redraws from last_ without the caller.
    ScreenImage last_{};
    ScreenImage shown_{};
    bool full_redraw_ = true;
    bool colour_ = false;
    bool wide_ = false;
    int rows_ = 0, cols_ = 0;
};

}  // namespace

void set_signal_line(const std::function<std::string(std::string_view signal)>& line) {
    for (SignalLine& s : g_signal_lines) {
        // The length is 0 while the text changes and is set after it, so a signal in between
        // writes no line instead of half of one.
        s.length = 0;
        if (!line) continue;
        std::string text = terminal_line(line(s.name));
        // One byte is left for the '\n'. A cut on a UTF-8 continuation byte moves back to the
        // character's start: with a two-byte character at 254 and 255, keep goes from 255 to 254.
        std::size_t keep = std::min(text.size(), sizeof s.text - 1);
        while (keep < text.size() && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
        text.resize(keep);  // never half a character
        text += '\n';
        std::memcpy(s.text, text.data(), text.size());
        s.length = static_cast<std::sig_atomic_t>(text.size());
    }
}

std::unique_ptr<Backend> open_terminal(std::string& problem) {
    auto t = std::make_unique<TerminalBackend>();
    if (!t->open(problem)) return nullptr;
    return t;
}

}  // namespace rt
