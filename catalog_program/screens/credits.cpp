/*
 * Shows a fixed text screen and waits for one key. The lines are built once, with plain characters
 * in the logo rows swapped for box-drawing bytes, and are written from the top left of a window
 * that must have been defined before. After the key the window closes and the help line is set
 * from the menu bar's current item.
 */
#include "catalog_program/screens/credits.h"

#include "catalog_program/screens/title_panel.h"
#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/menus/menu_bar.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace cp {
namespace {

// The logo's letters are drawn with the double-line box characters:
// C9 top-left, BB top-right, C8 bottom-left, BC bottom-right, CD and BA.
std::string logo(const char* row) {
    // Works byte by byte, so a row keeps its length: "r==7" becomes C9 CD CD BB. Characters
    // outside the six, such as the blanks, pass through.
    std::string s;
    for (const char* p = row; *p; ++p) {
        switch (*p) {
        case 'r': s += '\xC9'; break;
        case '7': s += '\xBB'; break;
        case 'L': s += '\xC8'; break;
        case 'J': s += '\xBC'; break;
        case '=': s += '\xCD'; break;
        case '|': s += '\xBA'; break;
        default: s += *p; break;
        }
    }
    return s;
}

std::vector<std::string> make_lines() {
    std::vector<std::string> l;
    l.push_back("");
    l.push_back(logo("  r======7  r7    r7  r7    r7  r======7"));
    l.push_back(logo("  L====7rJ  ||    ||  ||    ||  |r====7|"));
    l.push_back(logo("     r7rJ   ||    ||  ||    ||  ||    ||"));
    l.push_back(logo("    rJrJ    ||    ||  L7L7rJrJ  ||    ||"));
    l.push_back(logo("   rJrJ     ||    ||   L7LJrJ   ||    ||"));
    l.push_back(logo("  rJL====7  |L====J|    L7rJ    |L====J|"));
    // The plain text is joined on after the call, since logo would turn the r of "software" into a
    // box corner.
    l.push_back(logo("  L======J  L======J     LJ     L======J") + "    Catalog software");
    l.push_back(logo("  ======================================") + "    by Tovanel");
    l.push_back("");
    l.push_back("");
    l.push_back("");
    l.push_back("  This catalog was built with ZUVO, the kit for writing product catalogs.");
    l.push_back("  Choose your items by category, then fill in your invoice and print it.");
    l.push_back("");
    l.push_back("  ZUVO and the ZUVO catalog program are products of Tovanel.");
    l.push_back("  Copyright (c) Tovanel.  All rights reserved.");
    l.push_back("  Use the arrow keys and Enter in the menus, and ESC to go back.");
    l.push_back("");
    l.push_back("  Thank you for shopping with this catalog.");
    l.push_back("");
    l.push_back("ZUVO by Tovanel                           Press any key to continue");
    return l;
}

}  // namespace

const std::vector<std::string>& credits_lines() {
    static const std::vector<std::string> lines = make_lines();
    return lines;
}

bool define_credits_window() {
    tk::define_window(kCreditsWindow, 80, 25, rt::kSingleFrame, "", rt::kCentredTitle, tk::kWindowColours);
    return true;
}

bool show_credits_banner() {
    // A window that cannot open ends the call before a key is read, so no typed key is lost.
    if (!tk::open_window(kCreditsWindow, 0, 0)) return false;
    rt::set_cursor(0, 0);
    const auto& lines = credits_lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        rt::write_text(lines[i]);
        // No line break follows the last line, so the cursor stays behind the prompt on it.
        if (i + 1 < lines.size()) rt::write_text("\n");
    }
    // The whole key, as typed: nothing of it is left for the menu.
    rt::read_plain_key();
    if (!tk::close_window(kCreditsWindow)) return false;
    // The help line starts with the instruction of the highlighted bar item.
    if (auto item = tk::bar_current_item(tk::kMainMenu)) show_instruction(item->item);
    return true;
}

}  // namespace cp
