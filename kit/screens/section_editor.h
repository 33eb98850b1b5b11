// The section editor: a named window with an edit object in it, one per
// section of the catalog ("Title", "Categories", "News", "Letter Head",
// "Footer", "Tax", "Shipping", "Payment"), one for new products of a
// category (product_entry) and one for a stored product shown as text
// (revise). While it is open it is the on-screen object s_editor and takes
// every key; Esc and F10 run the section's actions (section_actions.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/symbol.h"

namespace kit {

inline const tk::Symbol kProductEntry = "product_entry";
inline const tk::Symbol kRevise = "revise";

// Defines the editor's window (empty title, centred) and records where it
// opens, its help file and its indent and text-mode switches.
bool define_section_editor(const tk::Symbol& id, int col, int row, int width, int height,
                           std::string_view border_chars, const tk::Symbol& colour_set, bool indent,
                           bool text_mode, std::string_view help_topic);

// The start-up's definitions: Title, Categories, News, revise, Letter Head,
// Footer, Tax, Shipping and Payment; then, at a later step, product_entry.
bool define_section_editors();
bool define_product_entry_editor();

// Opens the editor of the section; category is the chosen category for
// product_entry and revise, else empty. Reports 3030 and fails when no
// catalog is open.
bool open_section_editor(const tk::Symbol& section, const std::string& category);

// The open section editor.
std::optional<tk::Symbol> current_editor_section();

// The key handler of s_editor: Esc closes when the section's Esc action
// lets it, F10 runs the accept action, every other code goes to the edit
// object.
bool section_editor_key(const tk::Symbol& section, int code);

// The text being edited.
std::optional<std::string> editor_text(const tk::Symbol& section);

// The category the editor was opened for.
std::optional<std::string> editor_category(const tk::Symbol& section);

// Shows the message in the editor (until the next key) with the cursor at
// the position; the text and the user's switches stay, the header goes.
bool show_editor_result(const tk::Symbol& section, std::size_t position, std::string_view message);

// An empty text again, with the category in the header.
bool renew_section_editor(const tk::Symbol& section);

void reset_section_editors();

}  // namespace kit
