/*
 * Shows a sample window for one part of the look, lets the runtime change its attribute
 * interactively, and returns the attribute the window ends up with. The kind of sample decides
 * what is drawn and whether the frame or the inside is changed. For "Menu bar" and "Highlight" a
 * second, smaller window on top carries the attribute being changed.
 */
#include "toolkit/dialogs/colour_chooser.h"

#include <string_view>

#include "runtime/windows.h"
#include "toolkit/windows/named_windows.h"

namespace tk {
namespace {

enum class Sample { screen, frame, menu_bar, highlight };

// Checks the number of colours along with the name, so choose_color() can read colours[2] in the
// two cases that have three.
std::optional<Sample> sample_for(const Symbol& part, std::size_t colours) {
    if (part == "Screen" && colours == 2) return Sample::screen;
    if (part == "Frame" && colours == 2) return Sample::frame;
    if (part == "Menu bar" && colours == 3) return Sample::menu_bar;
    if (part == "Highlight" && colours == 3) return Sample::highlight;
    return std::nullopt;
}

constexpr std::string_view kAcceptAbort = "<cr>-accept ; <esc>-abort";

}  // namespace

std::optional<int> choose_color(const Symbol& part, const std::vector<int>& colours) {
    auto sample = sample_for(part, colours.size());
    if (!sample) return std::nullopt;
    const int first = colours[0], second = colours[1];
    // The frame sample needs its title to show the frame colour, so the key hint moves inside that
    // window; the others have the hint as title.
    std::string_view title = *sample == Sample::frame ? std::string_view("Frame Color") : kAcceptAbort;
    rt::make_window(kChooserWindow, first, second, title, 10, 40, 7, 30, true, rt::kCentredTitle, rt::kSingleFrame);
    bool second_window = false;
    switch (*sample) {
        case Sample::screen:
            rt::set_cursor(2, 7);
            rt::write_text("Screen color");
            break;
        case Sample::frame:
            rt::set_cursor(2, 0);
            rt::write_text(kAcceptAbort);
            break;
        case Sample::menu_bar:
            // The blank frame takes the attribute of the surrounding window's inside, so no border
            // line shows around the bar.
            rt::make_window(kChooserSampleWindow, colours[2], first, "", 12, 42, 3, 26, true, rt::kCentredTitle,
                            "      ");
            second_window = true;
            rt::write_text("      Menu bar");
            break;
        case Sample::highlight:
            // The inside of the outer window starts at row 11, column 41, so this text lands at
            // row 13, column 49. The 3 by 3 window below has its single inner cell at row 13,
            // column 47, where the H goes; together they read "Highlight color" with a boxed first
            // letter.
            rt::write_field(2, 8, 14, "ighlight color");
            rt::make_window(kChooserSampleWindow, colours[2], first, "", 12, 46, 3, 3, true, rt::kCentredTitle,
                            rt::kSingleFrame);
            second_window = true;
            rt::write_field(0, 0, 1, "H");
            break;
    }
    const bool frame = *sample == Sample::frame;
    // Works on the window made last, which is the small one when there are two.
    rt::change_attribute_interactively(frame ? 1 : 0);
    // Must be read before the windows are removed, as the result lives in the window's attributes.
    rt::WindowInfo info = rt::window_info();
    int chosen = frame ? info.frame_attr : info.screen_attr;
    if (second_window) rt::remove_window(kChooserSampleWindow, true);
    rt::remove_window(kChooserWindow, true);
    // An empty result comes only from wrong arguments; leaving with Esc still gives the attribute
    // read above.
    return chosen;
}

}  // namespace tk
