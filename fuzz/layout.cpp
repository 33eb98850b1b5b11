// The keyboard layout parser on any text: no crash, no hang, and the
// bindings it gives are sequences of one or two keys with codes in range,
// each key named so that its name reads back as the same key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto bindings = rt::parse_keyboard_layout(text);
    if (!bindings) return 0;
    auto all = bindings->all();
    if (all.empty()) std::abort();
    for (const auto& [keys, code] : all) {
        if (keys.empty() || keys.size() > 2 || code < 1 || code > 0xFFFF) std::abort();
        for (rt::KeyToken k : keys)
            if (rt::key_token_from_name(rt::key_token_name(k)) != k) std::abort();
    }
    return 0;
}
