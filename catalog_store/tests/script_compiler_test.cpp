/*
 * Checks the script compiler against a table of texts with the exact statements or errors
 * expected, and the state table in both directions between codes and names. Each table row is
 * compiled as a tax or a shipping script, its result compared, and its errors then read out one by
 * one. The compiler keeps its errors between calls until they are read or the next compile drops
 * them, so errors must be drained before another text is compiled. Two further tests cover that
 * reset and error positions in very long texts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalog_store/scripts/script_compiler.h"
#include "catalog_store/states/state_table.h"

namespace {

using namespace cs;
using rt::Charge;
using rt::ChargeKind;
using rt::Description;
using rt::Statement;
using rt::StatementList;
using Errors = std::vector<ScriptError>;

// The two kinds differ in grammar: tax charges introduce their places with IN, shipping charges
// with TO. The table holds rows where the other kind's word is refused.
enum Script { Tax, Shipping };

Charge dollars(double a) { return {a, ChargeKind::dollor, std::nullopt}; }
// A percentage ON PRODUCT comes back in this form, with no item, so the product base is told from
// a named one by the empty third field.
Charge percent(double a) { return {a, ChargeKind::percent, std::nullopt}; }
// The item is the header of an earlier statement, in the compiler's normal spelling: "ON  state"
// yields STATE.
Charge percent_of(double a, std::string item) { return {a, ChargeKind::percent, std::move(item)}; }

// Anything but Tax is compiled as shipping, so a third Script value would need its own branch
// here.
std::optional<StatementList> compile(Script s, const std::string& text) {
    return s == Tax ? compile_tax_script(text) : compile_shipping_script(text);
}

// Each call to script_error_result takes one error off the list, and an empty result ends the
// loop. The order is the order of reporting, not of position: "AIR: $5 TO CA $6 TO NY" gives
// position 14 before 11.
Errors drain() {
    Errors out;
    while (auto e = script_error_result()) out.push_back(*e);
    return out;
}

// A row that expects success has statements and an empty error list; a row that expects failure
// has no statements and lists its errors in the order they are read.
struct Case {
    Script script;
    std::string text;
    std::optional<StatementList> statements;  // nothing: the compile fails
    Errors errors;
};

// Positions are zero-based offsets into the raw text, with line breaks and repeated spaces
// counted. In "TAX: 5% ON PRODUCT IN CX" the digit is at 5 and CX at 22, where both errors are
// expected. Each statement holds a header and its clauses, and each clause a list of charges and a
// flat list of places, in which every place takes two entries, name then code: "CO, NEW YORK"
// becomes COLORADO, CO, NEW YORK, NY. Headers come back in upper case with single spaces, so "ups
// ground" becomes UPS GROUND.
const Case kCases[] = {
    // Cutting into statements.
    {Tax, "", std::nullopt, {{3016, 0}, {3016, 0}}},
    {Tax, " \n\t ", std::nullopt, {{3016, 0}, {3016, 0}}},
    {Shipping, "A: $1 TO CA; B: $2 TO NY", std::nullopt, {{3017, 0}, {3014, 13}}},
    {Shipping, "A: $1\nB: $2; C: $3", std::nullopt, {{3016, 6}}},
    {Shipping, "\nA: $1 B: $2", std::nullopt, {{3016, 0}}},
    {Shipping, "A:", std::nullopt, {{3018, 2}}},
    {Shipping, "A: $1\nB:  \n", std::nullopt, {{3018, 8}}},
    {Shipping, "A: ;", StatementList{{"A", {{{}, {}}}}}, {}},
    // Headers.
    {Shipping, ": $5 TO CA", std::nullopt, {{3015, 0}}},
    {Shipping, "5A: $5 TO CA", std::nullopt, {{3015, 0}}},
    {Shipping, "2ND DAY: $9 TO CA", std::nullopt, {{3015, 0}}},
    {Shipping, "A: $1\n$: $2", std::nullopt, {{3015, 6}}},
    {Shipping, "DAY 2: $9 TO CA", StatementList{{"DAY 2", {{{dollars(9)}, {"CALIFORNIA", "CA"}}}}}, {}},
    {Shipping, "_x: $9", StatementList{{"_ X", {{{dollars(9)}, {}}}}}, {}},
    {Shipping, "A: $1\nA: $2", StatementList{{"A", {{{dollars(1)}, {}}}}, {"A", {{{dollars(2)}, {}}}}}, {}},
    // Charges.
    {Tax, "TAX: 5% ON PRODUCT", StatementList{{"TAX", {{{percent(5)}, {}}}}}, {}},
    {Tax, "TAX: 5%", std::nullopt, {{3013, 5}}},
    {Tax, "TAX: 5% ON", std::nullopt, {{3010, 8}}},
    {Tax, "TAX: 5% OF PRODUCT IN CA", std::nullopt, {{3012, 8}}},
    {Tax, "TAX: 5% ON PRODUCT TO CA", std::nullopt, {{3019, 19}}},
    {Tax, "TAX: 1% ON PRODUCT TAX", std::nullopt, {{3019, 19}}},
    {Shipping, "AIR: $5 IN CA", std::nullopt, {{3014, 5}}},
    {Shipping, "AIR: $ X TO CA", std::nullopt, {{3005, 5}}},
    {Tax, "TAX: X% ON PRODUCT IN CA", std::nullopt, {{3005, 5}}},
    {Tax, "TAX: -5% ON PRODUCT", std::nullopt, {{3014, 5}}},
    {Tax, "TAX: 5 $", std::nullopt, {{3014, 5}}},
    {Tax, "TAX: $5 ON PRODUCT", std::nullopt, {{3014, 5}}},
    {Tax, "TAX: X", std::nullopt, {{3014, 5}}},
    {Shipping, "AIR: $12. TO CA", std::nullopt, {{3014, 5}}},
    {Shipping, "AIR: $1E999", std::nullopt, {{3005, 5}}},
    {Shipping, "AIR: $ 1E2 TO CA", StatementList{{"AIR", {{{dollars(100)}, {"CALIFORNIA", "CA"}}}}}, {}},
    {Shipping, "AIR: $5", StatementList{{"AIR", {{{dollars(5)}, {}}}}}, {}},
    {Shipping, "AIR: TO CA", StatementList{{"AIR", {{{}, {"CALIFORNIA", "CA"}}}}}, {}},
    {Shipping, "AIR: $5 TO", StatementList{{"AIR", {{{dollars(5)}, {}}}}}, {}},
    {Shipping, "AIR: $5, TO CA", StatementList{{"AIR", {{{dollars(5)}, {"CALIFORNIA", "CA"}}}}}, {}},
    // An empty charge entry is shown at its ",".
    {Tax, "TAX: , 5% ON PRODUCT", std::nullopt, {{3014, 5}}},
    {Tax, "TAX: 5% ON PRODUCT, , 1% ON PRODUCT", std::nullopt, {{3014, 20}}},
    // Bases.
    {Shipping, "HANDLING: 10% ON AIR TO CA\nAIR: $5 TO CA", std::nullopt, {{3011, 17}}},
    {Shipping, "AIR: $5 TO CA\nHANDLING: 10% ON AIR TO CA",
     StatementList{{"AIR", {{{dollars(5)}, {"CALIFORNIA", "CA"}}}},
                   {"HANDLING", {{{percent_of(10, "AIR")}, {"CALIFORNIA", "CA"}}}}},
     {}},
    {Shipping, "AIR: 5% ON AIR", std::nullopt, {{3011, 11}}},
    {Shipping, "DOOR TO DOOR: $5\nX: 5% ON DOOR TO DOOR TO CA", std::nullopt, {{3011, 26}}},
    {Tax, "STATE: 5% ON PRODUCT IN TX\nCITY: 10% ON  state IN TX",
     StatementList{{"STATE", {{{percent(5)}, {"TEXAS", "TX"}}}}, {"CITY", {{{percent_of(10, "STATE")}, {"TEXAS", "TX"}}}}},
     {}},
    {Tax, "UPS  GROUND: $1\nX: 3% ON UPS\nGROUND", StatementList{{"UPS GROUND", {{{dollars(1)}, {}}}},
                                                               {"X", {{{percent_of(3, "UPS GROUND")}, {}}}}},
     {}},
    // Places.
    {Tax, "TAX: 5% ON PRODUCT IN COLORADO", StatementList{{"TAX", {{{percent(5)}, {"COLORADO", "CO"}}}}}, {}},
    {Tax, "TAX: 5% ON PRODUCT IN CO", StatementList{{"TAX", {{{percent(5)}, {"COLORADO", "CO"}}}}}, {}},
    {Tax, "TAX: 5% ON PRODUCT IN COLORADOS", std::nullopt, {{3007, 22}, {3009, 22}}},
    {Tax, "TAX: 5% ON PRODUCT IN CX", std::nullopt, {{3006, 22}, {3009, 22}}},
    {Tax, "TAX: 5% ON PRODUCT IN 12", std::nullopt, {{3008, 22}, {3009, 22}}},
    {Tax, "TAX: 5% ON PRODUCT IN  \n YUKON", std::nullopt, {{3007, 25}, {3009, 25}}},
    {Tax, "TAX: 6% ON PRODUCT IN IN, ON", StatementList{{"TAX", {{{percent(6)}, {"INDIANA", "IN", "ONTARIO", "ON"}}}}}, {}},
    {Tax, "tax: 5% on product in new\nyork,", StatementList{{"TAX", {{{percent(5)}, {"NEW YORK", "NY"}}}}}, {}},
    {Shipping, "AIR: $12 TO CO, NEW YORK",
     StatementList{{"AIR", {{{dollars(12)}, {"COLORADO", "CO", "NEW YORK", "NY"}}}}}, {}},
    {Shipping, "AIR: $5 TO CA $6 TO NY", std::nullopt, {{3008, 14}, {3009, 11}}},
    {Shipping, "AIR: $5 TO CA; $6 TO CALIFORNIA", std::nullopt, {{3009, 21}}},
    {Shipping, "AIR: $5 TO CA; $6 TO NY, \t\nCA", std::nullopt, {{3009, 27}}},
    {Shipping, "AIR: $5 TO CA\nSEA: $6 TO CALIFORNIA",
     StatementList{{"AIR", {{{dollars(5)}, {"CALIFORNIA", "CA"}}}}, {"SEA", {{{dollars(6)}, {"CALIFORNIA", "CA"}}}}},
     {}},
    {Shipping, "AIR: $5 TO CA, CA",
     StatementList{{"AIR", {{{dollars(5)}, {"CALIFORNIA", "CA", "CALIFORNIA", "CA"}}}}}, {}},
    // An empty place entry is shown at its ",".
    {Tax, "TAX: 5% ON PRODUCT IN , CA", std::nullopt, {{3007, 22}, {3009, 22}}},
    {Tax, "TAX: 5% ON PRODUCT IN CA,\r,NV", std::nullopt, {{3007, 26}, {3009, 25}}},
    // Whole scripts.
    {Tax, "SALES TAX:\n7.25% ON PRODUCT IN CALIFORNIA, NV;\n6% ON PRODUCT IN NEW YORK",
     StatementList{{"SALES TAX",
                    {{{percent(7.25)}, {"CALIFORNIA", "CA", "NEVADA", "NV"}}, {{percent(6)}, {"NEW YORK", "NY"}}}}},
     {}},
    {Shipping,
     "ups   ground: $4.50 to ca, or, wa; $7 to ny, nj\nair: $12 to ca; $15, 2% on product to ny\nhandling: 10% on air",
     StatementList{{"UPS GROUND",
                    {{{dollars(4.5)}, {"CALIFORNIA", "CA", "OREGON", "OR", "WASHINGTON", "WA"}},
                     {{dollars(7)}, {"NEW YORK", "NY", "NEW JERSEY", "NJ"}}}},
                   {"AIR", {{{dollars(12)}, {"CALIFORNIA", "CA"}}, {{dollars(15), percent(2)}, {"NEW YORK", "NY"}}}},
                   {"HANDLING", {{{percent_of(10, "AIR")}, {}}}}},
     {}},
    {Shipping, "UPS GROUND:\n$4.50 TO CA;\n$7 TO NY;\n",
     StatementList{{"UPS GROUND", {{{dollars(4.5)}, {"CALIFORNIA", "CA"}}, {{dollars(7)}, {"NEW YORK", "NY"}}}}}, {}},
    {Shipping, "A: $1 TO CA\nB: $2 TO XX\nC: $3 TO ZZ", std::nullopt, {{3006, 21}, {3009, 21}}},
};

TEST(ScriptCompiler, Table) {
    for (const auto& c : kCases) {
        // The trace adds the script kind and text to each failure, as the rows have no names of
        // their own.
        SCOPED_TRACE((c.script == Tax ? "Tax: " : "Shipping: ") + c.text);
        auto got = compile(c.script, c.text);
        // Two empty optionals compare equal, so this also covers the rows where the compile must
        // fail.
        EXPECT_EQ(got, c.statements);
        Errors errors = drain();
        EXPECT_EQ(errors.size(), c.errors.size());
        // The size check above does not stop the test, so the loop is bounded by both lists and
        // compares only the pairs that exist.
        for (std::size_t i = 0; i < errors.size() && i < c.errors.size(); ++i) {
            EXPECT_EQ(errors[i].code, c.errors[i].code) << "error " << i;
            EXPECT_EQ(errors[i].position, c.errors[i].position) << "error " << i;
        }
    }
}

TEST(ScriptCompiler, EveryCompileStartsAfresh) {
    // This failure leaves an error unread on purpose, to be dropped by the next compile.
    EXPECT_FALSE(compile_tax_script("TAX: 5%"));
    // Errors left unread are dropped by the next compile; so are the names.
    ASSERT_TRUE(compile_tax_script("ST: 5% ON PRODUCT"));
    EXPECT_FALSE(script_error_result());
    // ST was a header in the tax script just compiled. Were names kept between compiles, it would
    // be accepted as a base here; instead it is unknown and is reported at offset 11, where ST
    // begins.
    EXPECT_FALSE(compile_shipping_script("AIR: 5% ON ST"));
    EXPECT_EQ(script_error_result(), (ScriptError{3011, 11}));
    // An unknown base gives one error and no follow-up, unlike an unknown place, which gives two
    // in the table.
    EXPECT_FALSE(script_error_result());
}

TEST(ScriptCompiler, PositionsPastSixteenBits) {
    // The first statement has 11 characters, so B starts at 11 + 70000 = 70011 and QQ lies 9
    // further on, at 70020. Held in 16 bits, that position would wrap to 4484.
    std::string text = "A: $1 TO CA" + std::string(70000, '\n') + "B: $2 TO QQ";
    EXPECT_FALSE(compile_shipping_script(text));
    EXPECT_EQ(script_error_result(), (ScriptError{3006, 70011 + 9}));
}

// Names are passed and returned as lists of words, not as one string, and a lookup has to match
// the whole list. Codes are two capital letters.
TEST(StateTable, NamesAndCodes) {
    using W = std::vector<std::string_view>;
    EXPECT_EQ(state_name("MO"), (std::vector<std::string>{"MISSOURI"}));
    EXPECT_EQ(state_code(W{"MISSOURI"}), "MO");
    // The table has its own codes for some places: DA and KA stand for Delaware and Kansas, and
    // the loop below requires DE and KS to be refused. Scripts that use these codes depend on it.
    EXPECT_EQ(state_name("DA"), (std::vector<std::string>{"DELAWARE"}));
    EXPECT_EQ(state_name("KA"), (std::vector<std::string>{"KANSAS"}));
    // Lookup is exact: lower case, a leading space and a wrong length all fail, so a caller must
    // bring the text into normal form first.
    for (std::string_view none : {"DE", "KS", "QC", "NF", "NL", "YK", "", "C", "CAL", "ny", " NY"}) {
        EXPECT_FALSE(state_name(none)) << none;
        EXPECT_FALSE(is_state_code(none)) << none;
    }
    EXPECT_EQ(state_name("PQ"), (std::vector<std::string>{"QUEBEC"}));
    EXPECT_EQ(state_name("YT"), (std::vector<std::string>{"YUKON", "TERRITORY"}));
    EXPECT_EQ(state_name("DC"), (std::vector<std::string>{"DISTRICT", "OF", "COLUMBIA"}));
    EXPECT_EQ(state_code(W{"WASHINGTON"}), "WA");
    EXPECT_EQ(state_code(W{"NORTHWEST", "TERRITORIES"}), "NT");
    EXPECT_EQ(state_code(W{"PRINCE", "EDWARD", "ISLAND"}), "PE");
    // Near misses must fail as well: a name short of a word, as YUKON without TERRITORY, one with
    // an extra word, even an empty one, and one whose words are joined or split differently.
    for (const W& none : {W{"NORTH", "WEST", "TERRITORIES"}, W{"YUKON"}, W{"NEWYORK"}, W{"NEW", "YORK", "CITY"},
                          W{"NEW YORK"}, W{}, W{"new", "york"}, W{"NEW", ""}})
        EXPECT_FALSE(state_code(none));
    // Every row is found both ways.
    const char* codes[] = {"AL", "AK", "AR", "AZ", "CA", "CO", "NY", "CT", "DC", "DA", "FL", "GA", "HI",
                           "IA", "ID", "IL", "IN", "KA", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO",
                           "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV", "OH", "OK", "OR", "PA",
                           "PR", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VI", "VT", "WA", "WI", "WV",
                           "WY", "AB", "BC", "LB", "MB", "NB", "NS", "NT", "ON", "PE", "PQ", "SK", "YT"};
    for (const char* c : codes) {
        auto name = state_name(c);
        // This has to stop the test on failure, since name is dereferenced next.
        ASSERT_TRUE(name) << c;
        // The views in W point into the strings held by name, which live until the end of this
        // pass. Going from code to name and back also shows that no two listed codes share a name,
        // since one of them would then come back as the other.
        EXPECT_EQ(state_code(W(name->begin(), name->end())), c);
        EXPECT_TRUE(is_state_code(c)) << c;
    }
}

}  // namespace
