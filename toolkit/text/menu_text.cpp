/*
 * Finds hot keys, cuts texts into placed items or lines, trims and joins. The inner helpers pass
 * views of the caller's text along, and strings are copied only for the results. Both line
 * splitters trim first and then share cut_lines; measure_lines builds on split_lines and trims
 * each line again. Failure is decided by the run time's token rule, not by emptiness, because a
 * lone CR survives the trims.
 */
#include "toolkit/text/menu_text.h"

#include "runtime/strings.h"

namespace tk {
namespace {

bool is_blank(char c) { return c == '\n' || c == ' ' || c == '\t'; }

std::string_view left_trimmed(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    return text.substr(i);
}

std::string_view right_trimmed(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && is_blank(text[n - 1])) --n;
    return text.substr(0, n);
}

std::string_view trimmed(std::string_view text) { return right_trimmed(left_trimmed(text)); }

// The text cut at every newline; fails when it holds no token.
std::optional<std::vector<std::string>> cut_lines(std::string_view text) {
    // Without this check an empty text would come back as one empty line.
    if (!rt::holds_token(text)) return std::nullopt;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, nl - start));
        // May equal the text's size after a final newline, which would add an empty last line;
        // both callers trim the end beforehand.
        start = nl + 1;
    }
}

}  // namespace

HotKey menu_hot_key(std::string_view text, std::size_t start) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') return {start + i, static_cast<unsigned char>(text[i])};
    // start is deliberately left out here, so the position is 0.
    return {};
}

std::optional<std::vector<PlacedText>> split_string(char separator, std::string_view text) {
    // Only the end is trimmed: dropping blanks in front would shift every position.
    text = right_trimmed(text);
    std::vector<PlacedText> items;
    std::size_t offset = 0;
    while (true) {
        std::size_t sep = text.find(separator, offset);
        std::string_view piece = text.substr(offset, sep == std::string_view::npos ? std::string_view::npos : sep - offset);
        auto first = rt::first_token(piece);
        if (!first) return std::nullopt;
        items.push_back({Symbol(trimmed(piece)), offset + first->offset});
        // Tested after the piece is stored, so the last piece must hold a token as well.
        if (sep == std::string_view::npos) return items;
        offset = sep + 1;
    }
}

std::optional<std::vector<std::string>> split_lines(std::string_view text) { return cut_lines(trimmed(text)); }

std::optional<std::vector<std::string>> split_end_trimmed_lines(std::string_view text) {
    return cut_lines(right_trimmed(text));
}

std::optional<MeasuredLines> measure_lines(std::string_view text) {
    auto lines = split_lines(text);
    if (!lines) return std::nullopt;
    MeasuredLines m;
    for (auto& line : *lines) {
        line = trimmed(line);
        // Width counts bytes. It is at least 1, since some line holds the token that let the split
        // succeed.
        m.width = max_of(m.width, static_cast<int>(line.size()));
    }
    // Has to be read before the lines are moved out.
    m.count = static_cast<int>(lines->size());
    m.lines = std::move(*lines);
    return m;
}

std::string trim_left(std::string_view text) { return std::string(left_trimmed(text)); }
std::string trim_right(std::string_view text) { return std::string(right_trimmed(text)); }
std::string trim_blanks(std::string_view text) { return std::string(trimmed(text)); }

std::optional<std::string> trim_nonblank(std::string_view text) {
    if (!rt::holds_token(text)) return std::nullopt;
    return trim_blanks(text);
}

std::string wrap_concat(std::string_view prefix, std::string_view suffix, const std::vector<std::string>& list) {
    // Adds up the sizes first so that the result is allocated once.
    std::size_t size = 0;
    for (const auto& s : list) size += prefix.size() + s.size() + suffix.size();
    std::string out;
    out.reserve(size);
    for (const auto& s : list) out.append(prefix).append(s).append(suffix);
    return out;
}

int min_of(int a, int b) { return a < b ? a : b; }
int max_of(int a, int b) { return a > b ? a : b; }

}  // namespace tk
