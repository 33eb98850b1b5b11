// The bytes of a stored record. Both programs read and write database
// records through this one codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/terms.h"

namespace rt {

// Error of a record that does not decode.
constexpr int kErrBadRecord = 1303;

// The stored form of a record: texts as their CP437 bytes, integers as
// 64-bit two's complement and reals as their 8 IEEE bytes, so that every
// value comes back bit for bit.
std::string encode_term(const Term& term);

// The record back from its stored form; raises 1303 when the bytes are not a
// whole, well-formed record.
Term decode_term(std::string_view bytes);

// A field of a stored `r` record read where its bytes are: the name and a
// text value point into them.
struct FieldView {
    enum class Kind : std::uint8_t { text = 1, integer = 2, real = 3 };
    Kind kind = Kind::text;
    std::string_view name;
    std::string_view text;
    long integer = 0;
    double real = 0.0;
    bool is(Kind k, std::string_view n) const { return kind == k && name == n; }
};

// The number of fields of a stored `r` record, its first fields read in
// place into `out` (as many as it holds); nothing for a record of another
// kind. Raises 1303 as decode_term does when the bytes are not a whole,
// well-formed record.
std::optional<std::size_t> view_fields(std::string_view bytes, std::span<FieldView> out);

}  // namespace rt
