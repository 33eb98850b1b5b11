// Formatted output: a text made from a format with %-directives, as printf
// makes it, without any limit on the length of the result.
//
//   rt::format_text("%15.2f", 1234.5)        "        1234.50"
//   rt::format_text("\t%-48s %15s", a, b)
//
// Directives: %[flags][width][.precision][length]conversion with the flags
// "-+ #0", "*" for a width or precision taken from the arguments, and the
// conversions d i u o x X c s f F e E g G a A %. A directive without a
// conversion letter ("%4.2") uses the argument's own: d for an integer, f
// for a real, s for a text. A width pads and never cuts; a precision cuts a
// text as in printf. An argument of another kind than the conversion asks
// for is converted (a real to an integer by truncation, a number to its text,
// a text to a number by text_to_integer or text_to_real, else 0). A
// directive without an argument left is written as it stands in the format.
#pragma once

#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

class FormatArg {
public:
    template <std::integral T>
    FormatArg(T v) : value_(static_cast<long long>(v)) {}
    template <std::floating_point T>
    FormatArg(T v) : value_(static_cast<double>(v)) {}
    FormatArg(std::string_view v) : value_(v) {}
    FormatArg(const std::string& v) : value_(std::string_view(v)) {}
    FormatArg(const char* v) : value_(std::string_view(v)) {}

    const std::variant<long long, double, std::string_view>& value() const { return value_; }

private:
    std::variant<long long, double, std::string_view> value_;
};

std::string format_args(std::string_view format, std::span<const FormatArg> args);

template <class... A>
std::string format_text(std::string_view format, const A&... args) {
    const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
    return format_args(format, list);
}

}  // namespace rt
