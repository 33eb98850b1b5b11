/*
 * Writes settings as text lines of the form name(arg,arg) and reads them back under a schema that
 * gives each name its argument types. Formatting puts the entries in schema order, and parsing
 * checks each line against the schema and stops at the first that does not fit, keeping the
 * entries before it. The quoting in put_text and the unquoting in LineParser::text mirror each
 * other and have to change together.
 */
#include <algorithm>
#include "runtime/settings.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/held_files.h"

namespace rt::settings {
namespace {

void put_text(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        // A line feed must be escaped because parse_settings cuts the text at raw line feeds
        // before it looks at quotes. The quote and the backslash are escaped so that the closing
        // quote can be told from one in the text.
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    out += '"';
}

void put_entry(std::string& out, const Entry& e) {
    out += e.name;
    out += '(';
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        if (i) out += ',';
        if (const long* n = std::get_if<long>(&e.args[i]))
            out += std::to_string(*n);
        else
            put_text(out, std::get<std::string>(e.args[i]));
    }
    out += ")\r\n";
}

const EntryKind* kind_of(const Schema& schema, std::string_view name) {
    for (const EntryKind& k : schema)
        if (k.name == name) return &k;
    return nullptr;
}

// Reads one line from left to right, skipping blanks before each token. A failed read does not
// restore the position, so the caller has to give up the line.
class LineParser {
public:
    explicit LineParser(std::string_view line) : s_(line) {}

    void blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    bool eat(char c) {
        blanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    std::string_view name() {
        blanks();
        std::size_t start = i_;
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
        return s_.substr(start, i_ - start);
    }
    std::optional<long> integer() {
        blanks();
        long v = 0;
        const char* first = s_.data() + i_;
        const char* last = s_.data() + s_.size();
        // from_chars skips no blanks and takes a minus but no plus sign. A number too large for
        // long is reported through ec and refused, not clipped.
        auto [p, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || p == first) return std::nullopt;
        i_ += static_cast<std::size_t>(p - first);
        return v;
    }
    std::optional<std::string> text() {
        if (!eat('"')) return std::nullopt;
        std::string out;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash needs a character after it, and only n, a quote and a backslash are
            // known there; anything else makes the text invalid, as does a missing closing quote.
            if (i_ >= s_.size()) return std::nullopt;
            char e = s_[i_++];
            if (e == 'n')
                out += '\n';
            else if (e == '"' || e == '\\')
                out += e;
            else
                return std::nullopt;
        }
        return std::nullopt;
    }
    bool at_end() {
        blanks();
        return i_ == s_.size();
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

std::optional<Entry> parse_line(std::string_view line, const Schema& schema) {
    LineParser p(line);
    Entry e;
    e.name = std::string(p.name());
    const EntryKind* kind = kind_of(schema, e.name);
    if (!kind || !p.eat('(')) return std::nullopt;
    // The schema decides how many arguments are read and of which type. For a kind with an integer
    // and a text, size( 80 , "a" ) is accepted, while size(80) fails at the missing comma and a
    // third argument at the closing bracket.
    for (std::size_t i = 0; i < kind->args.size(); ++i) {
        if (i > 0 && !p.eat(',')) return std::nullopt;
        if (kind->args[i] == Arg::integer) {
            auto v = p.integer();
            if (!v) return std::nullopt;
            e.args.emplace_back(*v);
        } else {
            auto v = p.text();
            if (!v) return std::nullopt;
            e.args.emplace_back(std::move(*v));
        }
    }
    if (!p.eat(')') || !p.at_end()) return std::nullopt;
    return e;
}

}  // namespace

std::string format_settings(const std::vector<Entry>& entries, const Schema& schema) {
    std::string out;
    for (const EntryKind& k : schema)
        for (const Entry& e : entries)
            if (e.name == k.name) put_entry(out, e);
    // Entries of a kind the schema does not have go last: parsing with this schema stops at the
    // first of them, so further up they would cut off the known entries below.
    for (const Entry& e : entries)
        if (!kind_of(schema, e.name)) put_entry(out, e);
    return out;
}

void write_settings(std::string_view dos_file, const std::vector<Entry>& entries, const Schema& schema) {
    ReplacementFile f(dos_file);
    // The whole text is formatted and written before commit; if either step raises, commit is not
    // reached.
    f.write(format_settings(entries, schema));
    f.commit();
}

std::vector<Entry> parse_settings(std::string_view text, const Schema& schema) {
    std::vector<Entry> out;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // After the last line feed the rest is empty and the loop ends, so a closing line end adds
        // no empty line. An empty line further up has no name, fails to parse and ends the reading
        // there.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto e = parse_line(line, schema);
        if (!e) break;
        out.push_back(std::move(*e));
    }
    return out;
}

std::vector<Entry> load_settings(std::string_view dos_file, const Schema& schema) {
    std::string text;
    // Any error trapped while reading, a missing file included, gives an empty list, so the caller
    // cannot tell it from a file without entries.
    if (trap([&] { text = read_file(dos_file); })) return {};
    return parse_settings(text, schema);
}

// Both limits are included. A text argument makes the result false, and an entry without arguments
// gives true.
bool integers_within(const Entry& entry, long lo, long hi) {
    return std::all_of(entry.args.begin(), entry.args.end(), [&](const Value& a) {
        const long* v = std::get_if<long>(&a);
        return v && *v >= lo && *v <= hi;
    });
}

std::vector<int> integer_args(const Entry& entry) {
    std::vector<int> values;
    for (const Value& a : entry.args)
        if (const long* v = std::get_if<long>(&a)) values.push_back(static_cast<int>(*v));
    return values;
}

}  // namespace rt::settings
