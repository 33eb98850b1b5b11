// Inside the runtime: small helpers on host paths and descriptors that the
// file layers share (defined in files.cpp).
#pragma once

#include <string>
#include <string_view>

namespace rt::detail {

// The part of a host path after its last "/".
std::string last_part(const std::string& host);
// dir "/" name, without a second "/" after a dir that ends in one; an empty
// dir gives the name.
std::string join(const std::string& dir, const std::string& name);
char ascii_upper(char c);
// Whether the name exists, a symbolic link as itself.
bool lexists(const std::string& host);
// Writes all the bytes; false with errno set when a write fails.
bool write_all(int fd, std::string_view bytes);

}  // namespace rt::detail
