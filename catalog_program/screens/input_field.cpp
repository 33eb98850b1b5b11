/*
 * Keeps one digit entry in a single shared optional: edit_field fills and draws it, field_key
 * changes it key by key, and field_text empties the optional and hands back the word. The buffer
 * stays exactly width characters long, padded with blanks, and 0 <= cursor <= length <= width
 * holds between calls. A key that changes the buffer changes the screen with it, and the cursor is
 * placed again after each key.
 */
#include "catalog_program/screens/input_field.h"

#include <algorithm>
#include <string>

#include "runtime/format.h"
#include "runtime/keys.h"
#include "runtime/windows.h"

namespace cp {
namespace {

struct Field {
    // edfld_permanent_data
    int row = 0, col = 0, width = 0;
    std::string format;
    // edfld_string
    std::string buffer;
    // edfld_transient_data
    int cursor = 0, length = 0;
};

std::optional<Field>& active() {
    static std::optional<Field> f;
    return f;
}

std::size_t at(int i) { return static_cast<std::size_t>(i); }

void put_cursor(const Field& f) { rt::set_cursor(f.row, f.col + f.cursor); }

void draw(const Field& f) { rt::write_field(f.row, f.col, f.width, f.buffer); }

void type_at(Field& f, int p, char digit) {
    rt::write_field(f.row, f.col + p, 1, std::string(1, digit));
    f.buffer[at(p)] = digit;
}

// The blank pushed at the end keeps the buffer at its full width. The whole field is redrawn
// because the digits behind p move: "123  " with p = 1 becomes "13   ".
void delete_at(Field& f, int p) {
    f.buffer.erase(at(p), 1);
    f.buffer.push_back(' ');
    draw(f);
}

}  // namespace

void edit_field(std::string_view text, int row, int col, int width) {
    Field f;
    f.row = row;
    f.col = col;
    f.width = width;
    // Width 5 builds "%5s", with which field_text later right-aligns the word.
    f.format = "%";
    f.format += std::to_string(width);
    f.format += 's';
    f.buffer.assign(at(width), ' ');
    f.buffer.replace(0, std::min(text.size(), at(width)), text.substr(0, at(width)));
    f.cursor = f.length = static_cast<int>(std::min(text.size(), at(width)));
    draw(f);
    put_cursor(f);
    active() = std::move(f);
}

bool field_key(int key) {
    if (!active()) return false;
    Field& f = *active();
    bool digit = key >= '0' && key <= '9';
    if (key == rt::key::Home) {
        f.cursor = 0;
    } else if (key == rt::key::End) {
        f.cursor = f.length;
    } else if (key == rt::key::Left) {
        if (f.cursor > 0) --f.cursor;
    } else if (key == rt::key::Right) {
        if (f.cursor < f.length) ++f.cursor;
    } else if (key == rt::key::Backspace) {
        // Tested ahead of the full-field case, so that a full field can still be shortened.
        if (f.cursor > 0) {
            delete_at(f, f.cursor - 1);
            --f.cursor;
            --f.length;
        }
    } else if (f.cursor == f.width) {
        // Full, with the cursor behind the last digit.
    } else if (key == rt::key::Del) {
        if (f.cursor < f.length) {
            delete_at(f, f.cursor);
            --f.length;
        }
    } else if (digit) {
        // The cursor is below the width here, so the write stays inside the buffer.
        type_at(f, f.cursor, static_cast<char>(key));
        // A digit typed over another leaves the length alone; only one typed at the end adds to
        // it.
        if (f.cursor == f.length) ++f.length;
        ++f.cursor;
    }
    put_cursor(f);
    return true;
}

std::optional<std::string> field_text() {
    if (!active()) return std::nullopt;
    Field f = std::move(*active());
    active().reset();
    auto first = f.buffer.find_first_not_of(' ');
    std::string result;
    if (first != std::string::npos) {
        // "12   " gives first 0 and end 2; a full field has no blank behind its digits, so the
        // rest is taken.
        auto end = f.buffer.find(' ', first);
        result = f.buffer.substr(first, end == std::string::npos ? std::string::npos : end - first);
    }
    rt::write_field(f.row, f.col, f.width, "");
    rt::write_field(f.row, f.col, f.width, rt::format_text(f.format, result));
    return result;
}

bool field_active() { return active().has_value(); }

std::optional<FieldState> field_state() {
    if (!active()) return std::nullopt;
    return FieldState{active()->buffer, active()->cursor, active()->length};
}

void reset_input_field() { active().reset(); }

}  // namespace cp
