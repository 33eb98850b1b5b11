// The record decoder on any bytes: no crash, no hang, a record that does
// not decode raises 1303 and nothing else, and a record that does encodes
// to bytes that decode to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/error.h"
#include "runtime/record_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rt::Term term;
    if (auto error = rt::trap([&] { term = rt::decode_term(bytes); })) {
        if (*error != rt::kErrBadRecord) std::abort();
        return 0;
    }
    // Reals compare by their bytes, so that a NaN comes back as itself.
    std::string encoded = rt::encode_term(term);
    if (encoded.size() > size) std::abort();
    std::string again;
    if (rt::trap([&] { again = rt::encode_term(rt::decode_term(encoded)); }) || again != encoded) std::abort();
    return 0;
}
