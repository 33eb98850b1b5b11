/*
 * Lays out three framed windows below the menu bar and keeps their changing texts up to date.
 * open_title_windows has to run first, because the other writers address the windows by name and
 * fail without them. Dates and the subtotal go to fixed rows of the side panel. Help texts are
 * looked up by menu item or by screen, wrapped, and written over the cleared help line.
 */
#include "catalog_program/screens/title_panel.h"

#include <algorithm>
#include <array>
#include <utility>

#include "catalog_program/objects.h"
#include "runtime/format.h"
#include "runtime/strings.h"
#include "runtime/windows.h"
#include "toolkit/lists/record_list.h"
#include "toolkit/menus/pulldown.h"
#include "toolkit/text/tokens.h"
#include "toolkit/windows/named_windows.h"
#include "toolkit/menus/window_layer.h"

namespace cp {
namespace {

// The name is a pointer to the header's symbol; width and height count the frame.
struct PanelWindow {
    const tk::Symbol* name;
    int width, height, col, row;
};

// open_title_windows picks entries by position, so reordering them needs a change there too. The
// windows tile the screen without overlap: columns 0 to 58 and 59 to 79 side by side on rows 3 to
// 19, the help line on rows 20 to 23.
const std::array<PanelWindow, 3>& panel_windows() {
    // In the order they are defined.
    static const std::array<PanelWindow, 3> w{{
        {&kSidePanel, 21, 17, 59, 3},
        {&kInstructionWindow, 80, 4, 0, 20},
        {&kTitleWindow, 59, 17, 0, 3},
    }};
    return w;
}

// The side panel's width of 21 less its two frame columns; it must follow a change of that width.
constexpr int kPanelInner = 19;

struct PanelText {
    int row;
    const char* text;
};

// Rows 2, 5 and 8 are left free for the dates and the subtotal written later.
constexpr std::array<PanelText, 7> kPanelTexts{{
    {1, "Today's Date"},
    {4, "Catalog Date"},
    {7, "Subtotal"},
    {10, "Catalog built with"},
    {11, "ZUVO"},
    {12, "Copyright Tovanel"},
    {13, "All rights reserved"},
}};

// Centres a date: its text is 12 characters, and (19 - 12) / 2 gives 3.
constexpr int kDateCol = 3;

// The keys must equal the menu item texts exactly, or the item shows no help. The help window has
// two rows inside its frame, so a text may wrap to two lines at most.
const std::array<std::pair<const char*, const char*>, 14>& menu_instructions() {
    static const std::array<std::pair<const char*, const char*>, 14> t{{
        {"Colors", "Select colors of the windows and menus."},
        {"News", "View company newsletter."},
        {"Select", "Select category and items."},
        {"Invoice", "Input customer data, view, or print invoice."},
        {"Quit", "Press enter to save your entries and exit the program."},
        {"Prepare", "Input customer data and select shipping and payment methods."},
        {"View", "View the invoice to check for errors."},
        {"Output", "Select whether to print invoice or send it to a file."},
        {"Customer data", "Name, address, phone and fax numbers of customer."},
        {"Shipping", "Select how to ship merchandise.  Press <cr> to accept selection."},
        {"Payment", "When you have selected payment method then press <cr> to enter card number."},
        {"Printer", "Print your invoice on the line printer."},
        {"File", "Print your invoice to file \"INVOICE.TXT\""},
        {"Modem",
         "This feature will be available on future versions of the ZUVO catalog.  Requires order logger and "
         "modem."},
    }};
    return t;
}

bool show_wrapped(const std::string& text) {
    // Without clearing, the end of a longer previous instruction would stay behind a shorter one.
    if (!tk::clear_window(kInstructionWindow)) return false;
    return tk::write_in_window(kInstructionWindow, 0, 0, wrap_instruction(text));
}

bool show_date(int row, const rt::Date& date) {
    auto text = date_text(date);
    return text && tk::write_in_window(kSidePanel, kDateCol, row, *text);
}

}  // namespace

bool open_title_windows() {
    for (const auto& w : panel_windows())
        tk::define_window(*w.name, w.width, w.height, rt::kSingleFrame, "", rt::kCentredTitle, tk::kWindowColours);
    const auto& title = panel_windows()[2];
    const auto& side = panel_windows()[0];
    const auto& help = panel_windows()[1];
    if (!tk::open_window(*title.name, title.col, title.row)) return false;
    if (!tk::open_window(*side.name, side.col, side.row)) return false;
    for (const auto& t : kPanelTexts) {
        // "Subtotal" has 8 characters and starts at column 5; "All rights reserved" has 19 and
        // starts at 0. A longer text would give a negative column.
        int length = static_cast<int>(std::char_traits<char>::length(t.text));
        if (!tk::write_in_window(kSidePanel, (kPanelInner - length) / 2, t.row, t.text)) return false;
    }
    // Opened last so that it ends up as the current window.
    return tk::open_window(*help.name, help.col, help.row);
}

bool show_title(std::string_view text) { return tk::write_in_window(kTitleWindow, 0, 0, text); }

bool show_today(const rt::Date& date) { return show_date(kTodayRow, date); }

bool show_catalog_date(const rt::Date& date) { return show_date(kCatalogDateRow, date); }

bool show_subtotal(double amount) {
    auto size = tk::window_size(kSidePanel);
    if (!size) return false;
    const auto inner = static_cast<std::size_t>(std::max(0, size->width - 2));
    // Blanks the row first, since a shorter amount would leave digits of the previous one at its
    // sides.
    if (!tk::write_in_window(kSidePanel, 0, kSubtotalRow, std::string(inner, ' '))) return false;
    // An amount too long for the panel is fitted as the item rows fit theirs,
    // never cut into another number; one that is no amount fills the row.
    std::string money = tk::money_text(amount);
    if (money.size() > inner) money = tk::fitted_number(money, inner).value_or(std::string(inner, '*'));
    // The 2 stands for the frame: in a panel 21 wide, 8 characters start at (21 - 8 - 2) / 2 = 5,
    // and a full 19 start at 0.
    int col = std::max(0, (size->width - static_cast<int>(money.size()) - 2) / 2);
    return tk::write_in_window(kSidePanel, col, kSubtotalRow, money);
}

bool refresh_title_panel() {
    bool ok = tk::refresh_window(kTitleWindow);
    // The refresh stands before "&& ok" so that it runs even when an earlier window failed.
    ok = tk::refresh_window(kSidePanel) && ok;
    return tk::refresh_window(kInstructionWindow) && ok;
}

std::optional<std::string> instruction_text(const tk::Symbol& context) {
    for (const auto& [item, text] : menu_instructions())
        if (context == item) return std::string(text);
    return std::nullopt;
}

std::string instruction_text(ScreenContext context) {
    switch (context) {
    case ScreenContext::product:
        return "Use numeric keys to enter quantities; cursor keys for selections\n"
               "F1-More Info  F2-Clear Category  F3-Clear";
    case ScreenContext::customer:
        return "Press <cr> to cycle through fields.\nPress ESC when you are finished.";
    case ScreenContext::detail:
        break;
    }
    return "Press ESC to return to previous screen.";
}

bool show_instruction(const tk::Symbol& context) {
    auto text = instruction_text(context);
    // An item without a text, such as "Screen" in the colour menus, counts as success and keeps
    // the old help.
    if (!text) return true;
    return show_wrapped(*text);
}

bool show_instruction(ScreenContext context) { return show_wrapped(instruction_text(context)); }

// Call it after the closing screen has left the object stack, as it reads what is on top now.
// Objects other than the item screen and the menu leave the help line alone.
bool show_instruction_beneath() {
    auto top = top_object();
    if (top == ObjectKind::product) return show_instruction(ScreenContext::product);
    if (top != ObjectKind::pulldn) return true;
    auto item = tk::highlighted_menu_item();
    return !item || show_instruction(*item);
}

std::string wrap_instruction(std::string_view text) {
    constexpr std::size_t kWidth = 78;  // the help line's inside
    return rt::word_wrap(text, kWidth);
}

std::optional<std::string> month_name(int month) {
    // Each name fills four characters, "May" by a trailing space, which keeps the dates equally
    // long.
    static const std::array<const char*, 12> names{"Jan.", "Feb.", "Mar.", "Apr.", "May ", "June",
                                                   "July", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
    if (month < 1 || month > 12) return std::nullopt;
    return std::string(names[static_cast<std::size_t>(month - 1)]);
}

std::optional<std::string> date_text(int year, int month, int day) {
    auto name = month_name(month);
    if (!name) return std::nullopt;
    // 5 March 1995 becomes " 5 Mar. 1995". Only the month is checked; day and year are printed as
    // given.
    return rt::format_text("%2d %4s %4d", day, *name, year);
}

std::optional<std::string> date_text(const rt::Date& date) { return date_text(date.year, date.month, date.day); }

}  // namespace cp
