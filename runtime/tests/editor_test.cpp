// Edit objects on the headless screen: editing, wrapping, read-only use,
// the message, the status line and the window they belong to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/editor.h"
#include "runtime/headless.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rt;

// Codes: each character of a text is its own code.
std::vector<int> chars(std::string_view s) {
    std::vector<int> v;
    // The cast matters for bytes from 0x80 up: where char is signed they would come out as
    // negative codes, while here "\x82" gives 0x82.
    for (char c : s) v.push_back(static_cast<unsigned char>(c));
    return v;
}

// Joins two key scripts, the left one first. It takes the left vector by value so that it can be
// extended and returned. A braced list cannot stand beside an operator, which is why the tests
// spell out std::vector<int>{...} on either side of a plus.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fixture for the editor tests. A test makes its window first and then opens an edit object,
// because the object belongs to the window that is current at that moment. After that it sends key
// codes and compares the text, the cursor offset and the cells of the screen.
class EditorTest : public ::testing::Test {
protected:
    // Runs before a test's body, so the window calls there find a screen already started. The
    // tests that loop over cases call start_headless again themselves and do not renew this
    // pointer; they do not use it either.
    void SetUp() override { headless_ = &start_headless(); }

    // A framed window whose inside is rows x cols, at screen row 2, column 5.
    void window(int rows, int cols, int number = 1) {
        // The frame takes one cell on each side, so two are added to both sizes. With the frame's
        // corner at row 2, column 5, the inside begins at row 3, column 6; these are the 3 and 6
        // that the screen checks below add to their own positions.
        make_window(number, 0x07, 0x07, "", 2, 5, rows + 2, cols + 2, true, kCentredTitle, kSingleFrame);
    }
    // The inside row of that window as shown on the screen.
    std::string inner_row(int row, int cols) { return screen_row(3 + row).substr(6, static_cast<std::size_t>(cols)); }

    // Requires that the object takes each code, also one that changes nothing. ASSERT_TRUE leaves
    // only this helper when it fails: the remaining codes are not sent, but the calling test goes
    // on with its checks.
    void send(EditId id, const std::vector<int>& codes) {
        for (int c : codes) ASSERT_TRUE(send_edit_key(id, c));
    }

    HeadlessBackend* headless_ = nullptr;
};

// One row of the table below: a text, a cursor offset to start from, the keys, and what must come
// of them. The rows are filled by position, so the order of the fields counts, and a row that
// gives want_column must give insert and indent too.
struct EditCase {
    const char* name;
    std::string text;
    std::size_t start;
    std::vector<int> keys;
    std::string want_text;
    // Counted in bytes from 0 over the whole text, with a line break as one byte.
    std::size_t want_offset;
    bool insert = true;
    bool indent = false;
    // Columns count from 1, which leaves 0 free for this use.
    int want_column = 0;  // 0: not looked at
};

TEST_F(EditorTest, KeysGiveTextAndCursor) {
    using namespace key;
    std::string thirty;
    // Gives "L10" to "L39", four bytes a line with the break, so line n (from 0) starts at offset
    // 4 * n. In a window of ten rows PgDn moves nine lines, to offset 36.
    for (int i = 0; i < 30; ++i) thirty += 'L' + std::to_string(10 + i) + "\n";
    const std::string longer(100, 'a'), shorter(50, 'b'), tail(100, 'x');
    // Offsets can be traced by hand. In "abcdef\nxy\nabcdef" the lines start at 0, 7 and 10. Down
    // from offset 5 stops at 9, the end of "xy"; a second Down reaches 15, which is column 5 of
    // the third line, so the short line in between does not make the cursor forget its column. In
    // the last row Home and Backspace join the lines, Enter copies the tab, and End stands at 3 +
    // 100 = 103, in column 8 + 100 + 1 = 109.
    const std::vector<EditCase> cases = {
        {"typing into an empty text", "", 0, chars("abc"), "abc", 3},
        {"typing in the middle", "ac", 1, chars("b"), "abc", 2},
        {"overwrite", "abc", 0, chars("XY"), "XYc", 2, false},
        {"overwrite at a line end inserts", "ab\ncd", 2, chars("X"), "abX\ncd", 3, false},
        {"insert switched off by its key", "abc", 0, std::vector<int>{InsertToggle} + chars("X"), "Xbc", 1},
        {"start past the end is the end", "abc", 99, chars("d"), "abcd", 4},
        {"Enter splits the line", "abcd", 2, {Enter}, "ab\ncd", 3},
        {"Enter with indent copies the blanks", "  ab", 4, std::vector<int>{Enter} + chars("x"), "  ab\n  x", 8,
         true, true},
        {"Enter without indent", "  ab", 4, std::vector<int>{Enter} + chars("x"), "  ab\nx", 6},
        {"indent switched on by its key", "\tab", 3, {IndentToggle, Enter}, "\tab\n\t", 5},
        {"Tab inserts a tab", "ab", 1, {Tab}, "a\tb", 2},
        {"Backspace joins lines", "ab\ncd", 3, {Backspace}, "abcd", 2},
        {"Backspace at the start does nothing", "ab", 0, {Backspace}, "ab", 0},
        {"Del joins lines", "ab\ncd", 2, {Del}, "abcd", 2},
        {"Del at the end does nothing", "ab", 2, {Del}, "ab", 2},
        {"Backspace takes a CR line break", "ab\rcd", 3, {Backspace}, "abcd", 2},
        {"Left and Right cross line ends", "ab\ncd", 0, {Right, Right, Right, Right, Left}, "ab\ncd", 3},
        {"Left at the start stays", "ab", 0, {Left}, "ab", 0},
        {"Up and Down keep the column", "abcdef\nxy\nabcdef", 5, {Down, Down}, "abcdef\nxy\nabcdef", 15},
        {"Down to a short line", "abcdef\nxy\nabcdef", 5, {Down}, "abcdef\nxy\nabcdef", 9},
        {"Up on the first line stays", "abc\ndef", 1, {Up}, "abc\ndef", 1},
        {"Up over a CR line break", "ab\rcd", 4, {Up}, "ab\rcd", 1},
        {"Home and End", "abc\ndef", 5, {Home}, "abc\ndef", 4},
        {"End", "abc\ndef", 4, {End}, "abc\ndef", 7},
        {"word right twice", "one two  three", 0, {WordRight, WordRight}, "one two  three", 9},
        {"word left", "one two  three", 9, {WordLeft}, "one two  three", 4},
        {"word right over a line end", "one\ntwo", 1, {WordRight}, "one\ntwo", 4},
        {"end and start of text", "a\nb\nc", 2, {CtrlPgDn}, "a\nb\nc", 5},
        {"start of text", "a\nb\nc", 2, {CtrlPgUp}, "a\nb\nc", 0},
        {"page down moves a window less one row", thirty, 0, {PgDn}, thirty, 9 * 4},
        {"page down and up", thirty, 0, {PgDn, PgUp}, thirty, 0},
        {"delete line", "ab\ncd\nef", 4, {DeleteLine}, "ab\nef", 3},
        {"delete the last line", "ab\ncd", 4, {DeleteLine}, "ab\n", 3},
        {"delete word", "one two three", 4, {DeleteWord}, "one three", 4},
        {"delete word at a line end joins", "one\ntwo", 3, {DeleteWord}, "onetwo", 3},
        {"delete to the end of the line", "abc def\nx", 2, {DeleteToLineEnd}, "ab\nx", 2},
        {"accept and unknown codes change nothing", "abc", 1, {F10, 0x1FF, Esc, 0x01, 0x0A, F2, CtrlKCtrlM, 0x7000},
         "abc", 1},
        {"CP437 characters are typed", "", 0, {0x82, 0xE1}, "\x82\xE1", 2},
        // The columns of a long line are marked as they are needed; a line
        // reached or moved has marks of its own.
        {"Down from far right onto a shorter line ends at its end", longer + "\n" + shorter + "\ncc", 70, {Down},
         longer + "\n" + shorter + "\ncc", 151, true, false, 51},
        {"Up from far right onto a shorter line ends at its end", shorter + "\n" + longer, 141, {Up},
         shorter + "\n" + longer, 50, true, false, 51},
        {"a line joined to the one before and broken again, indented", "\t\n" + tail, 82,
         {Home, Backspace, Enter, End}, "\t\n\t" + tail, 103, true, true, 109},
    };
    // SCOPED_TRACE adds the name of the case to a failure message, as the line number is the same
    // for the whole table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Screen, window and object are made anew for a case, in this order, since open_edit ties
        // the object to the current window.
        start_headless();
        window(10, 30);
        EditOptions o;
        o.start = c.start;
        o.insert = c.insert;
        o.indent = c.indent;
        EditId id = open_edit(c.text, o);
        send(id, c.keys);
        auto s = edit_status(id);
        // The status is empty for an id that is not open, so this must hold before s is
        // dereferenced. A failure here ends the whole test, with the cases still to come.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->text, c.want_text);
        EXPECT_EQ(s->offset, c.want_offset);
        if (c.want_column) {
            EXPECT_EQ(s->column, c.want_column);
        }
        // The text can be read in two ways, through the status and through edit_text; both must
        // agree.
        EXPECT_EQ(edit_text(id), c.want_text);
    }
}

// Like EditCase, but for text mode, and with the rows to be seen. want_rows may name fewer rows
// than the window has; the rest are not compared.
struct WrapCase {
    const char* name;
    std::string text;
    std::size_t start;
    std::vector<int> keys;
    std::string want_text;
    std::size_t want_offset;
    std::vector<std::string> want_rows;  // of a 10-column window
};

TEST_F(EditorTest, TextModeWrapsAtTheLastBlank) {
    using namespace key;
    // A wrap puts a CR in place of the last blank that lets the line fit, so the text keeps its
    // length. "aaaa bbbb cc" has 12 characters for 10 columns; the blank at offset 9 becomes the
    // CR and the cursor stays at 12. A line break typed with Enter is "\n", so the two kinds can
    // be told apart. A word without blanks gets no CR and is just shown over several rows: 2 + 45
    // characters fill four rows and seven cells of the fifth, where " yy" still fits.
    const std::vector<WrapCase> cases = {
        {"a full line and one more character", "", 0, chars("aaaa bbbb cc"), "aaaa bbbb\rcc", 12,
         {"aaaa bbbb ", "cc        "}},
        {"a blank typed at the edge", "", 0, chars("aaaa bbbbb "), "aaaa bbbbb\r", 11, {"aaaa bbbbb", "          "}},
        {"typing in the middle of a line", "aaaa bbbb", 4, chars("XX"), "aaaaXX\rbbbb", 6,
         {"aaaaXX    ", "bbbb      "}},
        {"a word longer than the width stays whole", "", 0, chars("abcdefghijkl"), "abcdefghijkl", 12,
         {"abcdefghij", "kl        "}},
        {"joining lines wraps again", "aaaa bbbb\rcc", 10, {Backspace}, "aaaa\rbbbbcc", 9,
         {"aaaa      ", "bbbbcc    "}},
        {"a long line is wrapped where it is edited", "one two three four five six", 0, chars("X"),
         "Xone two\rthree four\rfive six", 1, {"Xone two  ", "three four", "five six  "}},
        {"moving does not change the text", "one two three four", 0, {Right, Down, End},
         "one two three four", 18, {"one two   ", "three four"}},
        {"a CR shows as a line break", "ab\rcd\nef", 0, {}, "ab\rcd\nef", 0, {"ab        ", "cd        ", "ef        "}},
        {"a long word moves a far blank to the edge", std::string(45, 'x') + " ", 0, chars("aaaaa"),
         "aaaaa" + std::string(45, 'x') + "\r", 5, {"aaaaaxxxxx", "xxxxxxxxxx"}},
        {"Home in the row after a long word", std::string(40, 'x') + " yy", 43, {Home},
         std::string(40, 'x') + " yy", 41, {"xxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxxxx", "yy        "}},
        {"a long word whose last row still fits", std::string(45, 'x') + " yy", 0, chars("aa"),
         "aa" + std::string(45, 'x') + " yy", 2, {"aaxxxxxxxx", "xxxxxxxxxx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_headless();
        window(5, 10);
        EditOptions o;
        // The table relies on text mode being on from the start, so that the first key already
        // wraps the line it edits.
        o.text_mode = true;
        o.start = c.start;
        EditId id = open_edit(c.text, o);
        send(id, c.keys);
        EXPECT_EQ(edit_text(id), c.want_text);
        EXPECT_EQ(edit_status(id)->offset, c.want_offset);
        // The rows are compared with their blanks up to the window's edge, so remains of an
        // earlier drawing would be found too.
        for (std::size_t r = 0; r < c.want_rows.size(); ++r)
            EXPECT_EQ(inner_row(static_cast<int>(r), 10), c.want_rows[r]) << "row " << r;
    }
}

TEST_F(EditorTest, WrappedLinesCountAsLines) {
    window(5, 10);
    EditOptions o;
    o.text_mode = true;
    EditId id = open_edit("", o);
    send(id, chars("aaaa bbbb cc"));
    auto s = edit_status(id);
    EXPECT_EQ(s->line, 2);
    EXPECT_EQ(s->column, 3);
    // Up keeps column 3 and so lands on offset 2 of the first line.
    send(id, {key::Up});
    EXPECT_EQ(edit_status(id)->offset, 2u);
    EXPECT_EQ(edit_status(id)->line, 1);
}

TEST_F(EditorTest, LongLinesScrollSidewaysWithoutTextMode) {
    window(3, 10);
    EditId id = open_edit("short\n", {});
    // The 15 typed characters go in front of "short". With the cursor at offset 15 in the last of
    // ten columns, the row begins at offset 6, the "g", and the "s" after the cursor stands under
    // it.
    send(id, chars("abcdefghijklmno"));
    EXPECT_EQ(edit_text(id), "abcdefghijklmnoshort\n");
    // The cursor stands after "o", in the last column.
    EXPECT_EQ(inner_row(0, 10), "ghijklmnos");
    EXPECT_EQ(screen_image().cursor_col, 6 + 9);
    // Back at offset 0 the row must scroll all the way to the left again.
    send(id, {key::Home});
    EXPECT_EQ(inner_row(0, 10), "abcdefghij");
    EXPECT_EQ(screen_image().cursor_col, 6);
}

// A line longer than the window: after every key the cursor is in view with
// the text before it, and no blank shows at the right while text is hidden
// at the left.
TEST_F(EditorTest, ASidewaysScrolledLineKeepsTheTextBeforeTheCursorInView) {
    using namespace key;
    const std::string path = "/srv/shop/abcdefghijk";  // 21 characters in 12 columns
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> keys;
        std::vector<std::string> rows;
        // Counted from 0 at the first inside column; the check adds 6 to get the screen column.
        int cursor_col;  // inside the window
    };
    // The first shown offset follows from the cursor. After typing, offset 21 in column 11 means
    // the row starts at 10. Three Dels at the end leave 18 characters, so the row moves back to
    // start at 7 and no cells are wasted at the right. Twelve Lefts bring the cursor to 9, one
    // before the edge at 10; the row then starts at 9 - 6 = 3, with the cursor in the middle.
    const std::vector<Case> cases = {
        {"typed, the end of the text shows", "", chars(path), {"abcdefghijk "}, 11},
        {"Backspace back to a short text shows all of it", "", chars(path) + std::vector<int>(12, Backspace),
         {"/srv/shop   "}, 9},
        {"Del at the end pulls the text back in", "", chars(path) + std::vector<int>{Left, Left, Left, Del, Del, Del},
         {"op/abcdefgh "}, 11},
        {"Left past the edge goes back half a window", "", chars(path) + std::vector<int>(12, Left),
         {"v/shop/abcde"}, 6},
        {"Home shows the start", "", chars(path) + std::vector<int>{Home}, {"/srv/shop/ab"}, 0},
        {"End after Home shows the end again", "", chars(path) + std::vector<int>{Home, End}, {"abcdefghijk "}, 11},
        {"Down to a shorter line shows it", path + "\nab", {End, Down}, {"/srv/shop/ab", "ab          "}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_headless();
        window(3, 12);
        EditId id = open_edit(c.text, {});
        send(id, c.keys);
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(inner_row(static_cast<int>(r), 12), c.rows[r]) << "row " << r;
        EXPECT_EQ(screen_image().cursor_col, 6 + c.cursor_col);
    }
}

// Lines of some hundred bytes with tabs, edited and moved through in a
// narrow window: the column the status gives is the line's own up to the
// cursor, and the cell under the cursor shows the byte there.
TEST_F(EditorTest, ColumnsOfLongLinesWithTabs) {
    using namespace key;
    std::string line;
    // Words with tabs and words with blanks alternate, so there are places for tab stops as well
    // as for wraps.
    for (int i = 0; line.size() < 300; ++i) line += i % 3 ? "word\t" : "ab cd ";
    // The second line lacks the first seven bytes and begins with "ord\t", so its tabs start from
    // other columns than those above. Column marks taken over from the neighbouring line would
    // give wrong numbers.
    const std::string text = line + "\n" + line.substr(7) + "\nend";
    const std::vector<int> keys = std::vector<int>{End, Left, Left, Up, Down} + std::vector<int>(70, Left) +
                                  chars("x\ty") + std::vector<int>{End, Backspace, Up, Home, WordRight, Down, End} +
                                  std::vector<int>(9, Right) + std::vector<int>{Del, Tab, PgDn, PgUp};
    for (bool text_mode : {false, true}) {
        SCOPED_TRACE(text_mode ? "text mode" : "scrolling");
        start_headless();
        window(4, 23);
        EditOptions o;
        o.text_mode = text_mode;
        EditId id = open_edit(text, o);
        // Keys go in one at a time, with a check after each, so that a wrong column is caught at
        // the key that caused it and not hidden by later moves.
        for (std::size_t k = 0; k < keys.size(); ++k) {
            send(id, {keys[k]});
            auto s = edit_status(id);
            // Walks back from the cursor to the start of its line. A CR ends the walk as well as a
            // "\n", because wraps in text mode count as line breaks.
            std::size_t start = s->offset;
            while (start > 0 && s->text[start - 1] != '\n' && s->text[start - 1] != '\r') --start;
            int col = 0;
            // Works out the column without the editor's help. A tab fills up to the next multiple
            // of 8: at col 10 it adds 8 - 2 = 6 and gives 16, and at col 8 it adds a full 8.
            for (std::size_t i = start; i < s->offset; ++i) col += s->text[i] == '\t' ? 8 - col % 8 : 1;
            ASSERT_EQ(s->column, col + 1) << "key " << k;
            // Behind the last byte there is nothing to read, so the end of the text is treated
            // like a line end.
            const char here = s->offset < s->text.size() ? s->text[s->offset] : '\n';
            const ScreenImage image = screen_image();
            // Tabs and line breaks have no glyph of their own and must show as a blank under the
            // cursor.
            EXPECT_EQ(screen_cell(image.cursor_row, image.cursor_col).ch,
                      here == '\t' || here == '\n' || here == '\r' ? ' ' : static_cast<unsigned char>(here))
                << "key " << k;
        }
    }
}

TEST_F(EditorTest, TabsShowAsBlanksToTheNextStop) {
    window(3, 20);
    // ">Shoes" takes six columns and the tab two more, up to 8. The five characters of the price
    // end at 13, so the cursor after End stands in column 14.
    EditId id = open_edit(">Shoes\t$4.50", {});
    EXPECT_EQ(inner_row(0, 20), ">Shoes  $4.50       ");
    send(id, {key::End});
    EXPECT_EQ(edit_status(id)->column, 14);
}

TEST_F(EditorTest, ReadOnlyObjectsOnlyMove) {
    using namespace key;
    window(5, 20);
    EditOptions o;
    o.editable = false;
    EditId id = open_edit("abc\ndef\nghi", o);
    // send demands that these codes are accepted, so a read-only object takes editing keys and
    // switches without refusing them and without acting on them.
    send(id, chars("xy") + std::vector<int>{Backspace, Del, Tab, DeleteLine, DeleteWord, DeleteToLineEnd,
                                             InsertToggle, IndentToggle, TextModeToggle, F10});
    auto s = edit_status(id);
    EXPECT_EQ(s->text, "abc\ndef\nghi");
    EXPECT_EQ(s->offset, 0u);
    EXPECT_TRUE(s->insert);
    EXPECT_FALSE(s->indent);
    EXPECT_FALSE(s->text_mode);
    // Enter goes to the next line; the moves move.
    send(id, {Enter, Right, Down, End, CtrlPgUp, CtrlPgDn});
    // CtrlPgDn comes last in the list, hence the end of the 11 bytes, wherever the moves before it
    // led.
    EXPECT_EQ(edit_status(id)->offset, 11u);
    // Up goes from the end of the third line to the end of the second, offset 7, and Home from
    // there to its start at 4.
    send(id, {Up, Home});
    EXPECT_EQ(edit_status(id)->offset, 4u);
    EXPECT_EQ(edit_text(id), "abc\ndef\nghi");
}

TEST_F(EditorTest, ReadOnlyTextModeWrapsOnlyOnTheScreen) {
    window(4, 10);
    EditOptions o;
    o.editable = false;
    o.text_mode = true;
    EditId id = open_edit("one two three four", o);
    EXPECT_EQ(inner_row(0, 10), "one two   ");
    EXPECT_EQ(inner_row(1, 10), "three four");
    // The first Down reaches the second row of the one wrapped line. The second has nowhere to go
    // and leaves the cursor there. The text keeps its blanks, as no CR may be written into a
    // read-only text.
    send(id, {key::Down, key::Down});
    EXPECT_EQ(edit_text(id), "one two three four");
    EXPECT_EQ(screen_image().cursor_row, 3 + 1);
}

TEST_F(EditorTest, MessageShowsUntilTheNextKeyWhichIsHandled) {
    window(4, 30);
    EditOptions o;
    // At 35 characters the message is longer than the 30 columns and is cut at the window's edge.
    o.message = "Use cursor keys to move about text.";
    EditId id = open_edit("line 1\nline 2\nline 3\nline 4", o);
    EXPECT_EQ(inner_row(3, 30), "Use cursor keys to move about ");
    // The message has the two halves of the window's attribute 0x07 swapped; once it is gone, the
    // row must have 0x07 again.
    EXPECT_EQ(screen_cell(3 + 3, 6).attr, 0x70);
    EXPECT_EQ(inner_row(0, 30).substr(0, 6), "line 1");
    // Drawing again keeps it while no key came.
    ASSERT_TRUE(reinstall_edit(id));
    EXPECT_EQ(inner_row(3, 30).substr(0, 3), "Use");
    send(id, {key::Right});
    EXPECT_EQ(inner_row(3, 30).substr(0, 6), "line 4");
    EXPECT_EQ(screen_cell(3 + 3, 6).attr, 0x07);
    EXPECT_EQ(edit_status(id)->offset, 1u);
}

TEST_F(EditorTest, MessageInAOneRowWindow) {
    // With a single row the message hides the text completely, and the first key has to bring it
    // back with the typed character in it.
    window(1, 20);
    EditOptions o;
    o.message = "Note";
    EditId id = open_edit("abc", o);
    EXPECT_EQ(inner_row(0, 20), "Note                ");
    send(id, chars("x"));
    EXPECT_EQ(inner_row(0, 20), "xabc                ");
}

TEST_F(EditorTest, StatusGivesTextCursorAndSwitches) {
    using namespace key;
    window(10, 60);
    EditOptions o;
    o.start = 6;
    o.status_line = true;
    EditId id = open_edit("first\nsecond", o);
    auto s = edit_status(id);
    EXPECT_EQ(s->offset, 6u);
    EXPECT_EQ(s->line, 2);
    EXPECT_EQ(s->column, 1);
    EXPECT_TRUE(s->insert);
    EXPECT_FALSE(s->indent);
    EXPECT_FALSE(s->text_mode);
    // Both lines are far shorter than 60 columns, so switching text mode on here leaves the text
    // as it was.
    send(id, {InsertToggle, IndentToggle, TextModeToggle, End});
    s = edit_status(id);
    EXPECT_EQ(s->text, "first\nsecond");
    EXPECT_EQ(s->column, 7);
    EXPECT_FALSE(s->insert);
    EXPECT_TRUE(s->indent);
    EXPECT_TRUE(s->text_mode);
}

TEST_F(EditorTest, StatusLineShowsHeadersPlaceAndSwitches) {
    window(6, 60);
    EditOptions o;
    o.header = "Shoes";
    o.second_header = "Boots";
    o.status_line = true;
    o.indent = true;
    o.text_mode = true;
    EditId id = open_edit("ab\ncd", o);
    send(id, {key::Down, key::Right});
    // The status line takes the first inside row, and the text has one row less.
    std::string status = inner_row(0, 60);
    EXPECT_EQ(status.substr(0, 13), " Shoes  Boots");
    // Looks for the words anywhere in the row, so the test does not depend on how many blanks part
    // them from the headers.
    EXPECT_NE(status.find("Line 2  Col 2  Insert  Indent  Text mode "), std::string::npos) << status;
    EXPECT_EQ(status.back(), ' ');
    EXPECT_EQ(screen_cell(3, 6).attr, 0x70);
    // The text starts below it.
    EXPECT_EQ(inner_row(1, 2), "ab");
    send(id, {key::InsertToggle});
    EXPECT_NE(inner_row(0, 60).find("Overwrite  Indent"), std::string::npos);
}

TEST_F(EditorTest, NarrowStatusLineIsShortened) {
    window(6, 23);
    EditOptions o;
    o.header = "A long category name";
    o.status_line = true;
    o.text_mode = true;
    open_edit("x", o);
    // In 23 columns the place and the switches change to their short words and the header gives
    // way, cut after a few letters. Indent is off and leaves no word between "Ins" and "Txt".
    std::string status = inner_row(0, 23);
    EXPECT_NE(status.find("L1 C1 Ins Txt "), std::string::npos) << status;
    EXPECT_EQ(status.substr(0, 5), " A lo");
}

TEST_F(EditorTest, DrawsOnlyInItsOwnWindow) {
    window(5, 20, 1);
    EditId id = open_edit("abc", {});
    // Window 2 is made after the object and becomes the current one. The object must go on drawing
    // in window 1, which the two do not share a cell with.
    make_window(2, 0x1F, 0x1F, "", 12, 40, 5, 20, true, kCentredTitle, kSingleFrame);
    write_text("other");
    // Taken once both windows and "other" are on the screen, so that differences can come only
    // from the keys and the redrawing that follow.
    ScreenImage before = screen_image();
    send(id, chars("xyz") + std::vector<int>{key::Enter});
    ASSERT_TRUE(reinstall_edit(id));
    ScreenImage after = screen_image();
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) {
            // Leaves out the inside of window 1, rows 3 to 7 and columns 6 to 25. Its frame is
            // compared, so drawing one cell too far would be noticed.
            if (r >= 3 && r < 8 && c >= 6 && c < 26) continue;
            EXPECT_EQ(before.cells[r][c], after.cells[r][c]) << r << "," << c;
        }
    EXPECT_EQ(inner_row(0, 20).substr(0, 3), "xyz");
    EXPECT_EQ(inner_row(1, 20).substr(0, 3), "abc");
    // The other window stays current and keeps its own cursor.
    EXPECT_EQ(current_window(), 2);
    EXPECT_EQ(screen_row(13).substr(41, 5), "other");
    // Typing moves the object's own cursor, but the screen's cursor stays in the row where "other"
    // was written.
    EXPECT_EQ(screen_image().cursor_row, 13);
}

TEST_F(EditorTest, ObjectsAreClosedByTheirId) {
    window(5, 20);
    EditId a = open_edit("a", {});
    // Two objects may be open in the same window; closing one must not touch the other's text.
    EditId b = open_edit("b", {});
    EXPECT_NE(a, b);
    EXPECT_TRUE(close_edit(a));
    // A closed id is refused by each call that takes it, with false or an empty result, and a
    // second close is no exception.
    EXPECT_FALSE(close_edit(a));
    EXPECT_FALSE(send_edit_key(a, 'x'));
    EXPECT_FALSE(reinstall_edit(a));
    EXPECT_FALSE(edit_text(a));
    EXPECT_FALSE(edit_status(a));
    EXPECT_EQ(edit_text(b), "b");
}

TEST_F(EditorTest, AnObjectWhoseWindowIsGoneDrawsNothing) {
    window(5, 20);
    EditId id = open_edit("abc", {});
    remove_window(1);
    // The object outlives its window: it still takes keys and changes its text, while the cells
    // where it used to draw stay blank.
    EXPECT_TRUE(send_edit_key(id, 'x'));
    EXPECT_EQ(edit_text(id), "xabc");
    EXPECT_EQ(screen_row(3).substr(6, 4), "    ");
}

TEST_F(EditorTest, BigTextStaysInItsWindow) {
    window(18, 72);
    std::string text;
    while (text.size() < 64 * 1024) text += "A line of a long text, sixty-four characters or so, and more.\n";
    EditOptions o;
    // Starts in the middle, so the typed text has a lot of text on both sides of it.
    o.start = text.size() / 2;
    EditId id = open_edit(text, o);
    send(id, chars("typed") + std::vector<int>{key::CtrlPgDn});
    auto s = edit_status(id);
    EXPECT_EQ(s->offset, text.size() + 5);
    // The text ends with a line break, so the cursor at its end is on an empty line after the last
    // one, hence the 1 added to the number of breaks.
    EXPECT_EQ(s->line, static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
    send(id, {key::CtrlPgUp, key::Down});
    EXPECT_EQ(edit_status(id)->line, 2);
}

// ----------------------------------------------------------- F1 key help

class EditorHelpTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Saved before the change below, as TearDown needs it to go back. The help files are named
        // without a directory, and the tests put them in the temporary one.
        old_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    // The current directory belongs to the whole process, so the next test would start in the
    // wrong place without this. It runs before the fixture's members, dir_ among them, are
    // destroyed.
    void TearDown() override { std::filesystem::current_path(old_dir_); }
    // What the last presented screen showed on a row.
    std::string shown_row(int row) {
        // Help is put up and taken down again within one send_edit_key call. Afterwards the screen
        // itself shows the text again, and the last presented picture is where the help can still
        // be seen.
        std::string s;
        for (const Cell& c : headless_->last_presented().cells[row]) s += static_cast<char>(c.ch);
        return s;
    }
    // Searches row by row, so a text that runs over two rows is not found.
    bool shown(const std::string& text) {
        for (int r = 0; r < kScreenRows; ++r)
            if (shown_row(r).find(text) != std::string::npos) return true;
        return false;
    }
    // An object on "abc" with that help file; F1 is sent once the keys
    // for the help are typed.
    EditId open_with_help(const std::string& file, std::initializer_list<int> help_keys) {
        window(5, 20);
        EditOptions o;
        o.help_file = file;
        EditId id = open_edit("abc", o);
        // The keys must be waiting before F1 is sent, because that call reads them itself and
        // returns when the help is left.
        headless_->type_codes(help_keys);
        return id;
    }
    zuvo_test::TempDir dir_;
    std::filesystem::path old_dir_;
};

TEST_F(EditorHelpTest, F1ShowsTheBindingsThenEscGoesBack) {
    // PgDn brings the row with "Accept" into view, and Esc then closes the help so that the call
    // for F1 can return.
    EditId id = open_with_help("TITLE.HLP", {key::PgDn, key::Esc});
    ASSERT_TRUE(send_edit_key(id, key::F1));
    // The list scrolls like any read-only text.
    EXPECT_TRUE(shown("Keys  (F1: TITLE.HLP  Esc: back)"));
    EXPECT_TRUE(shown(" Accept                           F10  ^K^D"));
    // Back in the text, unchanged, with the help gone.
    EXPECT_EQ(edit_text(id), "abc");
    EXPECT_EQ(inner_row(0, 20).substr(0, 3), "abc");
    EXPECT_EQ(current_window(), 1);
    EXPECT_EQ(screen_row(1).find("Keys"), std::string::npos);
}

TEST_F(EditorHelpTest, MissingHelpFileGivesANotice) {
    // The F1 in the script is pressed inside the key list and asks for the file. As no such file
    // was written, a notice appears with the list still on view, and one Esc leaves it all.
    EditId id = open_with_help("NONE.HLP", {key::F1, key::Esc});
    ASSERT_TRUE(send_edit_key(id, key::F1));
    EXPECT_TRUE(shown(" Cursor up                        Up  ^E  "));
    EXPECT_TRUE(shown("Help file NONE.HLP is not available."));
    EXPECT_EQ(edit_text(id), "abc");
    // The object must take keys as usual after the notice.
    EXPECT_TRUE(send_edit_key(id, 'x'));
    EXPECT_EQ(edit_text(id), "xabc");
}

TEST_F(EditorHelpTest, F1AgainShowsTheHelpFileUpToCtrlZ) {
    // The file has a lower-case name and is asked for as "TITLE.HLP", so the lookup must not
    // depend on case. The literal is split after \x1A because the "a" of "after" is a hex digit
    // and would be read as part of the escape.
    zuvo_test::write_file(dir_.path() / "title.hlp", "How to write a title.\r\nSecond line.\r\n\x1A" "after the end");
    // No Esc in this script: after Down the help waits for a key that does not come. This keeps
    // the file's text in the last presented picture and also tests leaving the help by an
    // exception.
    EditId id = open_with_help("TITLE.HLP", {key::F1, key::Down});
    // The script ends inside the help: read_key gives up there.
    EXPECT_THROW(send_edit_key(id, key::F1), InputExhausted);
    EXPECT_TRUE(shown("TITLE.HLP  (Esc: back)"));
    EXPECT_TRUE(shown("How to write a title."));
    EXPECT_TRUE(shown("Second line."));
    EXPECT_FALSE(shown("after the end"));
    // The help window went however the help ended.
    EXPECT_EQ(current_window(), 1);
    EXPECT_EQ(screen_row(2).find("TITLE.HLP"), std::string::npos);
}

}  // namespace
