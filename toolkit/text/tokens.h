// Token scanning with positions, and the money text.
//
// Tokens are the run time's (rt::first_token): numbers, names or single
// characters, separated by space, tab and 0x0A-0x0D. Every operation takes
// start, the position at which the given text stands in the text it comes
// from, and gives positions from that same origin (start + byte offset).
// Tokens compare byte for byte and only as whole tokens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tk {

// start + the offset of the first token of text that equals token.
std::optional<std::size_t> find_token(std::string_view text, std::size_t start, std::string_view token);

struct TokenSplit {
    std::string before;  // everything in front of the token, blanks included
    std::string after;   // everything behind it, not trimmed
    std::size_t after_pos = 0;
    bool operator==(const TokenSplit&) const = default;
};
// Cuts the text at its first token equal to token, which belongs to neither
// part. Fails when no token equals it.
std::optional<TokenSplit> split_at_token(std::string_view text, std::size_t start, std::string_view token);

struct NextToken {
    std::string token;
    std::size_t token_pos = 0;
    std::string rest;  // everything behind the token, not trimmed
    std::size_t rest_pos = 0;
    bool operator==(const NextToken&) const = default;
};
// Takes the first token off the text. Fails when it holds none.
std::optional<NextToken> next_token(std::string_view text, std::size_t start);

// The money text of an amount formatted with "%15.2f" or "%10.2f":
// "        1234.50" gives "$1,234.50". A negative amount gives "-$1,234.50";
// one that shows as zero ("-0.00") gives "$0.00". Fails when the text holds
// no "." or no digits in front of it.
std::optional<std::string> format_money(std::string_view number_text);

// What an amount that is no finite real shows as (an order or a catalog
// from elsewhere can still make one): plainly no amount.
inline constexpr std::string_view kNoAmount = "***************";
// The money text of an amount, its two decimals correctly rounded from the
// real's exact value, as "%.2f" writes them: 1234.5 gives "$1,234.50". An
// infinity or a NaN gives kNoAmount.
std::string money_text(double amount);

}  // namespace tk
