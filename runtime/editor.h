// Edit objects: a text being edited (or only viewed) in a window.
//
// An edit object belongs to the window that was current when it was opened
// and draws only there, whatever window is current later. Keys reach it one
// at a time through send_edit_key; it redraws its window after each.
//
// Line ends in the text are LF; CR shows as a line break too. In text mode
// a line longer than the window is wrapped at its last blank within the
// width, and an edited line keeps that wrap as a CR in place of the blank.
// Without text mode long lines scroll sideways.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct EditOptions {
    std::string header;         // on the status line
    std::string second_header;  // on the status line, after the header
    // Shown on the bottom row of the window until the next key, which is
    // then handled as usual.
    std::string message;
    std::size_t start = 0;  // cursor offset; past the end means the end
    std::string help_file;  // shown on request from the F1 key help
    bool editable = true;   // false: keys only move the cursor
    bool indent = false;    // Enter copies the leading blanks of the line
    bool insert = true;     // false: typing overwrites
    bool text_mode = false;
    bool status_line = false;  // top row: headers, line, column, switches
};

struct EditStatus {
    std::string text;
    std::size_t offset = 0;  // of the cursor
    int line = 1;            // from 1
    int column = 1;          // from 1, on the screen (tabs expanded)
    bool insert = true;
    bool indent = false;
    bool text_mode = false;
};

using EditId = int;

// Opens an edit object on the text in the current window and draws it.
EditId open_edit(std::string_view text, const EditOptions& options);

// Draws the object again: text, status line and a message still waiting.
bool reinstall_edit(EditId id);

// Handles one key code: characters, Enter, Tab, Backspace, Del, the
// movement and deletion codes and the switches of rt::key; F1 shows the
// key bindings and from there the help file. Other codes change nothing.
bool send_edit_key(EditId id, int code);

std::optional<std::string> edit_text(EditId id);
std::optional<EditStatus> edit_status(EditId id);

// The F1 key list: for every code the key bindings give, what it does and
// then its keys. The program names what its own codes do (F2 in a list, for
// example); a code it does not name shows its key name.
std::string key_list_text();
void describe_code(int code, std::string what);

// False when there is no such object.
bool close_edit(EditId id);

// Closes every edit object (install_backend does this).
void close_all_edits();

}  // namespace rt
