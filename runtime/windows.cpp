/*
 * Keeps a stack of text windows over a base screen in memory and composes them into one picture
 * when asked. A single shared Layer holds the base screen, the windows from bottom to top, the
 * current window and the order of last use; the public calls look up the current window there and
 * change its cells. Nothing here sends output to a terminal: compose() rebuilds the picture from
 * the stored cells, so an operation has no redraw step of its own. A window must be made or
 * selected before the drawing calls act on it; until then they act on the base screen.
 */
#include "runtime/windows.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/error.h"
#include "runtime/system.h"

namespace rt {
namespace {

// One window, or the base screen, which is a frameless Win. Row and col place the outer rectangle
// on the screen. The cells include the frame, so text operations go through inner(), which steps
// over it.
struct Win {
    int number = 0;
    int row = 0, col = 0, height = 0, width = 0;
    bool framed = false;
    std::uint8_t attr = 0x07;
    std::uint8_t frame_attr = 0;
    std::string title;
    int title_pos = kCentredTitle;
    std::string frame = std::string(kSingleFrame);
    std::vector<Cell> cells;  // outer rectangle, row by row
    // Counted from the inside's top left cell, not the outer one. After a full row cur_col may
    // equal inner_cols(); write_text wraps on the next character.
    int cur_row = 0, cur_col = 0;
    // Doubles as the window's handle. The base screen keeps 0, and make_window counts up before
    // assigning, so its windows start at 1.
    unsigned long serial = 0;  // order of making

    int inset() const { return framed ? 1 : 0; }
    // A framed window of height 18 and width 26 has 16 inner rows and 24 inner columns.
    int inner_rows() const { return height - 2 * inset(); }
    int inner_cols() const { return width - 2 * inset(); }
    Cell& at(int r, int c) { return cells[static_cast<std::size_t>(r * width + c)]; }
    Cell& inner(int r, int c) { return at(r + inset(), c + inset()); }
};

struct Layer {
    Win screen;                              // the whole screen, under every window
    // Held by pointer so that the addresses in current and history stay valid when the vector
    // grows or is reordered.
    std::vector<std::unique_ptr<Win>> wins;  // bottom to top
    Win* current = nullptr;
    // Oldest first. The base screen can be in here too, once select_window has chosen it.
    std::vector<Win*> history;  // windows in the order they were last current

    Layer() { reset(); }
    // Leaves next_serial alone, so a handle taken before the reset cannot match a window made
    // after it.
    void reset() {
        wins.clear();
        history.clear();
        screen = Win{};
        screen.number = kWholeScreen;
        screen.height = kScreenRows;
        screen.width = kScreenCols;
        screen.cells.assign(kScreenRows * kScreenCols, Cell{});
        current = &screen;
    }
    // Erasing before appending keeps a window in the history at most once, with the latest use at
    // the back.
    void make_current(Win* w) {
        current = w;
        history.erase(std::remove(history.begin(), history.end(), w), history.end());
        history.push_back(w);
    }
    // Changes the stacking order only, not the history or the current window. The base screen is
    // not in wins, so passing it does nothing.
    void raise_to_top(Win* w) {
        auto it = std::find_if(wins.begin(), wins.end(), [&](const auto& p) { return p.get() == w; });
        if (it == wins.end() || it + 1 == wins.end()) return;
        auto owned = std::move(*it);
        wins.erase(it);
        wins.push_back(std::move(owned));
    }
    // The current window of that number, or else the newest one.
    Win* find(int number) {
        // Several windows may share a number, so the current one wins over a newer one. The base
        // screen is excluded; callers handle kWholeScreen themselves.
        if (current != &screen && current->number == number) return current;
        Win* newest = nullptr;
        for (const auto& w : wins)
            if (w->number == number && (!newest || w->serial > newest->serial)) newest = w.get();
        return newest;
    }
    unsigned long next_serial = 0;
};

Layer& layer() {
    static Layer l;
    return l;
}

// Draws edges, then corners, then the title over the top edge, all in the frame attribute. It
// writes into the window's own cells and does nothing for a frameless window.
void draw_frame(Win& w) {
    if (!w.framed) return;
    Cell c{0, w.frame_attr};
    auto put = [&](int r, int col, char ch) {
        c.ch = static_cast<std::uint8_t>(ch);
        w.at(r, col) = c;
    };
    const std::string& f = w.frame;
    // Indexes 0 to 3 are the corners, 4 the horizontal and 5 the vertical character. A frame
    // string shorter than six gives blanks for the missing ones.
    auto fc = [&](int i) { return i < static_cast<int>(f.size()) ? f[static_cast<std::size_t>(i)] : ' '; };
    for (int col = 1; col < w.width - 1; ++col) {
        put(0, col, fc(4));
        put(w.height - 1, col, fc(4));
    }
    for (int r = 1; r < w.height - 1; ++r) {
        put(r, 0, fc(5));
        put(r, w.width - 1, fc(5));
    }
    put(0, 0, fc(0));
    put(0, w.width - 1, fc(1));
    put(w.height - 1, 0, fc(2));
    put(w.height - 1, w.width - 1, fc(3));
    if (!w.title.empty()) {
        int room = w.width - 2;
        std::string t = w.title.substr(0, static_cast<std::size_t>(std::max(0, room)));
        int len = static_cast<int>(t.size());
        // A centred title of 17 characters in a window 26 wide starts at (26 - 17) / 2 = 4 and
        // fills columns 4 to 20. Otherwise title_pos counts from the first column after the
        // corner.
        int start = w.title_pos == kCentredTitle ? (w.width - len) / 2 : 1 + w.title_pos;
        for (int i = 0; i < len; ++i) {
            int col = start + i;
            // A title placed far right loses its tail here, so the corner is not overwritten.
            if (col >= 1 && col < w.width - 1) put(0, col, t[static_cast<std::size_t>(i)]);
        }
    }
}

void blank_inside(Win& w) {
    for (int r = 0; r < w.inner_rows(); ++r)
        for (int c = 0; c < w.inner_cols(); ++c) w.inner(r, c) = Cell{' ', w.attr};
}

// The minimum of 3 for a framed window leaves at least one inner cell between the two borders.
bool fits(int row, int col, int height, int width, bool framed) {
    int minimum = framed ? 3 : 1;
    return row >= 0 && col >= 0 && height >= minimum && width >= minimum && row + height <= kScreenRows &&
           col + width <= kScreenCols;
}

// Builds the picture in layers: base screen, underlays, windows from bottom to top, cursor,
// overlays. A later layer replaces the cells of an earlier one, so the order decides what is
// visible.
ScreenImage compose() {
    Layer& l = layer();
    ScreenImage img;
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) img.cells[r][c] = l.screen.at(r, c);
    for (const auto& underlay : screen_underlays()) underlay(img);
    for (const auto& w : l.wins)
        for (int r = 0; r < w->height; ++r)
            for (int c = 0; c < w->width; ++c)
                img.cells[w->row + r][w->col + c] = w->cells[static_cast<std::size_t>(r * w->width + c)];
    Win* cur = l.current;
    // The stored cursor may stand one past the last column after a full row, so it is shown on the
    // last cell instead. The stored value is not changed, which keeps the pending wrap.
    int cr = std::clamp(cur->cur_row, 0, std::max(0, cur->inner_rows() - 1));
    int cc = std::clamp(cur->cur_col, 0, std::max(0, cur->inner_cols() - 1));
    img.cursor_row = cur->row + cur->inset() + cr;
    img.cursor_col = cur->col + cur->inset() + cc;
    img.cursor_on = cursor_shown() && !cursor_held_hidden();
    // Overlays run last and receive an image in which the windows and the cursor fields are
    // already set.
    for (const auto& overlay : screen_overlays()) overlay(img);
    return img;
}

// Moves the inside up and blanks the bottom rows in the window's attribute. With 10 rows and lines
// = 3, rows 0 to 6 take rows 3 to 9, and rows 7 to 9 become blank. Copying from the top down reads
// each source row before it is overwritten.
void scroll_up(Win& w, int lines) {
    int rows = w.inner_rows(), cols = w.inner_cols();
    if (lines >= rows) {
        blank_inside(w);
        return;
    }
    for (int r = 0; r < rows - lines; ++r)
        for (int c = 0; c < cols; ++c) w.inner(r, c) = w.inner(r + lines, c);
    for (int r = rows - lines; r < rows; ++r)
        for (int c = 0; c < cols; ++c) w.inner(r, c) = Cell{' ', w.attr};
}

void scroll_down(Win& w, int lines) {
    int rows = w.inner_rows(), cols = w.inner_cols();
    if (lines >= rows) {
        blank_inside(w);
        return;
    }
    // Runs from the bottom up, the reverse of scroll_up, because here the target lies below the
    // source; the other order would copy the first rows over and over.
    for (int r = rows - 1; r >= lines; --r)
        for (int c = 0; c < cols; ++c) w.inner(r, c) = w.inner(r - lines, c);
    for (int r = 0; r < lines; ++r)
        for (int c = 0; c < cols; ++c) w.inner(r, c) = Cell{' ', w.attr};
}

// With 24 inner columns, col 20 and length 4 pass while length 5 raises. Callers touch the cells
// right after this check, so they count on raise not returning.
void check_field(const Win& w, int row, int col, int length) {
    if (row < 0 || row >= w.inner_rows() || col < 0 || length < 0 || col + length > w.inner_cols() ||
        (length == 0 && col > w.inner_cols()))
        raise(1202);
}

// Frame on or off, keeping the outer rectangle and the cursor's place.
void set_framed(Win& w, bool framed) {
    if (w.framed == framed) return;
    if (framed && (w.height < 3 || w.width < 3)) return;
    // The inside's origin moves by one cell when the frame comes or goes. A cursor at (2, 3)
    // inside a frame is outer cell (3, 4), and so becomes (3, 4) once the frame is off. A cursor
    // already at 0 stays there when a frame is added.
    int shift = framed ? -1 : 1;
    w.framed = framed;
    w.cur_row = std::max(0, w.cur_row + shift);
    w.cur_col = std::max(0, w.cur_col + shift);
}

}  // namespace

// Checks all arguments before building anything, so an error leaves the layer as it was. The new
// window goes on top of the stack and to the back of the history.
void make_window(int number, int screen_attr, int frame_attr, std::string_view title, int row, int col,
                 int height, int width, bool clear, int title_pos, std::string_view frame_chars) {
    Layer& l = layer();
    // Only the low byte counts, as that is what frame_attr can store.
    bool framed = (frame_attr & 0xFF) != 0;
    if (number < 1 || number > 127) raise(1203);
    if (!fits(row, col, height, width, framed)) raise(1201);
    if (static_cast<int>(l.wins.size()) >= kMaxWindows) raise(1205);
    auto w = std::make_unique<Win>();
    w->number = number;
    w->row = row;
    w->col = col;
    w->height = height;
    w->width = width;
    w->framed = framed;
    w->attr = static_cast<std::uint8_t>(screen_attr);
    w->frame_attr = static_cast<std::uint8_t>(frame_attr);
    w->title = std::string(title);
    w->title_pos = title_pos;
    w->frame = std::string(frame_chars);
    w->serial = ++l.next_serial;
    w->cells.resize(static_cast<std::size_t>(height * width));
    // Taken before the window joins the stack. Without clear the window starts with a copy of what
    // is shown beneath it; later changes below do not reach that copy.
    ScreenImage under = compose();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) w->at(r, c) = under.cells[row + r][col + c];
    if (clear) blank_inside(*w);
    draw_frame(*w);
    Win* raw = w.get();
    l.wins.push_back(std::move(w));
    l.make_current(raw);
}

// Takes effect in the next composed picture, since the cells beneath were never altered.
void remove_window(int number, bool /*redraw*/) {
    if (number < 1 || number > 127) raise(1209);
    Layer& l = layer();
    Win* w = l.find(number);
    if (!w) return;
    // Must come before the erase from wins, which destroys the window; the history would otherwise
    // keep a dangling pointer.
    l.history.erase(std::remove(l.history.begin(), l.history.end(), w), l.history.end());
    bool was_current = l.current == w;
    l.wins.erase(std::find_if(l.wins.begin(), l.wins.end(), [&](const auto& p) { return p.get() == w; }));
    if (was_current) {
        // Falls back to the window used most recently before this one and raises it. That entry is
        // already last in the history, so make_current is not needed. An empty history, or the
        // base screen at its back, makes the base screen current.
        if (!l.history.empty() && l.history.back() != &l.screen) {
            l.current = l.history.back();
            l.raise_to_top(l.current);
        } else {
            l.current = &l.screen;
        }
    }
}

void select_window(int number) {
    Layer& l = layer();
    if (number == kWholeScreen) {
        l.make_current(&l.screen);
        return;
    }
    Win* w = l.find(number);
    if (!w) raise(1203);
    l.raise_to_top(w);
    l.make_current(w);
}

int current_window() { return layer().current->number; }

bool window_exists(int number) {
    if (number == kWholeScreen) return true;
    return layer().find(number) != nullptr;
}

WindowHandle current_window_handle() { return layer().current->serial; }

namespace {
// Answers kScreenHandle before searching, because the colour-selection window also carries serial
// 0 while it is open.
Win* find_handle(WindowHandle window) {
    Layer& l = layer();
    if (window == kScreenHandle) return &l.screen;
    for (const auto& w : l.wins)
        if (w->serial == window) return w.get();
    return nullptr;
}
}  // namespace

bool window_alive(WindowHandle window) { return find_handle(window) != nullptr; }

std::optional<WindowHandle> window_handle(int number) {
    if (number == kWholeScreen) return kScreenHandle;
    Win* w = layer().find(number);
    if (!w) return std::nullopt;
    return w->serial;
}

// Sets current directly instead of calling make_current or raise_to_top, which is what leaves the
// history and the stacking untouched.
bool in_window(WindowHandle window, const std::function<void()>& f) {
    Win* w = find_handle(window);
    if (!w) return false;
    Layer& l = layer();
    // Restoring in a destructor puts the previous window back even when f throws.
    struct Restore {
        Layer& l;
        Win* previous;
        ~Restore() { l.current = previous; }
    } restore{l, l.current};
    l.current = w;
    f();
    return true;
}

void clear_window() {
    Win& w = *layer().current;
    blank_inside(w);
    w.cur_row = 0;
    w.cur_col = 0;
}

void set_cursor(int row, int col) {
    Win& w = *layer().current;
    if (row < 0 || row >= w.inner_rows() || col < 0 || col >= w.inner_cols()) raise(1202);
    w.cur_row = row;
    w.cur_col = col;
}

// Wraps and scrolls lazily: put() does both just before it stores a character. Text that exactly
// fills the last row therefore does not scroll until more follows.
void write_text(std::string_view text) {
    Win& w = *layer().current;
    int rows = w.inner_rows(), cols = w.inner_cols();
    auto put = [&](std::uint8_t ch) {
        if (w.cur_col >= cols) {
            w.cur_col = 0;
            ++w.cur_row;
        }
        if (w.cur_row >= rows) {
            // Several newlines can carry the cursor well past the end. With 10 rows and cur_row at
            // 11 the inside scrolls by 2 and writing goes on in row 9.
            scroll_up(w, w.cur_row - rows + 1);
            w.cur_row = rows - 1;
        }
        w.inner(w.cur_row, w.cur_col) = Cell{ch, w.attr};
        ++w.cur_col;
    };
    for (char ch : text) {
        auto b = static_cast<std::uint8_t>(ch);
        if (b == '\n') {
            ++w.cur_row;
            w.cur_col = 0;
        } else if (b == '\t') {
            // From column 3 the stop is 8, so five blanks are written. With 20 columns, column 17
            // would give 24 and is cut to 20. When the row is already full, the first blank wraps
            // to the next row, hence the stop of 8 there.
            int stop = std::min(cols, (w.cur_col / 8 + 1) * 8);
            if (w.cur_col >= cols) stop = 8;
            do put(' ');
            while (w.cur_col < stop && w.cur_col < cols);
        } else {
            put(b);
        }
    }
}

// Leaves the cursor where it is, unlike write_text, and never wraps or scrolls.
void write_field(int row, int col, int length, std::string_view text) {
    Win& w = *layer().current;
    check_field(w, row, col, length);
    for (int i = 0; i < length; ++i) {
        std::uint8_t ch = i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]) : ' ';
        if (ch < 0x20) ch = ' ';
        w.inner(row, col + i).ch = ch;
    }
}

void set_field_attribute(int row, int col, int length, int attr) {
    Win& w = *layer().current;
    check_field(w, row, col, length);
    for (int i = 0; i < length; ++i) w.inner(row, col + i).attr = static_cast<std::uint8_t>(attr);
}

void scroll_window(int lines) {
    Win& w = *layer().current;
    if (lines > 0) scroll_up(w, lines);
    if (lines < 0) scroll_down(w, -lines);
}

void move_window(int row, int col, int height, int width) {
    Win& w = *layer().current;
    if (&w == &layer().screen) raise(1206);
    if (!fits(row, col, height, width, w.framed)) raise(1206);
    // A full copy is needed because the width is part of the cell index; once the width changes,
    // the old cells cannot be read through w.
    Win old = w;
    w.row = row;
    w.col = col;
    w.height = height;
    w.width = width;
    w.cells.assign(static_cast<std::size_t>(height * width), Cell{' ', w.attr});
    // Copies the part that fits both sizes, aligned at the top left. Rows and columns beyond the
    // old inside stay blank, and those beyond the new one are lost.
    for (int r = 0; r < std::min(old.inner_rows(), w.inner_rows()); ++r)
        for (int c = 0; c < std::min(old.inner_cols(), w.inner_cols()); ++c) w.inner(r, c) = old.inner(r, c);
    draw_frame(w);
    w.cur_row = std::min(w.cur_row, w.inner_rows() - 1);
    w.cur_col = std::min(w.cur_col, w.inner_cols() - 1);
}

// Also becomes the attribute for later text and blanks. The frame cells keep theirs.
void set_window_attribute(int attr) {
    Win& w = *layer().current;
    w.attr = static_cast<std::uint8_t>(attr);
    for (int r = 0; r < w.inner_rows(); ++r)
        for (int c = 0; c < w.inner_cols(); ++c) w.inner(r, c).attr = w.attr;
}

void set_frame_attribute(int attr) {
    Win& w = *layer().current;
    if (&w == &layer().screen) return;
    w.frame_attr = static_cast<std::uint8_t>(attr);
    if ((attr & 0xFF) == 0) {
        // The border characters stay in the cells and now count as inside, so they can be
        // overwritten or scrolled.
        set_framed(w, false);
        return;
    }
    // A window under 3 cells high or wide stays frameless here, and draw_frame then does nothing.
    set_framed(w, true);
    draw_frame(w);
}

void remove_frame() {
    Win& w = *layer().current;
    if (!w.framed) raise(1212);
    set_framed(w, false);
}

// The base screen keeps its text and cursor, unlike after reset_windows.
void remove_all_windows() {
    Layer& l = layer();
    l.wins.clear();
    l.history.clear();
    l.current = &l.screen;
}

// The cursor is reported as stored, so cursor_col can equal inner_cols after a full row.
WindowInfo window_info() {
    Win& w = *layer().current;
    WindowInfo i;
    i.number = w.number;
    i.row = w.row;
    i.col = w.col;
    i.height = w.height;
    i.width = w.width;
    i.screen_attr = w.attr;
    i.frame_attr = w.frame_attr;
    i.framed = w.framed;
    i.inner_rows = w.inner_rows();
    i.inner_cols = w.inner_cols();
    i.cursor_row = w.cur_row;
    i.cursor_col = w.cur_col;
    return i;
}

// Works on the target window directly while a sample window lies on top, and blocks in read_key
// until Enter or Esc. The sample window is pushed straight into the stack: it is not made current,
// gets no history entry and is not checked against kMaxWindows.
int change_attribute_interactively(int which) {
    Layer& l = layer();
    Win* target = l.current;
    int original = which == 1 ? target->frame_attr : target->attr;
    int tried = original;

    // The colour-selection window: " x " in each of the 128 attributes,
    // foreground down the rows, background across.
    auto sel = std::make_unique<Win>();
    sel->number = 0;
    sel->row = 4;
    sel->col = 4;
    // Within the frame this leaves 16 rows for the foregrounds and 24 columns for 8 backgrounds of
    // three cells each.
    sel->height = 18;
    sel->width = 26;
    sel->framed = true;
    sel->attr = 0x07;
    sel->frame_attr = 0x07;
    sel->title = " Color selection ";
    sel->cells.assign(static_cast<std::size_t>(sel->height * sel->width), Cell{' ', 0x07});
    draw_frame(*sel);
    Win* s = sel.get();
    l.wins.push_back(std::move(sel));

    auto apply = [&](int a) {
        auto b = static_cast<std::uint8_t>(a);
        if (which == 1) {
            target->frame_attr = b;
            draw_frame(*target);
        } else {
            target->attr = b;
            for (int r = 0; r < target->inner_rows(); ++r)
                for (int c = 0; c < target->inner_cols(); ++c) target->inner(r, c).attr = b;
        }
    };
    auto draw_samples = [&] {
        for (int fg = 0; fg < 16; ++fg)
            for (int bg = 0; bg < 8; ++bg) {
                // Foreground 5 on background 3 gives 0x35, shown at inner row 5 from inner column
                // 9.
                auto a = static_cast<std::uint8_t>(bg << 4 | fg);
                // The samples cover the low seven bits, so an attribute of 0xB5 marks the sample
                // for 0x35.
                bool marked = (tried & 0x7F) == a;
                s->inner(fg, bg * 3 + 0) = Cell{static_cast<std::uint8_t>(marked ? 0x10 : ' '), a};
                s->inner(fg, bg * 3 + 1) = Cell{'x', a};
                s->inner(fg, bg * 3 + 2) = Cell{static_cast<std::uint8_t>(marked ? 0x11 : ' '), a};
            }
    };
    // The selection window goes however the loop ends.
    struct Remover {
        Layer& l;
        Win* s;
        ~Remover() {
            auto it = std::find_if(l.wins.begin(), l.wins.end(), [&](const auto& p) { return p.get() == s; });
            if (it != l.wins.end()) l.wins.erase(it);
        }
    } remover{l, s};
    auto finish = [&](int a) {
        apply(a);
        return a;
    };
    for (;;) {
        draw_samples();
        int code = read_key();
        int next = tried;
        switch (code) {
            case key::Up:
                // Stops at the first row. Without the test, 0x30 - 1 would give 0x2F and change
                // the background as well.
                if ((tried & 0x0F) != 0) next = tried - 1;
                break;
            case key::Down:
                if ((tried & 0x0F) != 15) next = tried + 1;
                break;
            case key::Left:
                if ((tried & 0xF0) != 0) next = tried - 16;
                break;
            case key::Right:
                // The last background is 7, so 0x75 stays put. An attribute with the top bit set
                // counts as 8 or more here and does not move right either.
                if (((tried >> 4) & 0x0F) < 7) next = tried + 16;
                break;
            case key::Enter:
                return finish(tried);
            case key::Esc:
                return finish(original);
            default:
                break;
        }
        if (next != tried) {
            tried = next;
            apply(tried);
        }
    }
}

// Composes the whole screen for one cell, so screen_image is the cheaper choice for reading many.
// The row and column are not range checked.
Cell screen_cell(int row, int col) { return compose().cells[row][col]; }

std::string screen_row(int row) {
    ScreenImage img = compose();
    std::string s;
    for (const Cell& c : img.cells[row]) s += static_cast<char>(c.ch);
    return s;
}

ScreenImage screen_image() { return compose(); }

void reset_windows() { layer().reset(); }

}  // namespace rt
