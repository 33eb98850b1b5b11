/*
 * Turns a stored record into editable text, choosing for each price a spelling that keeps its
 * exact value. revise_text walks the fields and hands price_text the text that follows the price,
 * since that text can change how the number is read.
 */
#include "kit/screens/revise_text.h"

#include <charconv>
#include <system_error>
#include <variant>

#include "runtime/format.h"
#include "runtime/strings.h"

namespace kit {
namespace {

bool reads_back(const std::string& text, double value) {
    auto back = rt::text_to_real(text);
    return back && *back == value;
}

std::string shortest(double value, std::chars_format format) {
    // Room enough for fixed notation, where the largest double has 309 digits before the point and
    // the smallest needs over 320 after it.
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, format);
    if (ec != std::errc()) return rt::format_text("%.17g", value);
    return std::string(buf, end);
}

// "e" or "E" and then a digit or "-" and a digit: what a number token
// takes on as its exponent.
bool starts_exponent(std::string_view s) {
    // Reads 0 past the end, so a text of one or two characters needs no length test.
    auto at = [&](std::size_t i) -> unsigned char { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
    if (at(0) != 'e' && at(0) != 'E') return false;
    return rt::is_digit(at(1)) || (at(1) == '-' && rt::is_digit(at(2)));
}

}  // namespace

std::string price_text(double price, std::string_view following) {
    // A price of 5 before "e3" would read as 5e3. Written as "5e00" it already has its exponent.
    if (starts_exponent(following)) {
        std::string s = shortest(price, std::chars_format::scientific);
        // The plus goes because starts_exponent knows only a digit or "-" after the "e": "5e+00"
        // becomes "5e00".
        if (auto plus = s.find("e+"); plus != std::string::npos) s.erase(plus + 1, 1);
        return s;
    }
    std::string two = rt::format_text("%.2f", price);
    // 12.5 gives "12.50", which reads back equal; 0.125 loses its third decimal and falls through
    // to "0.125".
    if (reads_back(two, price)) return two;
    return shortest(price, std::chars_format::fixed);
}

std::string revise_text(const rt::TaggedRecord& record) {
    std::string text = ">";
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const rt::Field& f = record.fields[i];
        if (const auto* t = std::get_if<rt::FieldText>(&f)) {
            text += t->value;
        } else if (const auto* r = std::get_if<rt::FieldReal>(&f)) {
            std::string_view next;
            // Stays empty when the price is last or no text field follows, and the price is then
            // written without an exponent.
            if (i + 1 < record.fields.size())
                if (const auto* n = std::get_if<rt::FieldText>(&record.fields[i + 1])) next = n->value;
            text += "\t$" + price_text(r->value, next);
        }
    }
    return text;
}

}  // namespace kit
