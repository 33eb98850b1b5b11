/*
 * Builds key bindings from layout text and swaps them in for the live ones. Each line is cut into
 * words, of which the last is the code and those before it are the keys. One malformed line
 * rejects the whole text. load_keyboard_layout assigns the result only after a complete parse, so
 * a failure leaves the current bindings as they were.
 */
#include "runtime/layout.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/editor_files.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/system.h"

namespace rt {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        // A # starts a comment only where a word would start; inside a word, as in "^K#", it stays
        // an ordinary character.
        if (i == line.size() || line[i] == '#') break;
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

// One word of a key sequence: a key name, or control keys written together
// ("^K^D", "^Kd").
bool parse_keys(std::string_view word, std::vector<KeyToken>& keys) {
    if (auto t = key_token_from_name(word)) {
        keys.push_back(*t);
        return true;
    }
    // A word that is no key name as a whole gives up its first two characters as one control key,
    // and the rest goes through again: "^Kd" gives ^K and then d.
    if (word.size() > 2 && word[0] == '^') {
        auto first = key_token_from_name(word.substr(0, 2));
        if (!first) return false;
        keys.push_back(*first);
        return parse_keys(word.substr(2), keys);
    }
    return false;
}

std::optional<int> parse_code(const std::string& word) {
    const char* s = word.c_str();
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        s += 2;
        base = 16;
    }
    // strtol would skip blanks and take a sign, so the first character must be a digit. A letter
    // passes here even in base 10, but strtol then stops at it and the end check below refuses the
    // word.
    if (!std::isxdigit(static_cast<unsigned char>(*s))) return std::nullopt;
    char* end = nullptr;
    long v = std::strtol(s, &end, base);
    if (*end != 0 || v < 1 || v > 0xFFFF) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

std::optional<KeyBindings> parse_keyboard_layout(std::string_view text) {
    KeyBindings bindings;
    bool any = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        auto w = words(text.substr(pos, nl - pos));
        pos = nl + 1;
        if (w.empty()) continue;
        if (w.size() < 2) return std::nullopt;
        auto code = parse_code(w.back());
        if (!code) return std::nullopt;
        std::vector<KeyToken> keys;
        for (std::size_t i = 0; i + 1 < w.size(); ++i)
            if (!parse_keys(w[i], keys)) return std::nullopt;
        // The limit is on keys, not words: "^K^D F10 0x155" has two key words but three keys and
        // is refused.
        if (keys.size() > 2) return std::nullopt;
        bindings.bind(keys, *code);
        any = true;
    }
    if (!any) return std::nullopt;
    return bindings;
}

void load_keyboard_layout(std::string_view file_name) {
    auto path = find_editor_file(file_name);
    if (!path) raise(kLayoutNotFound);
    std::string text;
    if (auto error = trap([&] { text = read_text_file(*path); })) raise(*error == kErrTextTooLong ? kNotALayout : *error);
    auto bindings = parse_keyboard_layout(text);
    if (!bindings) raise(kNotALayout);
    key_bindings() = std::move(*bindings);
}

}  // namespace rt
