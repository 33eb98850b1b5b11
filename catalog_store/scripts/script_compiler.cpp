/*
 * Compiles tax and shipping scripts, which differ only in the preposition before their states,
 * into statement lists. The text is put in upper case and cut into statements by its colons; a
 * statement is split at ";" into descriptions, and these into charges and states separated by ",".
 * Pieces carry their position down through all these steps, so an error can name its place in the
 * whole text. One store, emptied at the start of a compile, holds the errors and the names seen so
 * far, and it keeps the errors afterwards for script_error_result.
 */
#include "catalog_store/scripts/script_compiler.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "catalog_store/states/state_table.h"
#include "runtime/strings.h"
#include "toolkit/text/tokens.h"

namespace cs {
namespace {

namespace code {
constexpr int bad_number = 3005;
constexpr int bad_state_code = 3006;
constexpr int bad_state_name = 3007;
constexpr int semicolon_expected = 3008;
constexpr int state_repeated = 3009;
constexpr int on_what = 3010;
constexpr int item_not_defined = 3011;
constexpr int on_missing = 3012;
constexpr int percent_of_what = 3013;
constexpr int not_understood = 3014;
constexpr int bad_name = 3015;
constexpr int colon_expected = 3016;
constexpr int bad_format = 3017;
constexpr int number_expected = 3018;
constexpr int preposition_expected = 3019;
}  // namespace code

// A piece of the script text and the position where it starts.
struct Piece {
    // A view into the upper-case copy that compile_script holds, so pieces must not outlive that
    // call; results copy their text into strings.
    std::string_view text;
    std::size_t pos = 0;
};
using Token = Piece;
using Tokens = std::vector<Token>;

// The compiler's store; emptied at the start of every compile.
struct Store {
    TextErrors errors;
    std::unordered_set<std::string> previous_states;  // names and codes of this statement so far
    std::unordered_set<std::string> defined;          // names of the statements compiled so far
};

Store& store() {
    static Store s;
    return s;
}

void record(int c, std::size_t pos) { store().errors.add(c, pos); }

Tokens tokenize_with_positions(Piece p) {
    Tokens out;
    for (auto t = rt::first_token(p.text); t; t = rt::first_token(p.text, t->end()))
        out.push_back({p.text.substr(t->offset, t->length), p.pos + t->offset});
    return out;
}

std::string join_words(Tokens::const_iterator first, Tokens::const_iterator last) {
    std::string out;
    for (auto it = first; it != last; ++it) {
        if (it != first) out += ' ';
        out.append(it->text);
    }
    return out;
}
std::string join_words(const Tokens& t) { return join_words(t.begin(), t.end()); }

// The pieces between separators; a last piece without a token is dropped.
std::vector<Piece> split_at_separator(char separator, Piece p) {
    std::vector<Piece> out;
    // "A,,B" gives "A", "" and "B", so that the caller can report the empty entry, while "A,"
    // gives just "A" because no token is left behind the separator.
    while (rt::holds_token(p.text)) {
        std::size_t k = p.text.find(separator);
        if (k == std::string_view::npos) {
            out.push_back(p);
            break;
        }
        out.push_back({p.text.substr(0, k), p.pos});
        p = {p.text.substr(k + 1), p.pos + k + 1};
    }
    return out;
}

// The text before and after the first token equal to token.
struct Cut {
    Piece before, after;
};
std::optional<Cut> cut_at_token(Piece p, std::string_view token) {
    auto at = tk::find_token(p.text, 0, token);
    if (!at) return std::nullopt;
    std::size_t after = *at + token.size();
    return Cut{{p.text.substr(0, *at), p.pos}, {p.text.substr(after), p.pos + after}};
}

std::size_t skip_blanks(Piece p) {
    std::size_t i = p.text.find_first_not_of(" \t\n");
    // For a piece of blanks alone this is the position of its end.
    return p.pos + (i == std::string_view::npos ? p.text.size() : i);
}

std::optional<double> number(const Token& t) { return rt::text_to_real(t.text); }

std::optional<rt::Charge> charge_base(const Token& on, Tokens::const_iterator first, Tokens::const_iterator last,
                                      double amount) {
    if (first == last) {
        record(code::on_what, on.pos);
        return std::nullopt;
    }
    if (first->text == "PRODUCT") {
        // PRODUCT standing alone makes the charge a percentage without a named base.
        if (first + 1 == last) return rt::Charge{amount, rt::ChargeKind::percent, std::nullopt};
        // Anything behind PRODUCT can only be meant as states, and those need the preposition in
        // front of them.
        record(code::preposition_expected, (first + 1)->pos);
        return std::nullopt;
    }
    // Joining with single blanks makes the spacing in the script irrelevant to the lookup. Only
    // statements compiled earlier are found, so their order in the script matters.
    std::string name = join_words(first, last);
    if (store().defined.count(name)) return rt::Charge{amount, rt::ChargeKind::percent, std::move(name)};
    record(code::item_not_defined, first->pos);
    return std::nullopt;
}

std::optional<rt::Charge> compile_charge(Piece entry) {
    Tokens t = tokenize_with_positions(entry);
    if (t.empty()) {
        // An empty entry before a ",": the "," is the place to show.
        record(code::not_understood, entry.pos + entry.text.size());
        return std::nullopt;
    }
    // The forms are tried from the most complete down: "5 % ON PRODUCT" is a charge, "5 % PRODUCT"
    // lacks ON and is reported at PRODUCT, and "5 %" is reported at the 5. The full form has to
    // come first, because the next test would also match it.
    if (t.size() >= 3 && t[1].text == "%" && t[2].text == "ON") {
        auto amount = number(t[0]);
        if (!amount) {
            record(code::bad_number, t[0].pos);
            return std::nullopt;
        }
        return charge_base(t[2], t.begin() + 3, t.end(), *amount);
    }
    if (t.size() >= 3 && t[1].text == "%") {
        record(code::on_missing, t[2].pos);
        return std::nullopt;
    }
    if (t.size() == 2 && t[1].text == "%") {
        record(code::percent_of_what, t[0].pos);
        return std::nullopt;
    }
    if (t.size() == 2 && t[0].text == "$") {
        auto amount = number(t[1]);
        if (!amount) {
            record(code::bad_number, t[0].pos);
            return std::nullopt;
        }
        return rt::Charge{*amount, rt::ChargeKind::dollor, std::nullopt};
    }
    record(code::not_understood, t[0].pos);
    return std::nullopt;
}

struct Place {
    std::string name, code;
};

std::optional<Place> look_up_place(Piece entry) {
    Tokens t = tokenize_with_positions(entry);
    if (t.empty()) {
        // An empty entry before a ",": the "," is the place to show.
        record(code::bad_state_name, entry.pos + entry.text.size());
        return std::nullopt;
    }
    // States are made of names alone, so any other token is taken as the start of something that a
    // ";" should have separated.
    for (const auto& tok : t)
        if (!rt::is_name(tok.text)) {
            record(code::semicolon_expected, tok.pos);
            return std::nullopt;
        }
    // A single word of two characters is looked up as a code and never as a name.
    if (t.size() == 1 && t[0].text.size() == 2) {
        auto words = state_name(t[0].text);
        if (!words) {
            record(code::bad_state_code, t[0].pos);
            return std::nullopt;
        }
        std::string name;
        // Puts one blank between the words, so "NEW" and "YORK" become "NEW YORK". Name and code
        // are both filled in, whichever was written, because the check for repeated states looks
        // at both.
        for (const auto& w : *words) name += (name.empty() ? "" : " ") + w;
        return Place{std::move(name), std::string(t[0].text)};
    }
    std::vector<std::string_view> words;
    for (const auto& tok : t) words.push_back(tok.text);
    auto c = state_code(words);
    if (!c) {
        record(code::bad_state_name, t[0].pos);
        return std::nullopt;
    }
    return Place{join_words(t), std::move(*c)};
}

// Adds the place's name and code to states.
bool compile_state_entry(Piece entry, std::vector<std::string>& states) {
    auto place = look_up_place(entry);
    if (place && !store().previous_states.count(place->name) && !store().previous_states.count(place->code)) {
        states.push_back(std::move(place->name));
        states.push_back(std::move(place->code));
        return true;
    }
    record(code::state_repeated, skip_blanks(entry));
    return false;
}

std::optional<rt::Description> compile_description(std::string_view preposition, Piece piece) {
    // Without the preposition the whole piece is charges, and the empty after yields no entries,
    // so the description has no states.
    Piece before = piece, after{};
    if (auto cut = cut_at_token(piece, preposition)) {
        before = cut->before;
        after = cut->after;
    }
    rt::Description d;
    for (Piece entry : split_at_separator(',', before)) {
        auto c = compile_charge(entry);
        if (!c) return std::nullopt;
        d.charges.push_back(std::move(*c));
    }
    for (Piece entry : split_at_separator(',', after))
        if (!compile_state_entry(entry, d.states)) return std::nullopt;
    // Added once the whole description has compiled; the descriptions that follow in the same
    // statement are checked against these.
    store().previous_states.insert(d.states.begin(), d.states.end());
    return d;
}

std::optional<rt::Statement> compile_statement(std::string_view preposition, Piece piece) {
    auto cut = cut_at_token(piece, ":");
    if (!cut) {
        record(code::colon_expected, piece.pos);
        return std::nullopt;
    }
    auto first = rt::first_token_text(cut->before.text);
    // Only the first word before the colon is tested here, although the statement's name is made
    // of all of them.
    if (!first || !rt::is_name(*first)) {
        record(code::bad_name, piece.pos);
        return std::nullopt;
    }
    // Repeated states matter within one statement; the next statement may list the same ones
    // again.
    store().previous_states.clear();
    auto parts = split_at_separator(';', cut->after);
    // Nothing but blanks follows the colon, so the error points directly behind it.
    if (parts.empty()) {
        record(code::number_expected, cut->after.pos);
        return std::nullopt;
    }
    rt::Statement s;
    for (Piece part : parts) {
        auto d = compile_description(preposition, part);
        if (!d) return std::nullopt;
        s.descriptions.push_back(std::move(*d));
    }
    // Defined only now: a statement cannot name itself.
    s.name = join_words(tokenize_with_positions(cut->before));
    store().defined.insert(s.name);
    return s;
}

// The statements: the first starts the text, every later one at the start
// of the line of its colon. A cutting error leaves the whole text as one
// piece, which then fails too.
std::vector<Piece> cut_into_statements(std::string_view text) {
    std::vector<std::size_t> line_starts;  // of every colon after the first
    bool first_colon = true;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            line_start = i + 1;
        } else if (text[i] == ':') {
            if (first_colon) {
                // The first colon records no line start, since the first statement begins at 0
                // even if its colon stands on a later line.
                first_colon = false;
            } else if (line_start == 0) {
                // A second colon on the very first line leaves no line start at which the text
                // could be cut.
                record(code::bad_format, 0);
                return {{text, 0}};
            } else {
                // Two colons on one later line record the same start twice. The piece between them
                // is then empty, and compile_statement rejects it for its missing colon.
                line_starts.push_back(line_start);
            }
        }
    }
    if (first_colon) {
        record(code::colon_expected, 0);
        return {{text, 0}};
    }
    std::vector<Piece> pieces;
    std::size_t from = 0;
    // In "A: $ 1", a line end and "B: $ 2", the second line starts at 7, so the pieces run from 0
    // to 7 and from 7 to the end.
    for (std::size_t start : line_starts) {
        pieces.push_back({text.substr(from, start - from), from});
        from = start;
    }
    pieces.push_back({text.substr(from), from});
    return pieces;
}

std::optional<rt::StatementList> compile_script(std::string_view source, std::string_view preposition) {
    // Also drops errors of the previous compile that nobody took, and names defined there cannot
    // be used in this script.
    store() = Store{};
    // The words PRODUCT, ON and the preposition are compared in upper case, so a script may use
    // either case.
    const std::string text = rt::to_upper(source);
    rt::StatementList statements;
    for (Piece piece : cut_into_statements(text)) {
        auto s = compile_statement(preposition, piece);
        // Later statements may build on the name this one failed to define, so compiling stops
        // here.
        if (!s) break;
        statements.push_back(std::move(*s));
    }
    // Errors from cutting the text do not stop the loop but are caught here; a single error voids
    // the statements already compiled.
    if (!store().errors.empty()) return std::nullopt;
    return statements;
}

}  // namespace

std::optional<rt::StatementList> compile_tax_script(std::string_view text) { return compile_script(text, "IN"); }

std::optional<rt::StatementList> compile_shipping_script(std::string_view text) {
    return compile_script(text, "TO");
}

// To be called after a compile that gave nothing and before the next one, which empties the store.
std::optional<ScriptError> script_error_result() { return store().errors.take(); }

}  // namespace cs
