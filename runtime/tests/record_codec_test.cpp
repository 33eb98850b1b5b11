/*
 * Checks the byte form of records by encoding and decoding sample terms, by cutting and
 * lengthening their bytes, and by feeding in malformed and random bytes. A failure is caught with
 * trap and compared as an error code, kErrBadRecord being the one expected. The last test holds
 * view_fields, which reads fields in place, against decode_term as the reference. The samples and
 * the random strings are shared between tests, so a new sample is put through all the checks that
 * loop over them.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "runtime/error.h"
#include "runtime/record_codec.h"

namespace {

using namespace rt;

// Includes byte 0 and 0x1A, so a text that ended at a terminator would not survive the round trip.
std::string all_bytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

// The list is built at the first call and handed out by reference. It holds the extremes: the
// limits of long, negative zero, empty records, empty strings and lists, and one text long enough
// to make the cutting tests take larger steps.
const std::vector<Term>& samples() {
    static const std::vector<Term> terms = {
        TaggedRecord{{FieldText{"line", "Widget \x82\xE1"}, FieldReal{"price", 12.5}, FieldText{"desc", all_bytes()}}},
        TaggedRecord{{FieldInt{"row", 0}, FieldInt{"qty", std::numeric_limits<long>::min()},
                      FieldReal{"ext", -0.0}}},
        TaggedRecord{{FieldInt{"qty", std::numeric_limits<long>::max()}}},
        TaggedRecord{},
        SystemRecord{"Letter Head", "line 1\r\nline 2\n\x1A"},
        SystemRecord{"", ""},
        HelpStr{std::string(100000, 'h')},
        HelpFile{"ZUVO.HPH"},
        StatementList{},
        StatementList{
            {"AIR",
             {{{{12.0, ChargeKind::dollor, std::nullopt}}, {"CALIFORNIA", "CA"}},
              {{{15.0, ChargeKind::dollor, std::nullopt}, {2.0, ChargeKind::percent, std::nullopt}},
               {"NEW YORK", "NY"}}}},
            {"UPS GROUND", {{{{3.5, ChargeKind::percent, std::string("AIR")}}, {}}, {{}, {}}}},
            {"", {}},
        },
    };
    return terms;
}

TEST(RecordCodec, EveryKindRoundTrips) {
    for (const Term& t : samples()) EXPECT_EQ(decode_term(encode_term(t)), t);
}

// Compares bit patterns because == can't do it here: a NaN is unequal to itself, and -0.0 equals
// 0.0, so a lost sign would pass.
TEST(RecordCodec, RealsComeBackBitForBit) {
    const std::vector<double> reals = {
        0.1,
        -0.0,
        1.0 / 3.0,
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::bit_cast<double>(std::uint64_t{0x7FF8DEADBEEF0001}),  // a NaN with a payload
    };
    for (double v : reals) {
        Term in = TaggedRecord{{FieldReal{"price", v}}};
        // The same value also goes through a charge's amount, the other place where a term holds a
        // real.
        Term charge = StatementList{{"S", {{{{v, ChargeKind::dollor, std::nullopt}}, {}}}}};
        auto out = std::get<TaggedRecord>(decode_term(encode_term(in)));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<FieldReal>(out.fields[0]).value), std::bit_cast<std::uint64_t>(v));
        auto list = std::get<StatementList>(decode_term(encode_term(charge)));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(list[0].descriptions[0].charges[0].amount),
                  std::bit_cast<std::uint64_t>(v));
    }
}

// Gives 0 when the bytes decode, so a caller can expect success and failure through the same
// comparison.
int decode_error(std::string_view bytes) {
    return trap([&] { decode_term(bytes); }).value_or(0);
}

TEST(RecordCodec, CutOrLengthenedBytesAre1303) {
    for (const Term& t : samples()) {
        std::string bytes = encode_term(t);
        // Tries the proper prefixes, from no bytes to all but the last. Above 4000 bytes it steps
        // by 997, so the text of 100,000 characters costs about a hundred decodes instead of
        // 100,000.
        for (std::size_t n = 0; n < bytes.size(); n += (bytes.size() > 4000 ? 997 : 1))
            EXPECT_EQ(decode_error(std::string_view(bytes).substr(0, n)), kErrBadRecord) << n;
        // One byte too many is an error as well: a record must use up its input exactly.
        EXPECT_EQ(decode_error(bytes + '\0'), kErrBadRecord);
    }
}

TEST(RecordCodec, MalformedBytesAre1303) {
    // The lengths are given explicitly because several strings contain zero bytes; built from the
    // bare literal, the third would lose its last byte.
    const std::vector<std::string> bad = {
        "",
        std::string("\x09", 1),                        // unknown kind
        std::string("\x01\x01\x07\x00", 4),            // a field of an unknown type
        std::string("\x03\xFF\xFF\xFF\xFF\x0F", 6),    // a text longer than the record
        std::string("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 11),  // a huge field count
        std::string("\x03\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01", 12),  // an endless length
        // A charge of kind 3, then one with base 3.
        std::string("\x05\x01\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x03\x01\x00", 16),
        std::string("\x05\x01\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x01\x03\x00", 16),
    };
    for (const std::string& b : bad) EXPECT_EQ(decode_error(b), kErrBadRecord);
    // The same charge with kind and base 1 is well formed.
    EXPECT_EQ(decode_error(std::string("\x05\x01\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x01\x01\x00", 16)), 0);
}

// 20,000 strings of up to 40 random bytes, each but the empty one led by
// the tag of a kind of record.
std::vector<std::string> random_records(unsigned seed) {
    // A fixed seed gives the same strings on each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 40);
    std::vector<std::string> out;
    for (int i = 0; i < 20000; ++i) {
        std::string s(static_cast<std::size_t>(len(rng)), '\0');
        for (char& c : s) c = static_cast<char>(byte(rng));
        // Cycles through the tags 1 to 5: i = 0 gives 1, i = 4 gives 5, i = 5 gives 1 again. A
        // random first byte would be one of these about once in 51 strings, and most of the input
        // would be refused at the tag.
        if (!s.empty()) s[0] = static_cast<char>(1 + i % 5);
        out.push_back(std::move(s));
    }
    return out;
}

TEST(RecordCodec, RandomBytesNeverCrash) {
    // Random bytes may happen to form a valid record, so success is folded into the expected code;
    // any other error code fails.
    for (const std::string& s : random_records(7))
        EXPECT_EQ(trap([&] { decode_term(s); }).value_or(kErrBadRecord), kErrBadRecord);
}

// Whether reading the bytes in place tells what decoding them does: the same
// error, no fields for a term of another kind, and the same fields of an
// `r` record (as many as the view holds, and their number).
::testing::AssertionResult view_agrees(std::string_view bytes) {
    std::optional<Term> term;
    const auto decoded = trap([&] { term = decode_term(bytes); });
    // Room for none, for fewer fields than a record may have, and for the three fields of the
    // largest sample record.
    for (std::size_t room : {0, 1, 3}) {
        std::vector<FieldView> views(room);
        bool fields = false;
        std::size_t count = 0;
        const auto viewed = trap([&] {
            const auto n = view_fields(bytes, views);
            fields = n.has_value();
            count = n.value_or(0);
        });
        // Both must succeed or fail with the same code, whatever the room: damage behind the last
        // field that fits must still be reported.
        if (viewed != decoded) return ::testing::AssertionFailure() << "error " << viewed.value_or(0);
        // After a failed decode the optional term is empty, so it must not be dereferenced below.
        if (decoded) continue;
        const auto* record = std::get_if<TaggedRecord>(&*term);
        if (!record) {
            if (fields) return ::testing::AssertionFailure() << "fields of a term of another kind";
            continue;
        }
        // The count is that of the record, not of the views filled: three fields read with room
        // for one still give 3.
        if (!fields || count != record->fields.size()) return ::testing::AssertionFailure() << "count " << count;
        for (std::size_t i = 0; i < std::min(room, record->fields.size()); ++i) {
            const FieldView& v = views[i];
            // The visitor is instantiated per field type, and the matching branch also checks that
            // the view reports that kind. Reals are compared as bits because random bytes can form
            // a NaN.
            const bool same = std::visit(
                [&](const auto& f) {
                    using F = std::decay_t<decltype(f)>;
                    if (v.name != f.name) return false;
                    if constexpr (std::is_same_v<F, FieldText>) return v.kind == FieldView::Kind::text && v.text == f.value;
                    if constexpr (std::is_same_v<F, FieldInt>) return v.kind == FieldView::Kind::integer && v.integer == f.value;
                    if constexpr (std::is_same_v<F, FieldReal>)
                        return v.kind == FieldView::Kind::real &&
                               std::bit_cast<std::uint64_t>(v.real) == std::bit_cast<std::uint64_t>(f.value);
                },
                record->fields[i]);
            if (!same) return ::testing::AssertionFailure() << "field " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(RecordCodec, AReadInPlaceTellsWhatTheDecodedRecordHolds) {
    for (const Term& t : samples()) {
        const std::string bytes = encode_term(t);
        EXPECT_TRUE(view_agrees(bytes));
        for (std::size_t n = 0; n < bytes.size(); n += (bytes.size() > 4000 ? 997 : 1))
            EXPECT_TRUE(view_agrees(std::string_view(bytes).substr(0, n))) << n;
        EXPECT_TRUE(view_agrees(bytes + '\0'));
    }
    // Another seed than in the crash test, so these are different strings.
    for (const std::string& s : random_records(11)) EXPECT_TRUE(view_agrees(s));
}

}  // namespace
