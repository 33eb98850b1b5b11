// Formatted output with any format and too few arguments: no crash and no
// undefined behaviour. Widths stay small so that a run is about the format.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view format(reinterpret_cast<const char*>(data), size);
    std::size_t digits = 0;
    for (char c : format) {
        digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
        if (digits > 4) return 0;
    }
    (void)rt::format_text(format);
    (void)rt::format_text(format, 1234.5, "text", -7);
    (void)rt::format_text(format, 'x', -0.001, std::string_view("\0\xFF", 2), 0);
    return 0;
}
