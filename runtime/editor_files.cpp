#include "runtime/editor_files.h"

#include <unistd.h>

#include <cctype>
#include <fstream>
#include <system_error>

namespace rt {
namespace {

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<std::filesystem::path> find_in(const std::filesystem::path& dir, std::string_view name) {
    std::error_code ec;
    auto exact = dir / std::string(name);
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (iequal(it->path().filename().string(), name) && it->is_regular_file(ec)) return it->path();
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path program_directory() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::filesystem::current_path();
    return std::filesystem::path(std::string(buf, static_cast<std::size_t>(n))).parent_path();
}

std::optional<std::filesystem::path> find_editor_file(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return std::nullopt;
    std::error_code ec;
    auto here = std::filesystem::current_path(ec);
    if (!ec)
        if (auto p = find_in(here, name)) return p;
    return find_in(program_directory(), name);
}

std::optional<std::string> read_editor_file(const std::filesystem::path& path, std::size_t max_bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    char c;
    while (in.get(c)) {
        if (c == 0x1A) break;
        if (bytes.size() == max_bytes) return std::nullopt;
        bytes += c;
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace rt
