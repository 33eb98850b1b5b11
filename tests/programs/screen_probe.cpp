// A small program for the terminal tests: framed CP437 windows in colour,
// and the code of every key read, shown and logged to the file argv[1].
// 'q' ends it with exit code 0, 'x' raises the untrapped error 1234.
#include <cstdio>
#include <string>

#include "runtime/error.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/windows.h"

int main(int argc, char** argv) {
    std::string log_path = argc > 1 ? argv[1] : "";
    return rt::run_program([&] {
        rt::show_cursor(false);
        rt::make_window(1, 0x1F, 0x1E, " Key test ", 2, 10, 10, 50, true, rt::kCentredTitle, rt::kSingleFrame);
        rt::write_text("Press keys; q ends.\n\x82l\x8A\x9B \xE1 \xFB");
        rt::make_window(2, 0x4F, 0x4E, "Last", 14, 20, 3, 30, true, 1, "\xC9\xBB\xC8\xBC\xCD\xBA");
        rt::write_text("Code: none");
        rt::set_field_attribute(0, 0, 5, 0xCF);
        for (;;) {
            int code = rt::read_key();
            if (!log_path.empty()) {
                if (FILE* f = std::fopen(log_path.c_str(), "a")) {
                    std::fprintf(f, "0x%03X\n", static_cast<unsigned>(code));
                    std::fclose(f);
                }
            }
            char buf[32];
            std::snprintf(buf, sizeof buf, "Code: 0x%03X", static_cast<unsigned>(code));
            rt::clear_window();
            rt::write_text(buf);
            rt::set_field_attribute(0, 0, 5, 0xCF);
            if (code == 'q') rt::exit_program(0);
            if (code == 'x') rt::raise(1234);
        }
    });
}
