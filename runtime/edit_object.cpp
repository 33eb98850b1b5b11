/*
 * Runs a text editor inside a window: a key moves the cursor or changes the buffer, then the view
 * is redrawn. Text is addressed by byte offset, and screen rows are computed from it on demand,
 * either whole lines scrolled sideways or, in text mode, lines wrapped to the window's width. The
 * cursor's line number and the line count are kept up to date by counting only the breaks that a
 * move or change crosses. Each change must report its place to edited before the buffer and
 * offsets shift, because the column marks and the first shown row depend on the old layout.
 */
#include "runtime/edit_object.h"

#include <algorithm>
#include <cstdint>

#include "runtime/keys.h"

namespace rt {
namespace {

bool blank(char c) { return GapBuffer::is_blank(c); }

// A tab reaches to the next multiple of 8, so its width depends on where it starts: 5 at column 3,
// 8 at column 8.
int char_width(char c, int col) { return c == '\t' ? 8 - col % 8 : 1; }

// Swaps the two three-bit colour fields and drops the bits 0x08 and 0x80: 0x1F gives 0x71.
int reversed(int attr) { return ((attr & 0x70) >> 4) | ((attr & 0x07) << 4); }

// The keys after which goal_ survives; key resets it after other codes.
bool vertical(int code) {
    return code == key::Up || code == key::Down || code == key::PgUp || code == key::PgDn;
}

}  // namespace

EditObject::EditObject(std::string_view text, const EditOptions& options, WindowHandle window)
    : buf_(text), opt_(options), window_(window), message_(options.message) {
    // A start past the end of the text is brought back to its end, so cur_ is a valid offset
    // before the breaks up to it are counted.
    cur_ = std::min(opt_.start, buf_.size());
    lines_ = 1 + count_breaks(0, buf_.size());
    cur_line_ = 1 + count_breaks(0, cur_);
    // The window's size must be known before the first row is sought, since wrapping and centring
    // both use it.
    measure();
    ensure_visible(true);
}

// ------------------------------------------------------------ lines and rows

bool EditObject::is_break(std::size_t i) const { return GapBuffer::is_break(buf_.at(i)); }

std::size_t EditObject::line_start(std::size_t p) const {
    std::size_t b = buf_.prev_break(p);
    return b == GapBuffer::npos ? 0 : b + 1;
}

std::size_t EditObject::line_end(std::size_t p) const { return buf_.next_break(p); }

// Lays out the one row that starts at start, which must itself be a row start. Without text mode,
// or on a line's last row, next is one past the line break; on the text's last line that is size +
// 1, which callers use to tell that no row follows.
EditObject::Row EditObject::row_at(std::size_t start) const {
    std::size_t le = line_end(start);
    Row r;
    r.start = start;
    r.end = le;
    r.next = le + 1;
    if (!opt_.text_mode) return r;
    // A row without a blank, not the line's last, is width_ bytes.
    const auto row_width = static_cast<std::size_t>(width_);
    // The byte just past the width must be no blank either, because the row would then wrap at
    // that blank and skip it.
    if (le > start + row_width && buf_.next_blank(start) > start + row_width) {
        r.end = r.next = start + row_width;
        r.last = false;
        return r;
    }
    int col = 0;
    std::size_t last_blank = npos;
    std::size_t i = start;
    while (i < le) {
        char c = buf_.at(i);
        int w = char_width(c, col);
        if (col + w > width_) break;
        // A blank at the row's own start is no place to wrap, as the row would come out empty.
        if (blank(c) && i > start) last_blank = i;
        col += w;
        ++i;
    }
    if (i == le) return r;
    r.last = false;
    // The first byte that does not fit decides. With width 5, "hello world" stops at the blank at
    // 5, so the row is [0, 5) and the next starts at 6. With width 10, "hello world again" stops
    // inside "world" at 10 and goes back to the blank at 5.
    if (blank(buf_.at(i)) && i > start) {
        r.end = i;
        r.next = i + 1;
        r.at_blank = true;
    } else if (last_blank != npos) {
        r.end = last_blank;
        r.next = last_blank + 1;
        r.at_blank = true;
    } else {
        // At least one byte is taken even if a tab is wider than the window; otherwise the next
        // row would start at the same place and loops over rows would not end.
        r.end = r.next = std::max(i, start + 1);
    }
    return r;
}

// Wraps depend on what comes before, so rows are followed from the line's start until one holds p.
std::size_t EditObject::row_start_of(std::size_t p) const {
    std::size_t rs = line_start(p);
    if (!opt_.text_mode) return rs;
    const auto w = static_cast<std::size_t>(width_);
    const std::size_t le = line_end(rs);
    for (;;) {
        // Rows without a blank are width_ bytes each: over those before p at
        // once.
        std::size_t clear = std::min(buf_.next_blank(rs), le);
        // The - 1 leaves the row that meets the blank or the line's end to row_at. With width 10,
        // rs 0, a blank at 35 and p 27, the smaller of 3 and 2 rows is skipped, so rs becomes 20.
        if (clear > rs + w && p >= rs + w) rs += std::min((clear - rs - 1) / w, (p - rs) / w) * w;
        Row r = row_at(rs);
        if (p < r.next || r.last) return rs;
        rs = r.next;
    }
}

std::size_t EditObject::next_row_start(std::size_t start) const {
    Row r = row_at(start);
    // A next equal to the size is still a row: the empty line after a final line break.
    return r.next <= buf_.size() ? r.next : npos;
}

// The row holding the byte before start: at a blank wrap that blank, at a
// line's start the line break before it.
std::size_t EditObject::prev_row_start(std::size_t start) const {
    return start == 0 ? npos : row_start_of(start - 1);
}

// The running column is carried in because tab widths depend on it.
int EditObject::columns_from(std::size_t from, int col, std::size_t to) const {
    for (std::size_t i = from; i < to; ++i) col += char_width(buf_.at(i), col);
    return col;
}

// Marks are kept for one line at a time; asking for another line drops them and starts again from
// column 0 at its first byte.
EditObject::ColumnMarks& EditObject::marks_of_line(std::size_t line_start) const {
    if (marks_.start != line_start) {
        marks_.start = line_start;
        marks_.columns.assign(1, 0);
    }
    return marks_;
}

// The columns of [from, to) within one line; from a line's start by its
// marks.
int EditObject::columns(std::size_t from, std::size_t to) const {
    // Short stretches are counted directly, and so are rows that start inside a wrapped line,
    // whose columns begin at 0 there and not at the line's start.
    if (to < from + kMarkStep || (from > 0 && !is_break(from - 1))) return columns_from(from, 0, to);
    ColumnMarks& m = marks_of_line(from);
    const std::size_t k = (to - from) / kMarkStep;
    // Marks are added in order, each from the one before. For 200 bytes k is 3, so the mark at
    // byte 192 is used and only 8 bytes are left to count.
    while (m.columns.size() <= k) {
        std::size_t at = m.start + (m.columns.size() - 1) * kMarkStep;
        m.columns.push_back(columns_from(at, m.columns.back(), at + kMarkStep));
    }
    return columns_from(from + k * kMarkStep, m.columns[k], to);
}

// The last mark at or before the column, of a line ending at le; gives its
// column in mark_col.
std::size_t EditObject::mark_before_column(ColumnMarks& m, int column, int& mark_col, std::size_t le) const {
    // Marks are added until one lies past the column or the next would lie past the line's end.
    while (m.columns.back() <= column) {
        std::size_t at = m.start + (m.columns.size() - 1) * kMarkStep;
        if (at + kMarkStep > le) break;
        m.columns.push_back(columns_from(at, m.columns.back(), at + kMarkStep));
    }
    // Each byte is at least one column wide, so the marks are in ascending order. The first is 0,
    // so for a column of 0 or more there is a mark before the one found, and k - 1 is valid.
    auto k = static_cast<std::size_t>(std::upper_bound(m.columns.begin(), m.columns.end(), column) - m.columns.begin());
    mark_col = m.columns[k - 1];
    return m.start + (k - 1) * kMarkStep;
}

// Gives the last place in the row that is not past the column. A tab that spans the column is not
// entered: in "a", tab, "b", column 5 gives the tab's offset, 1.
std::size_t EditObject::offset_at_column(std::size_t row_start, int column) const {
    Row r = row_at(row_start);
    int col = 0;
    std::size_t i = r.start;
    // The marks count from a line's start, which a text mode row need not be.
    if (!opt_.text_mode) i = mark_before_column(marks_of_line(r.start), column, col, r.end);
    while (i < r.end) {
        int w = char_width(buf_.at(i), col);
        if (col + w > column) break;
        col += w;
        ++i;
    }
    // The end of a row broken inside a word is the next row's start.
    if (i == r.end && !r.last && !r.at_blank) i = r.end - 1;
    return i;
}

// Counted from 1 and from the line's start, so in text mode it runs on over the wrapped rows.
int EditObject::line_column(std::size_t p) const { return columns(line_start(p), p) + 1; }

int EditObject::count_breaks(std::size_t from, std::size_t to) const {
    if (to <= from) return 0;
    return static_cast<int>(buf_.breaks_before(to) - buf_.breaks_before(from));
}

// After a change from p on: the marks after p go, and a first row that the
// change may move is found again.
void EditObject::edited(std::size_t p) {
    // A change before the marked line moves its start, so all its marks go. Within the line, a
    // mark depends only on the bytes before it: a change at byte 130 keeps the marks at 0, 64 and
    // 128.
    if (marks_.start != npos) {
        if (p < marks_.start)
            marks_.start = npos;
        else
            marks_.columns.resize(std::min(marks_.columns.size(), (p - marks_.start) / kMarkStep + 1));
    }
    // A row start depends on the bytes up to a width past the row before.
    if (p <= top_ + static_cast<std::size_t>(width_) + 1) top_known_ = false;
}

// ---------------------------------------------------------------------- view

void EditObject::measure() {
    in_window(window_, [&] {
        WindowInfo wi = window_info();
        // The status row is given up in a one-row window so that a row is left for text.
        status_row_ = opt_.status_line && wi.inner_rows >= 2;
        // Compared before width_ is replaced: another width wraps the lines elsewhere, so top_ may
        // no longer be a row start.
        if (std::max(1, wi.inner_cols) != width_) top_known_ = false;
        // Never below 1, since the row searches divide by it.
        width_ = std::max(1, wi.inner_cols);
        rows_ = std::max(1, wi.inner_rows - (status_row_ ? 1 : 0));
    });
}

// Scrolls as little as needed: top_ stays if the cursor is already among the shown rows. It needs
// the sizes from measure.
void EditObject::ensure_visible(bool centre) {
    std::size_t n = buf_.size();
    if (!top_known_) top_ = row_start_of(std::min(top_, n));
    top_known_ = true;
    if (cur_ < top_) {
        top_ = row_start_of(cur_);
    } else {
        bool shown = false;
        std::size_t rs = top_;
        for (int k = 0; k < rows_ && !shown; ++k) {
            Row r = row_at(rs);
            if (cur_ < r.next) shown = true;
            else rs = r.next;
        }
        if (!shown) {
            rs = row_start_of(cur_);
            // With 18 rows the cursor's row comes 9 rows down when centred and 17 down, on the
            // last row, otherwise. Near the text's start there may be fewer rows above it.
            int above = centre ? rows_ / 2 : rows_ - 1;
            for (int k = 0; k < above; ++k) {
                std::size_t p = prev_row_start(rs);
                if (p == npos) break;
                rs = p;
            }
            top_ = rs;
        }
    }
    if (opt_.text_mode) {
        left_ = 0;
        return;
    }
    // Sideways: the cursor stays in view with the text before it. A move
    // past the left edge goes back half a window; past the right edge the
    // cursor comes to the last column; and no blank shows at the right while
    // text is hidden at the left, so a line that got shorter (Backspace,
    // Del, a move to a shorter line) comes back into view.
    int c = columns(line_start(cur_), cur_);
    // With width 78, a cursor at column 50 and left_ at 60 gives 11; a cursor at 100 and left_ at
    // 0 gives 23, which puts it in the last column.
    if (c < left_) left_ = std::max(0, c - width_ / 2);
    if (c >= left_ + width_) left_ = c - width_ + 1;
    // The line's end matters only when it comes before the window's right
    // edge.
    int end = c;
    for (std::size_t i = cur_, le = line_end(cur_); i < le && end < left_ + width_; ++i)
        end += char_width(buf_.at(i), end);
    // One column is kept free after the text for a cursor at the line's end: with width 78, an end
    // at 90 moves left_ back from 40 to 13.
    if (end < left_ + width_) left_ = std::min(left_, std::max(0, end - width_ + 1));
}

// The row's shown cells into out (emptied first).
void EditObject::render(const Row& row, int width, std::string& out) const {
    out.clear();
    int left = opt_.text_mode ? 0 : left_;
    int col = 0;
    std::size_t i = row.start;
    // Marks are used only if they already belong to this line; asking for each drawn line's marks
    // would throw away the cursor line's.
    if (left > 0 && row.start == marks_.start) i = mark_before_column(marks_, left, col, row.end);
    // Without a tab every byte is a column: the shown ones at once.
    if (col <= left) {
        const auto skip = static_cast<std::size_t>(left - col);
        // Reads from the mark on, including the hidden bytes before left, because a tab among
        // those would also shift what is shown. If there is a tab, the loop below starts again
        // from the same i and col.
        buf_.append_to(out, i, std::min(row.end, i + skip + static_cast<std::size_t>(width)));
        if (out.find('\t') == std::string::npos) {
            out.erase(0, std::min(out.size(), skip));
            return;
        }
        out.clear();
    }
    for (; i < row.end && col < left + width; ++i) {
        char c = buf_.at(i);
        int w = char_width(c, col);
        // A tab cut by either edge gives blanks only for its columns in view.
        for (int k = 0; k < w; ++k, ++col)
            if (col >= left && col < left + width) out += c == '\t' ? ' ' : c;
    }
}

std::string EditObject::status_text(int width) const {
    std::string head = opt_.header;
    if (!opt_.second_header.empty()) head += (head.empty() ? "" : "  ") + opt_.second_header;
    std::string line = std::to_string(cur_line_), col = std::to_string(line_column(cur_));
    std::string right = "Line " + line + "  Col " + col + "  " +
                        (!opt_.editable ? "Read only" : opt_.insert ? "Insert" : "Overwrite") +
                        (opt_.indent ? "  Indent" : "") + (opt_.text_mode ? "  Text mode" : "");
    if (static_cast<int>(right.size()) + 2 > width)
        right = "L" + line + " C" + col + " " + (!opt_.editable ? "R/O" : opt_.insert ? "Ins" : "Ovr") +
                (opt_.indent ? " Ind" : "") + (opt_.text_mode ? " Txt" : "");
    std::string out(static_cast<std::size_t>(width), ' ');
    // Set to the right with one blank after it; in a very narrow window it starts at 0 and is cut
    // at the width.
    int start = std::max(0, width - 1 - static_cast<int>(right.size()));
    out.replace(static_cast<std::size_t>(start), std::min(right.size(), out.size() - start),
                right.substr(0, out.size() - start));
    // The heading starts in column 1 and keeps a blank before the right part, hence two less than
    // start.
    int room = start - 2;
    if (room > 0 && !head.empty()) out.replace(1, std::min(head.size(), std::size_t(room)), head.substr(0, room));
    return out;
}

void EditObject::draw() {
    in_window(window_, [&] {
        WindowInfo wi = window_info();
        // measure would report at least one row and column, so a window with no inner space is
        // left here first.
        if (wi.inner_cols < 1 || wi.inner_rows < 1) return;
        measure();
        ensure_visible();
        std::size_t n = buf_.size();
        int attr = wi.screen_attr, rev = reversed(attr);
        int row0 = status_row_ ? 1 : 0;
        if (status_row_) {
            write_field(0, 0, width_, status_text(width_));
            set_field_attribute(0, 0, width_, rev);
        }
        int cursor_row = 0, cursor_col = 0;
        std::size_t rs = top_;
        std::string cells;
        for (int r = 0; r < rows_; ++r) {
            cells.clear();
            if (rs != npos) {
                Row row = row_at(rs);
                render(row, width_, cells);
                // The range runs to next, not end, so a cursor on the line break or on the wrapped
                // blank belongs to this row.
                if (cur_ >= row.start && cur_ < row.next) {
                    cursor_row = r;
                    cursor_col = columns(row.start, cur_) - (opt_.text_mode ? 0 : left_);
                }
                // Once the text has run out, rs stays npos and the remaining rows are written from
                // an empty string, over what was shown there.
                rs = row.next <= n ? row.next : npos;
            }
            write_field(row0 + r, 0, width_, cells);
            set_field_attribute(row0 + r, 0, width_, attr);
        }
        // Written after the text rows because it covers the window's last row.
        if (!message_.empty()) {
            write_field(wi.inner_rows - 1, 0, width_, message_);
            set_field_attribute(wi.inner_rows - 1, 0, width_, rev);
        }
        // A cursor on the blank after a completely full row is at column width_, one too far, and
        // is shown in the last column.
        set_cursor(row0 + cursor_row, std::clamp(cursor_col, 0, width_ - 1));
    });
}

// ------------------------------------------------------------------ movement

void EditObject::move_to(std::size_t p) {
    // Must run while cur_ is still the old place: only the breaks between the two places are
    // counted, added going forward and subtracted going back.
    if (p > cur_) cur_line_ += count_breaks(cur_, p);
    else cur_line_ -= count_breaks(p, cur_);
    cur_ = p;
}

void EditObject::move_rows(int rows) {
    std::size_t rs = row_start_of(cur_);
    // The column is taken on the first vertical move only, so passing through a short row does not
    // lose it. It counts from the row's start, not the line's.
    if (goal_ < 0) goal_ = columns(rs, cur_);
    for (int k = 0; k < std::abs(rows); ++k) {
        std::size_t p = rows > 0 ? next_row_start(rs) : prev_row_start(rs);
        if (p == npos) break;
        rs = p;
    }
    move_to(offset_at_column(rs, goal_));
}

bool EditObject::word_char(std::size_t i) const { return !blank(buf_.at(i)) && !is_break(i); }

// Passes the rest of the word, then blanks and line breaks alike, so it can cross lines: in "ab
// cd" it goes from 0 to 4.
void EditObject::word_right() {
    std::size_t p = cur_, n = buf_.size();
    while (p < n && word_char(p)) ++p;
    while (p < n && !word_char(p)) ++p;
    move_to(p);
}

// The mirror of word_right: back over blanks and breaks, then to the word's first byte. Inside a
// word it stops at that word's start.
void EditObject::word_left() {
    std::size_t p = cur_;
    while (p > 0 && !word_char(p - 1)) --p;
    while (p > 0 && word_char(p - 1)) --p;
    move_to(p);
}

// The end of what DeleteWord removes. Unlike word_right it stops at a line break, so lines are
// joined only when the cursor is on the break itself.
std::size_t EditObject::next_word_start(std::size_t p) const {
    std::size_t n = buf_.size();
    if (p < n && is_break(p)) return p + 1;
    while (p < n && word_char(p)) ++p;
    while (p < n && blank(buf_.at(p))) ++p;
    return p;
}

// Gives true when the key was a movement, even if the cursor could not move, so that it is not
// passed on to edit_key.
bool EditObject::move_key(int code) {
    std::size_t n = buf_.size();
    switch (code) {
        case key::Up: move_rows(-1); return true;
        case key::Down: move_rows(1); return true;
        case key::PgUp:
        case key::PgDn: {
            // One row of the old page stays in view: 18 rows move by 17. top_ moves along with the
            // cursor, which so keeps its screen row except near the text's ends.
            int page = std::max(1, rows_ - 1);
            for (int k = 0; k < page; ++k) {
                std::size_t p = code == key::PgDn ? next_row_start(top_) : prev_row_start(top_);
                if (p == npos) break;
                top_ = p;
            }
            move_rows(code == key::PgDn ? page : -page);
            return true;
        }
        case key::Left:
            if (cur_ > 0) move_to(cur_ - 1);
            return true;
        case key::Right:
            if (cur_ < n) move_to(cur_ + 1);
            return true;
        case key::WordLeft: word_left(); return true;
        case key::WordRight: word_right(); return true;
        case key::Home: move_to(row_start_of(cur_)); return true;
        case key::End: {
            Row r = row_at(row_start_of(cur_));
            // The end of a row broken inside a word is already the next row's start, so the cursor
            // stops on the row's last byte.
            move_to(!r.last && !r.at_blank ? r.end - 1 : r.end);
            return true;
        }
        case key::CtrlPgUp:
            cur_ = 0;
            cur_line_ = 1;
            return true;
        // The line number at either end of the text is known, so no breaks need counting.
        case key::CtrlPgDn:
            cur_ = n;
            cur_line_ = lines_;
            return true;
        case key::Enter:
            // In an editable text Enter is left to edit_key; in a read-only one it goes to the
            // start of the next line, if there is one.
            if (opt_.editable) return false;
            if (std::size_t le = line_end(cur_); le < n) move_to(le + 1);
            return true;
        default: return false;
    }
}

// ------------------------------------------------------------------- editing

void EditObject::insert_text(std::string_view s) {
    int breaks = 0;
    for (char c : s) breaks += (c == '\n' || c == '\r') ? 1 : 0;
    // Called first, since it compares cur_ with the marks and top_ as they were before the text
    // moved.
    edited(cur_);
    buf_.insert(cur_, s);
    // Text put in before the first shown row pushes that row along; at top_ itself the new text
    // becomes part of the view.
    if (cur_ < top_) top_ += s.size();
    cur_ += s.size();
    cur_line_ += breaks;
    lines_ += breaks;
}

void EditObject::remove(std::size_t from, std::size_t to) {
    if (to <= from) return;
    edited(from);
    // The breaks must be counted before the erase, while they are still in the buffer.
    int breaks = count_breaks(from, to);
    // A cursor behind the range moves back by its length, one inside it falls to from: removing
    // [4, 7) takes a cursor at 10 to 7 and one at 5 to 4. top_ follows the same rule.
    if (cur_ >= to) {
        cur_line_ -= breaks;
        cur_ -= to - from;
    } else if (cur_ > from) {
        cur_line_ -= count_breaks(from, cur_);
        cur_ = from;
    }
    if (top_ >= to) top_ -= to - from;
    else if (top_ > from) top_ = from;
    lines_ -= breaks;
    buf_.erase(from, to);
}

void EditObject::type_char(char c) {
    // Overwriting stops at a line break or the text's end and inserts there, as replacing the
    // break would join two lines.
    if (!opt_.insert && cur_ < buf_.size() && !is_break(cur_)) {
        edited(cur_);
        buf_.set(cur_, c);
        ++cur_;
    } else {
        insert_text(std::string_view(&c, 1));
    }
}

void EditObject::enter() {
    std::string s = "\n";
    // Only the leading blanks before the cursor are copied: with four of them and the cursor after
    // the second, the new line gets two. The break is inserted in overwrite mode too.
    if (opt_.indent) {
        std::size_t ls = line_start(cur_), i = ls;
        while (i < cur_ && blank(buf_.at(i))) ++i;
        s += buf_.substr(ls, i);
    }
    insert_text(s);
}

// In text mode an edited line keeps its wraps at blanks as line breaks.
void EditObject::rewrap() {
    std::size_t rs = line_start(cur_);
    const auto w = static_cast<std::size_t>(width_);
    for (;;) {
        // Past the line's last blank no row wraps at one; rows without a
        // blank are width_ bytes each: on to the row that meets the next.
        const std::size_t le = line_end(rs);
        if (rs + 1 >= le) return;
        const std::size_t b = buf_.next_blank(rs + 1);
        if (b >= le) return;
        // A row that starts with a blank is not skipped this way, since a tab there takes more
        // than one column.
        if (!blank(buf_.at(rs)) && b > rs + w) rs += (b - rs - 1) / w * w;
        Row r = row_at(rs);
        if (r.last) return;
        if (r.at_blank) {
            edited(r.end);
            // The blank is replaced one for one, so cur_ and top_ need no shift. With width 10,
            // "hello world again" gets breaks at 5 and 11.
            buf_.set(r.end, '\r');
            ++lines_;
            // A cursor on the new break still belongs to the line before it, so only one past it
            // moves down a line.
            if (r.end < cur_) ++cur_line_;
        }
        rs = r.next;
    }
}

// Gives whether the text changed.
bool EditObject::edit_key(int code) {
    std::size_t n = buf_.size();
    switch (code) {
        case key::Enter: enter(); return true;
        case key::Tab: type_char('\t'); return true;
        case key::Backspace:
            if (cur_ == 0) return false;
            remove(cur_ - 1, cur_);
            return true;
        case key::Del:
            if (cur_ == n) return false;
            remove(cur_, cur_ + 1);
            return true;
        case key::DeleteLine: {
            std::size_t le = line_end(cur_);
            // The line's break goes with it, except on the last line, which has none.
            remove(line_start(cur_), le < n ? le + 1 : le);
            return true;
        }
        case key::DeleteWord: remove(cur_, next_word_start(cur_)); return true;
        case key::DeleteToLineEnd: remove(cur_, line_end(cur_)); return true;
        case key::InsertToggle: opt_.insert = !opt_.insert; return false;
        case key::IndentToggle: opt_.indent = !opt_.indent; return false;
        case key::TextModeToggle:
            // The rows are laid out differently from here on, so the first one must be found
            // again. The false result means that switching text mode on does not itself rewrap the
            // line.
            opt_.text_mode = !opt_.text_mode;
            top_known_ = false;
            return false;
        default:
            // Codes outside this range that have no case above are ignored.
            if (code >= 0x20 && code <= 0xFF) {
                type_char(static_cast<char>(code));
                return true;
            }
            return false;
    }
}

void EditObject::key(int code) {
    message_.clear();
    // Moves and wraps use the window's size, so it is read before the key is handled and not only
    // when drawing.
    measure();
    if (code == key::F1) {
        show_edit_help(opt_.help_file, window_);
    } else if (!move_key(code) && opt_.editable && edit_key(code) && opt_.text_mode) {
        rewrap();
    }
    // Reset after the key is handled, so that the next up or down move takes its column from the
    // new place.
    if (!vertical(code)) goal_ = -1;
    draw();
}

EditStatus EditObject::status() const {
    EditStatus s;
    s.text = buf_.str();
    // The offset counts from 0, while line and column count from 1.
    s.offset = cur_;
    s.line = cur_line_;
    s.column = line_column(cur_);
    s.insert = opt_.insert;
    s.indent = opt_.indent;
    s.text_mode = opt_.text_mode;
    return s;
}

}  // namespace rt
