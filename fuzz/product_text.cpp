// The product text checker on any text: no crash, no hang, and a rejected
// text always leaves exactly one error at a position inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalog_store/products/product_checker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    cs::set_maximum_line_item_length(40);
    while (cs::next_product_error()) {
    }
    auto items = cs::check_product_text(text);
    auto error = cs::next_product_error();
    if (items) {
        if (error) std::abort();
        for (const auto& r : *items) {
            if (r.fields.size() != 3) std::abort();
            const auto* line = std::get_if<rt::FieldText>(&r.fields[0]);
            if (!line || line->name != "line" || line->value.empty() || line->value.size() >= 40) std::abort();
        }
    } else {
        if (!error || error->code < 3001 || error->code > 3004 || error->position > size) std::abort();
        if (cs::next_product_error()) std::abort();
    }
    return 0;
}
