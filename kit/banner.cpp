#include "kit/banner.h"

#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "kit/catalog_link.h"
#include "runtime/screen.h"
#include "runtime/windows.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace kit {
namespace {

constexpr int kBannerRow = 3;
constexpr int kHintColumn = 34;
constexpr int kHintWidth = 40;
constexpr int kActiveFileColumn = 54;
constexpr std::string_view kBlankFrame = "      ";
constexpr std::string_view kHelpHints = "F1:Help  Shift F1:Index";

// The title, drawn from column 2 in the double-line characters: the name in
// large letters in a frame, and the last word of the name below it.
constexpr std::string_view kTitleArt[] = {
    "F====================================================================7",
    "|                                                                    |",
    "|                                                                    |",
    "|   F======7  F=7  F=7  F=7  F=7  F======7                           |",
    "|   L===7  |  | |  | |  | |  | |  | F==7 |                           |",
    "|      FJ FJ  | |  | |  | |  | |  | |  | |                           |",
    "|     FJ FJ   | |  | |  | |  | |  | |  | |                           |",
    "|    FJ FJ    | |  | |  L7L7FJFJ  | |  | |                           |",
    "|   FJ FJ     | |  | |   L7LJFJ   | |  | |                           |",
    "|   |  L===7  | L==J |    L7FJ    | L==J |                           |",
    "|   L======J  L======J     LJ     L======J                           |",
    "|                                                                    |",
    "|                                                                    |",
    "|                                                                    |",
    "L====================================================================J",
    "",
    "T  F= =T= ==T==",
    "| FJ   |    |",
    ">=<    |    |",
    "| L7   |    |",
    "W  L= =W=   W",
};

// Texts written over the title: row, column, text.
struct Placed {
    int row, col;
    std::string_view text;
};
constexpr Placed kTitleTexts[] = {
    {6, 46, "Catalog authoring kit"},
    {7, 46, "by the ZUVO team"},
    {16, 42, "Version 3.04"},
    {17, 31, "For use in Canada and the United States"},
    {20, 40, "Active File :"},
};

char line_char(char c) {
    switch (c) {
        case 'F': return '\xC9';
        case '7': return '\xBB';
        case 'L': return '\xC8';
        case 'J': return '\xBC';
        case '=': return '\xCD';
        case '|': return '\xBA';
        case 'T': return '\xCB';
        case 'W': return '\xCA';
        case '>': return '\xCC';
        case '<': return '\xB9';
        default: return c;
    }
}

// The 21 lines of the banner, each but the last ending in a newline.
std::string banner_lines() {
    std::string all;
    const auto rows = static_cast<int>(std::size(kTitleArt));
    for (int r = 0; r < rows; ++r) {
        std::string line;
        const std::string_view art = kTitleArt[r];
        if (!art.empty()) line = "  ";
        for (char c : art) line += line_char(c);
        for (const Placed& t : kTitleTexts) {
            if (t.row != r) continue;
            const auto col = static_cast<std::size_t>(t.col);
            if (line.size() < col + t.text.size()) line.resize(col + t.text.size(), ' ');
            line.replace(col, t.text.size(), t.text);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        all += line;
        if (r + 1 < rows) all += '\n';
    }
    return all;
}

// Where the title starts for a banner of this height.
std::optional<int> start_row(int height) {
    switch (height) {
        case 22: return 0;
        case 43: return 6;
        case 50: return 8;
        default: return std::nullopt;
    }
}

// The banner's own window, kept so that writes into it leave the order of
// the windows on the screen as it is.
rt::WindowHandle& banner_handle() {
    static rt::WindowHandle h = rt::kScreenHandle;
    return h;
}

// The frame is six blanks in the banner's colours: the title and the hints
// are written over it, so the window is kept without one and every
// position here counts from its top-left corner.
void draw_banner(int height, int start) {
    if (rt::window_info().framed) rt::remove_frame();
    rt::set_cursor(start, 0);
    rt::write_text(banner_lines());
    rt::set_cursor(height - 1, 0);
    rt::write_text(kHelpHints);
}

bool in_banner(const std::function<void(int height)>& f) {
    auto size = tk::window_size(kBannerWindow);
    if (!size || !rt::window_alive(banner_handle())) return false;
    return rt::in_window(banner_handle(), [&] { f(size->height); });
}

std::string_view hint_of(const tk::Symbol& mode) {
    if (mode == kHintsReviseOrganize) return "F2:Sort  F3:Unsort  <cr>:Edit  Esc:Exit";
    if (mode == kHintsProductEntry) return "F10:Accept";
    if (mode == kHintsTax || mode == kHintsShipping) return "F10:Find Errors";
    return {};
}

}  // namespace

bool show_title_banner() {
    const int rows = rt::kScreenRows, cols = rt::kScreenCols;
    const int height = rows - kBannerRow;
    auto start = start_row(height);
    tk::define_window(kBannerWindow, cols, height, kBlankFrame, "", rt::kCentredTitle, tk::kBannerColours);
    if (!tk::open_window(kBannerWindow, 0, kBannerRow)) return false;
    banner_handle() = rt::current_window_handle();
    if (!start) return false;
    draw_banner(height, *start);
    return true;
}

bool redraw_title_banner() {
    auto previous = tk::current_window_name();
    auto size = tk::window_size(kBannerWindow);
    if (!previous || !size) return false;
    auto start = start_row(size->height);
    if (!tk::activate_window(kBannerWindow)) return false;
    rt::clear_window();
    if (!tk::refresh_window(kBannerWindow) || !tk::activate_window(kBannerWindow)) return false;
    if (start) draw_banner(size->height, *start);
    tk::activate_window(*previous);
    auto name = active_catalog_name();
    return show_active_file(name ? *name : std::string(8, ' ')) && start.has_value();
}

bool show_command_line(const tk::Symbol& mode) {
    return in_banner([&](int height) {
        rt::write_field(height - 1, kHintColumn, kHintWidth, "");
        rt::set_cursor(height - 1, kHintColumn);
        rt::write_text(hint_of(mode));
    });
}

bool show_active_file(std::string_view name) {
    return in_banner([&](int height) {
        rt::set_cursor(height - 2, kActiveFileColumn);
        rt::write_text(name);
    });
}

}  // namespace kit
