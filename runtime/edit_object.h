// The edit object behind rt::open_edit: text, cursor, view and keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/editor.h"
#include "runtime/gap_buffer.h"
#include "runtime/windows.h"

namespace rt {

class EditObject {
public:
    EditObject(std::string_view text, const EditOptions& options, WindowHandle window);

    void key(int code);
    void draw();
    void set_message(std::string message) { message_ = std::move(message); }
    std::string text() const { return buf_.str(); }
    EditStatus status() const;
    WindowHandle window() const { return window_; }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // One screen row of a line: the bytes [start, end) are shown; next is
    // where the following row starts (past the line break for a line's
    // last row, past the blank for a row wrapped at a blank).
    struct Row {
        std::size_t start = 0, end = 0, next = 0;
        bool at_blank = false;  // wrapped at the blank at end
        bool last = true;       // the line's last row
    };

    // The columns of one line (the cursor's, as a rule) at every
    // kMarkStep-th byte from its start, found as they are needed, so that the
    // column of a place in a long line is found from the nearest mark. A
    // change in the line keeps the marks before it.
    struct ColumnMarks {
        std::size_t start = npos;  // of the line; npos: none
        std::vector<int> columns;  // at start + k * kMarkStep
    };
    static constexpr std::size_t kMarkStep = 64;

    bool is_break(std::size_t i) const;
    std::size_t line_start(std::size_t p) const;
    std::size_t line_end(std::size_t p) const;
    Row row_at(std::size_t start) const;
    std::size_t row_start_of(std::size_t p) const;
    std::size_t next_row_start(std::size_t start) const;
    std::size_t prev_row_start(std::size_t start) const;
    int columns(std::size_t from, std::size_t to) const;
    int columns_from(std::size_t from, int col, std::size_t to) const;
    ColumnMarks& marks_of_line(std::size_t line_start) const;
    std::size_t mark_before_column(ColumnMarks& m, int column, int& mark_col, std::size_t le) const;
    std::size_t offset_at_column(std::size_t row_start, int column) const;
    int line_column(std::size_t p) const;
    void edited(std::size_t p);

    void measure();
    void ensure_visible(bool centre = false);
    int count_breaks(std::size_t from, std::size_t to) const;
    void move_to(std::size_t p);
    void move_rows(int rows);
    void word_left();
    void word_right();
    std::size_t next_word_start(std::size_t p) const;
    bool word_char(std::size_t i) const;

    void insert_text(std::string_view s);
    void remove(std::size_t from, std::size_t to);
    void type_char(char c);
    void enter();
    void rewrap();
    bool edit_key(int code);
    bool move_key(int code);

    std::string status_text(int width) const;
    void render(const Row& row, int width, std::string& out) const;

    GapBuffer buf_;
    EditOptions opt_;
    WindowHandle window_;
    std::string message_;
    std::size_t cur_ = 0;
    int cur_line_ = 1;
    int lines_ = 1;
    std::size_t top_ = 0;  // first shown row
    bool top_known_ = false;  // top_ is a row start as the text stands
    mutable ColumnMarks marks_;
    int left_ = 0;         // first shown column, without text mode
    int goal_ = -1;        // column kept by up and down moves
    int width_ = 78;       // of the text area
    int rows_ = 18;
    bool status_row_ = false;
};

// The F1 key help of an edit object: the key bindings, and from there the
// help file.
void show_edit_help(const std::string& help_file, WindowHandle over);

}  // namespace rt
