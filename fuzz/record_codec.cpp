// The record decoder on any bytes: no crash, no hang, a record that does
// not decode raises 1303 and nothing else, and a record that does encodes
// to bytes that decode to the same record; read in place, it tells the same.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/error.h"
#include "runtime/record_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rt::Term term;
    std::array<rt::FieldView, 3> views;
    bool fields = false;
    std::size_t count = 0;
    const auto viewed = rt::trap([&] {
        const auto n = rt::view_fields(bytes, views);
        fields = n.has_value();
        count = n.value_or(0);
    });
    if (auto error = rt::trap([&] { term = rt::decode_term(bytes); })) {
        if (*error != rt::kErrBadRecord || viewed != error) std::abort();
        return 0;
    }
    // Read in place, the record has the fields it decodes to.
    const auto* record = std::get_if<rt::TaggedRecord>(&term);
    if (viewed || fields != (record != nullptr)) std::abort();
    if (record) {
        if (count != record->fields.size()) std::abort();
        for (std::size_t i = 0; i < std::min(views.size(), count); ++i) {
            const auto& v = views[i];
            const bool same = std::visit(
                [&](const auto& f) {
                    using F = std::decay_t<decltype(f)>;
                    if (v.name != f.name) return false;
                    if constexpr (std::is_same_v<F, rt::FieldText>) return v.text == f.value;
                    if constexpr (std::is_same_v<F, rt::FieldInt>) return v.integer == f.value;
                    if constexpr (std::is_same_v<F, rt::FieldReal>)
                        return std::memcmp(&v.real, &f.value, sizeof(double)) == 0;
                },
                record->fields[i]);
            if (!same) std::abort();
        }
    }
    // Reals compare by their bytes, so that a NaN comes back as itself.
    std::string encoded = rt::encode_term(term);
    if (encoded.size() > size) std::abort();
    std::string again;
    if (rt::trap([&] { again = rt::encode_term(rt::decode_term(encoded)); }) || again != encoded) std::abort();
    return 0;
}
