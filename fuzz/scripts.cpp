// The Tax and Shipping script compiler on any text (the first byte picks the
// script): no crash, no hang, and a failed compile always leaves an error
// at a position inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalog_store/scripts/script_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool tax = (data[0] & 1) != 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto statements = tax ? cs::compile_tax_script(text) : cs::compile_shipping_script(text);
    auto error = cs::script_error_result();
    if (statements) {
        if (error || statements->empty()) std::abort();
        for (const auto& s : *statements)
            for (const auto& d : s.descriptions)
                if (d.states.size() % 2 != 0) std::abort();
    } else {
        if (!error) std::abort();
        do {
            if (error->code < 3005 || error->code > 3019 || error->position > text.size()) std::abort();
        } while ((error = cs::script_error_result()));
    }
    return 0;
}
