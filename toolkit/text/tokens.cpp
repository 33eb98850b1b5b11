/*
 * Walks texts token by token and writes amounts as dollar text with grouped digits. The searches
 * work on offsets within the given text; start is only added to the positions they return, so a
 * piece of a longer text can report places in the whole. money_text prints the number with two
 * decimals and hands it to format_money, which reads a minus sign and the integer digits as
 * separate tokens.
 */
#include "toolkit/text/tokens.h"

#include <charconv>
#include <cmath>

#include "runtime/strings.h"
#include "toolkit/text/menu_text.h"

namespace tk {
namespace {

// Compares whole tokens from the front, so 12 is not found inside 12.50.
std::optional<rt::TokenSpan> find_token_span(std::string_view text, std::string_view token) {
    for (auto t = rt::first_token(text); t; t = rt::first_token(text, t->end()))
        if (text.substr(t->offset, t->length) == token) return t;
    return std::nullopt;
}

// Puts "," before every group of three digits from the right.
std::string group_by_three(std::string_view digits) {
    std::string out;
    std::size_t lead = digits.size() % 3;
    // Without this, a length that divides by three would begin with a comma: 123456 would give
    // ,123,456.
    if (lead == 0 && !digits.empty()) lead = 3;
    out.append(digits.substr(0, lead));
    for (std::size_t i = lead; i < digits.size(); i += 3) out.append(",").append(digits.substr(i, 3));
    return out;
}

}  // namespace

std::optional<std::size_t> find_token(std::string_view text, std::size_t start, std::string_view token) {
    auto t = find_token_span(text, token);
    if (!t) return std::nullopt;
    return start + t->offset;
}

std::optional<TokenSplit> split_at_token(std::string_view text, std::size_t start, std::string_view token) {
    auto t = find_token_span(text, token);
    if (!t) return std::nullopt;
    // The token goes into neither part, and the position is just past it: $ in "Widget $12.50"
    // with start 20 gives 28.
    return TokenSplit{std::string(text.substr(0, t->offset)), std::string(text.substr(t->end())), start + t->end()};
}

std::optional<NextToken> next_token(std::string_view text, std::size_t start) {
    auto t = rt::first_token(text);
    if (!t) return std::nullopt;
    // The rest and its position can feed the next call.
    return NextToken{std::string(text.substr(t->offset, t->length)), start + t->offset,
                     std::string(text.substr(t->end())), start + t->end()};
}

std::optional<std::string> format_money(std::string_view number_text) {
    std::size_t point = number_text.find('.');
    if (point == std::string_view::npos) return std::nullopt;
    std::string_view integer_part = number_text.substr(0, point);
    // The decimals keep their point and are copied as they stand, without rounding.
    std::string_view decimals = number_text.substr(point);
    auto digits = rt::first_token(integer_part);
    if (!digits) return std::nullopt;
    bool negative = false;
    if (integer_part.substr(digits->offset, digits->length) == "-") {
        digits = rt::first_token(integer_part, digits->end());
        if (!digits) return std::nullopt;
        // Only an amount that shows some digit other than 0 keeps its sign.
        std::string_view shown = integer_part.substr(digits->offset, digits->length);
        if (shown.find_first_not_of('0') != std::string_view::npos ||
            decimals.substr(1).find_first_not_of('0') != std::string_view::npos)
            negative = true;
    }
    std::string grouped = group_by_three(integer_part.substr(digits->offset, digits->length));
    return wrap_concat("", "", {negative ? "-$" : "$", grouped, std::string(decimals)});
}

std::string money_text(double amount) {
    if (!std::isfinite(amount)) return std::string(kNoAmount);
    char digits[512];  // the largest real has 309 digits
    // to_chars ignores the locale, so the point that format_money looks for is there; it writes no
    // closing zero, so the length comes from end.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, amount, std::chars_format::fixed, 2);
    if (ec != std::errc()) return std::string(kNoAmount);
    auto m = format_money(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    return m ? *m : std::string(kNoAmount);
}

}  // namespace tk
