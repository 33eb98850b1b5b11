// The bytes of a stored record. Both programs read and write database
// records through this one codec.
#pragma once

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

}  // namespace rt
