// A small program for the terminal tests of edit objects: a framed window
// with an edit object (text mode, status line, a message at the start),
// the key-help line on the last row, and Esc to end, writing the text to
// the file argv[1]. argv[2], when given, is a keyboard layout to load.
#include <cstdio>
#include <string>

#include "runtime/editor.h"
#include "runtime/error.h"
#include "runtime/key_help.h"
#include "runtime/keys.h"
#include "runtime/layout.h"
#include "runtime/system.h"
#include "runtime/windows.h"

int main(int argc, char** argv) {
    std::string out_path = argc > 1 ? argv[1] : "";
    std::string layout = argc > 2 ? argv[2] : "";
    return rt::run_program([&] {
        if (!layout.empty()) rt::load_keyboard_layout(layout);
        rt::set_key_help(true);
        rt::make_window(1, 0x07, 0x07, "Probe", 1, 0, 12, 32, true, rt::kCentredTitle, rt::kSingleFrame);
        rt::EditOptions o;
        o.header = "Probe";
        o.message = "Type away.";
        o.help_file = "PROBE.HLP";
        o.text_mode = true;
        o.status_line = true;
        rt::EditId id = rt::open_edit("", o);
        for (;;) {
            int code = rt::read_key();
            if (code == rt::key::Esc) {
                if (FILE* f = std::fopen(out_path.c_str(), "wb")) {
                    std::string text = rt::edit_text(id).value_or("");
                    std::fwrite(text.data(), 1, text.size(), f);
                    std::fclose(f);
                }
                rt::close_edit(id);
                rt::exit_program(0);
            }
            rt::send_edit_key(id, code);
        }
    });
}
