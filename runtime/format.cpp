/*
 * Walks a format from left to right, copying plain text and parsing each %-directive into a
 * Directive, by which the next argument is then written. format_args keeps the position and the
 * argument counter; append_directive settles the conversion and brings the argument to that kind.
 * Texts and single characters are cut and padded here, while numbers go through snprintf, so that
 * their digits and rounding are the C library's. Arguments are used strictly in order, those for
 * "*" before the value they belong to.
 */
#include "runtime/format.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "runtime/strings.h"

namespace rt {

namespace {

// Widths and precisions beyond this are taken as this.
constexpr long kMaxField = 1L << 24;

// An empty width or precision means that none was given, which is not the same as 0: "%.0s" writes
// nothing of a text, "%s" all of it.
struct Directive {
    std::string flags;
    std::optional<long> width;
    std::optional<long> precision;
    char conversion = 0;  // 0: none given, use the argument's own
};

bool is_flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool is_length(char c) { return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't'; }
bool is_conversion(char c) {
    return std::string_view("diuoxXcsfFeEgGaA%").find(c) != std::string_view::npos;
}
bool is_integer_conversion(char c) { return std::string_view("diuoxX").find(c) != std::string_view::npos; }

// Leaves i behind the last digit and gives 0 when there is none, so "%.f" has precision 0. Once n
// reaches kMaxField further digits are skipped but not added, so n cannot overflow and the rest of
// a long number is not taken for text.
long read_number(std::string_view f, std::size_t& i) {
    long n = 0;
    while (i < f.size() && is_digit(static_cast<unsigned char>(f[i]))) {
        if (n < kMaxField) n = n * 10 + (f[i] - '0');
        ++i;
    }
    return n < kMaxField ? n : kMaxField;
}

long long as_integer(const FormatArg& a) {
    const auto& v = a.value();
    if (auto* i = std::get_if<long long>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) {
        if (std::isnan(*d)) return 0;
        constexpr double lim = 9.2e18;
        if (*d >= lim) return std::numeric_limits<long long>::max();
        if (*d <= -lim) return std::numeric_limits<long long>::min();
        return static_cast<long long>(*d);
    }
    return text_to_integer(std::get<std::string_view>(v)).value_or(0);
}

double as_real(const FormatArg& a) {
    const auto& v = a.value();
    if (auto* i = std::get_if<long long>(&v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    return text_to_real(std::get<std::string_view>(v)).value_or(0.0);
}

// A first snprintf measures, a second prints into out itself. The extra byte takes the NUL that
// snprintf writes and is cut off again. An empty result ("%.0d" with 0) or an error leaves out as
// it was. The type of value must be the one the directive names, as snprintf cannot check it.
template <class T>
void append_printf(std::string& out, const std::string& directive, int width, int precision, T value) {
    int n = std::snprintf(nullptr, 0, directive.c_str(), width, precision, value);
    if (n <= 0) return;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<std::size_t>(n) + 1, directive.c_str(), width, precision, value);
    out.resize(at + static_cast<std::size_t>(n));
}

// The "0" flag has no effect here: texts and characters are padded with spaces.
void append_padded(std::string& out, std::string_view text, const Directive& d) {
    std::size_t width = d.width ? static_cast<std::size_t>(*d.width) : 0;
    std::size_t pad = width > text.size() ? width - text.size() : 0;
    bool left = d.flags.find('-') != std::string::npos;
    if (!left) out.append(pad, ' ');
    out.append(text);
    if (left) out.append(pad, ' ');
}

void append_directive(std::string& out, const Directive& d, const FormatArg& arg) {
    char conv = d.conversion;
    if (conv == 0) {
        const auto& v = arg.value();
        conv = std::holds_alternative<long long>(v) ? 'd' : std::holds_alternative<double>(v) ? 'f' : 's';
    }
    // A real becomes text by "%g", which comes back to this method as 'g' and so not to this
    // branch: 1234567.0 gives "1.23457e+06".
    if (conv == 's') {
        // Keeps the text made from a number alive, as text is only a view of it.
        std::string owned;
        std::string_view text;
        const auto& v = arg.value();
        if (auto* s = std::get_if<std::string_view>(&v))
            text = *s;
        else if (auto* i = std::get_if<long long>(&v))
            text = owned = integer_to_text(*i);
        else
            text = owned = format_text("%g", std::get<double>(v));
        if (d.precision && static_cast<std::size_t>(*d.precision) < text.size())
            text = text.substr(0, static_cast<std::size_t>(*d.precision));
        append_padded(out, text, d);
        return;
    }
    if (conv == 'c') {
        const auto& v = arg.value();
        char c = 0;
        std::size_t n = 1;
        if (auto* s = std::get_if<std::string_view>(&v)) {
            // An empty text gives no character but still its padding; with n left at 1 a NUL would
            // be written.
            n = s->empty() ? 0 : 1;
            if (n) c = s->front();
        } else {
            c = static_cast<char>(static_cast<unsigned char>(as_integer(arg) & 0xFF));
        }
        append_padded(out, std::string_view(&c, n), d);
        return;
    }
    // Numbers go through printf itself, width and precision as arguments.
    std::string directive(1, '%');
    // Both stars are there in every case, so one call fits all: "%-8d" becomes "%-*.*lld" with the
    // arguments 8 and -1.
    directive.append(d.flags).append("*.*");
    int width = d.width ? static_cast<int>(*d.width) : 0;
    int precision = d.precision ? static_cast<int>(*d.precision) : -1;  // negative: as if none
    if (is_integer_conversion(conv)) {
        if (conv == 'd' || conv == 'i' || conv == 'u') std::erase(directive, '#');  // "#" means nothing there
        // The value is passed as long long whatever length letter the format had, so "%hd" does
        // not cut 70000.
        directive += "ll";
        directive += conv;
        long long value = as_integer(arg);
        if (conv == 'd' || conv == 'i')
            append_printf(out, directive, width, precision, value);
        else
            append_printf(out, directive, width, precision, static_cast<unsigned long long>(value));
    } else {
        directive += conv;
        append_printf(out, directive, width, precision, as_real(arg));
    }
}

}  // namespace

std::string format_args(std::string_view f, std::span<const FormatArg> args) {
    std::string out;
    std::size_t next_arg = 0;
    std::size_t i = 0;
    while (i < f.size()) {
        std::size_t pct = f.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(f.substr(i));
            break;
        }
        out.append(f.substr(i, pct - i));
        std::size_t start = pct;
        i = pct + 1;
        Directive d;
        bool missing = false;
        // Called with i on the star and steps over it. A negative width means left-justified, as
        // in printf: -6 sets the flag "-" and width 6.
        auto take_star = [&](std::optional<long>& field, bool is_width) {
            ++i;
            if (next_arg >= args.size()) {
                missing = true;
                return;
            }
            long long v = as_integer(args[next_arg++]);
            if (v < 0) {
                if (!is_width) return;  // a negative precision counts as none
                d.flags += '-';
                v = -v;
            }
            field = static_cast<long>(v < kMaxField ? v : kMaxField);
        };
        while (i < f.size() && is_flag(f[i])) d.flags += f[i++];
        if (i < f.size() && f[i] == '*')
            take_star(d.width, true);
        else if (i < f.size() && is_digit(static_cast<unsigned char>(f[i])))
            d.width = read_number(f, i);
        if (i < f.size() && f[i] == '.') {
            ++i;
            if (i < f.size() && f[i] == '*')
                take_star(d.precision, false);
            else
                d.precision = read_number(f, i);
        }
        while (i < f.size() && is_length(f[i])) ++i;
        // Only a "%" directly behind the first one is the escape, and it uses up no argument.
        if (i == start + 1 && i < f.size() && f[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // A character that is no conversion stays in the format and follows as plain text: "%y"
        // with 7 gives "7y".
        if (i < f.size() && is_conversion(f[i]) && f[i] != '%') d.conversion = f[i++];
        // Arguments taken by stars stay used: "%*d" with the single argument 5 spends it on the
        // width and comes out as "%*d".
        if (missing || next_arg >= args.size()) {
            out.append(f.substr(start, i - start));
            continue;
        }
        append_directive(out, d, args[next_arg++]);
    }
    return out;
}

}  // namespace rt
