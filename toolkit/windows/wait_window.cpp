/*
 * Shows one shared message window at a position chosen by key, built on the named windows. At
 * least one position and the colour set must be registered before opening. Opening replaces a wait
 * window that is already up, writes the text and flushes the screen.
 */
#include "toolkit/windows/wait_window.h"

#include <optional>
#include <string>
#include <vector>

#include "runtime/system.h"
#include "runtime/windows.h"
#include "toolkit/entries.h"
#include "toolkit/program_hooks.h"
#include "toolkit/windows/named_windows.h"

namespace tk {
namespace {

struct WaitPosition {
    Symbol name;  // the key
    int col = 0, row = 0;
};

std::vector<WaitPosition>& positions() {
    static std::vector<WaitPosition> p;
    return p;
}

// The 11 characters of the text plus a frame column on each side give 13; one text row plus two
// frame rows give 3.
constexpr int kWidth = 13;
constexpr int kHeight = 3;
const std::string kText = "Please wait";

}  // namespace

bool define_wait_position(const Symbol& key, int col, int row) {
    bool first = positions().empty();
    positions().push_back({key, col, row});
    if (first) define_window(kWaitWindow, kWidth, kHeight, rt::kSingleFrame, "", rt::kCentredTitle, kWindowColours);
    return true;
}

bool wait_window_open() { return window_position(kWaitWindow).has_value(); }

bool open_wait_window(const Symbol& key) {
    std::optional<Symbol> previous;
    if (program_policy().wait_window_keeps_current) {
        // Read before anything is opened, because opening makes the wait window current.
        previous = current_window_name();
        if (!previous) return false;
    }
    const WaitPosition* at = first_entry(positions(), key);
    if (!at) return false;
    auto colours = get_window_colors(kWindowColours);
    if (!colours) return false;
    // Reached only after the key and colours are found, so those failures leave an open wait
    // window in place.
    if (wait_window_open()) close_window(kWaitWindow);
    if (!open_window(kWaitWindow, at->col, at->row)) return false;
    auto length = static_cast<int>(kText.size());
    rt::write_field(0, 0, length, kText);
    // Flips the top bit, which makes the text blink: 0x1F becomes 0x9F. The mask keeps the sum
    // within one byte.
    rt::set_field_attribute(0, 0, length, (colours->screen + 0x80) & 0xFF);
    bool ok = previous ? activate_window(*previous) : true;
    rt::flush_screen();  // the step it stands for reads no key before it ends
    return ok;
}

bool close_wait_window() {
    bool closed = close_window(kWaitWindow);
    return closed || !program_policy().closing_closed_wait_window_fails;
}

// An empty list also makes the next define_wait_position define the window again, which is needed
// after reset_named_windows.
void reset_wait_window() { positions().clear(); }

}  // namespace tk
