/*
 * Turns a term into a compact byte string and back. The writer only appends; the reader walks the
 * input and raises kErrBadRecord for anything malformed. Encoding picks a put overload by the
 * term's type, and decoding picks the matching reader by the first byte, so each pair must handle
 * the same parts in the same order. Tagged records can also be read in place, without copying,
 * through the field walker that the full decoder uses too.
 */
#include "runtime/record_codec.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "runtime/error.h"

// Layout: one tag byte for the kind of record, then its parts in declared
// order. Lengths and counts are LEB128 unsigned; integers are 8 bytes and
// reals their 8 IEEE bytes, both little-endian. Alternatives carry their
// number (charge kind: dollor 1, percent 2; base: product 1, item 2).

namespace rt {
namespace {

// These numbers are in the encoded bytes: changing one makes records encoded earlier unreadable or
// read as another kind.
enum : std::uint8_t {
    kTagR = 1,
    kTagSystem = 2,
    kTagHelpStr = 3,
    kTagHelpFile = 4,
    kTagStatements = 5,
};
// each_field casts these values straight to FieldView::Kind, so the two sets of numbers must
// agree.
enum : std::uint8_t { kFieldText = 1, kFieldInt = 2, kFieldReal = 3 };
enum : std::uint8_t { kBaseProduct = 1, kBaseItem = 2 };

class Writer {
public:
    void byte(std::uint8_t b) { out_ += static_cast<char>(b); }
    // Seven bits a byte, lowest first, the high bit set while more follow: 300 gives AC 02, and
    // anything below 128 takes one byte.
    void count(std::uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<std::uint8_t>(v));
    }
    // Shifting, rather than copying memory, makes the byte order independent of the host.
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Going through int64_t first extends the sign where long has 32 bits, so -1 is eight FF bytes
    // everywhere.
    void integer(long v) { u64(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void real(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
    void text(std::string_view s) {
        count(s.size());
        out_.append(s);
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Keeps only a view, so the input must outlive the reader and every view that text_view() hands
// out. Each read goes through byte() or a length checked by items(), so none passes the end.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    std::uint8_t byte() {
        if (pos_ >= in_.size()) raise(kErrBadRecord);
        return static_cast<std::uint8_t>(in_[pos_++]);
    }
    std::uint64_t count() {
        std::uint64_t v = 0;
        // Ten bytes at most, with shifts 0 to 63; a tenth that still announces another raises. AC
        // 02 gives 44 + (2 << 7) = 300.
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b = byte();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        raise(kErrBadRecord);
    }
    // A count of items that each take at least one byte.
    std::size_t items() {
        std::uint64_t n = count();
        // Callers size containers by this number, so a damaged count must fail before memory is
        // asked for: with 5 bytes left, a count of 6 raises.
        if (n > in_.size() - pos_) raise(kErrBadRecord);
        return static_cast<std::size_t>(n);
    }
    std::uint64_t u64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
        return v;
    }
    long integer() {
        auto v = static_cast<std::int64_t>(u64());
        // Where long is narrower than the 8 bytes stored, a value that does not fit raises instead
        // of being cut.
        if constexpr (sizeof(long) < sizeof(std::int64_t)) {
            if (v < LONG_MIN || v > LONG_MAX) raise(kErrBadRecord);
        }
        return static_cast<long>(v);
    }
    double real() { return std::bit_cast<double>(u64()); }
    std::string_view text_view() {
        std::size_t n = items();
        std::string_view s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    std::string text() { return std::string(text_view()); }
    // Bytes left over mean that the input is not exactly one record.
    void finish() const {
        if (pos_ != in_.size()) raise(kErrBadRecord);
    }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
};

// Each field is its kind, its name and then its value; each_field reads the name before it looks
// at the kind, so a new kind must keep that order.
void put(Writer& w, const TaggedRecord& r) {
    w.byte(kTagR);
    w.count(r.fields.size());
    for (const Field& f : r.fields) {
        if (auto* t = std::get_if<FieldText>(&f)) {
            w.byte(kFieldText);
            w.text(t->name);
            w.text(t->value);
        } else if (auto* i = std::get_if<FieldInt>(&f)) {
            w.byte(kFieldInt);
            w.text(i->name);
            w.integer(i->value);
        } else {
            const auto& re = std::get<FieldReal>(f);
            w.byte(kFieldReal);
            w.text(re.name);
            w.real(re.value);
        }
    }
}

void put(Writer& w, const SystemRecord& s) {
    w.byte(kTagSystem);
    w.text(s.key);
    w.text(s.text);
}

void put(Writer& w, const HelpStr& h) {
    w.byte(kTagHelpStr);
    w.text(h.text);
}

void put(Writer& w, const HelpFile& h) {
    w.byte(kTagHelpFile);
    w.text(h.name);
}

void put(Writer& w, const StatementList& list) {
    w.byte(kTagStatements);
    w.count(list.size());
    for (const Statement& st : list) {
        w.text(st.name);
        w.count(st.descriptions.size());
        for (const Description& d : st.descriptions) {
            w.count(d.charges.size());
            for (const Charge& c : d.charges) {
                w.real(c.amount);
                w.byte(static_cast<std::uint8_t>(c.kind));
                // The base byte tells the reader whether an item name follows; a charge without
                // one takes 10 bytes: 8 for the amount, 1 for the kind, 1 for the base.
                if (c.item) {
                    w.byte(kBaseItem);
                    w.text(*c.item);
                } else {
                    w.byte(kBaseProduct);
                }
            }
            w.count(d.states.size());
            for (const std::string& s : d.states) w.text(s);
        }
    }
}

// The number of fields of an `r` record to `count`, then each field to
// `each`, read in place.
template <class Count, class Each>
std::size_t each_field(Reader& r, Count&& count, Each&& each) {
    // The caller has already read the record's tag. Fields are handed on as they are read, so a
    // bad field later in the record raises after `each` has seen the earlier ones.
    const std::size_t n = r.items();
    count(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Made anew for each field, so that no value of the field before it shows through.
        FieldView f;
        const std::uint8_t kind = r.byte();
        f.name = r.text_view();
        switch (kind) {
            case kFieldText: f.text = r.text_view(); break;
            case kFieldInt: f.integer = r.integer(); break;
            case kFieldReal: f.real = r.real(); break;
            default: raise(kErrBadRecord);
        }
        // Only the three known kinds get past the switch, so the cast gives a valid enumerator.
        f.kind = static_cast<FieldView::Kind>(kind);
        each(i, f);
    }
    return n;
}

TaggedRecord get_r(Reader& r) {
    TaggedRecord rec;
    each_field(r, [&](std::size_t n) { rec.fields.reserve(n); }, [&](std::size_t, const FieldView& f) {
        // The view points into the input; copying name and text lets the record outlive it.
        std::string name(f.name);
        switch (f.kind) {
            case FieldView::Kind::text: rec.fields.emplace_back(FieldText{std::move(name), std::string(f.text)}); break;
            case FieldView::Kind::integer: rec.fields.emplace_back(FieldInt{std::move(name), f.integer}); break;
            case FieldView::Kind::real: rec.fields.emplace_back(FieldReal{std::move(name), f.real}); break;
        }
    });
    return rec;
}

StatementList get_statements(Reader& r) {
    // A statement takes at least two bytes, its name's length and its description count, so the
    // check in items() holds for it, as it does for the nested lists.
    StatementList list(r.items());
    for (Statement& st : list) {
        st.name = r.text();
        st.descriptions.resize(r.items());
        for (Description& d : st.descriptions) {
            d.charges.resize(r.items());
            for (Charge& c : d.charges) {
                c.amount = r.real();
                std::uint8_t kind = r.byte();
                // Checked before the cast, so that no charge carries a kind outside the
                // enumeration.
                if (kind != static_cast<std::uint8_t>(ChargeKind::dollor) &&
                    kind != static_cast<std::uint8_t>(ChargeKind::percent))
                    raise(kErrBadRecord);
                c.kind = static_cast<ChargeKind>(kind);
                std::uint8_t base = r.byte();
                if (base == kBaseItem)
                    c.item = r.text();
                else if (base != kBaseProduct)
                    raise(kErrBadRecord);
            }
            d.states.resize(r.items());
            for (std::string& s : d.states) s = r.text();
        }
    }
    return list;
}

}  // namespace

std::string encode_term(const Term& term) {
    Writer w;
    // A new alternative of Term needs its own put overload with a new tag, and a case in
    // decode_term.
    std::visit([&](const auto& t) { put(w, t); }, term);
    return w.take();
}

// Gives the number of fields in the record, which may exceed the room in `out`: 5 fields with room
// for 3 fill 3 and return 5. The views point into `bytes`, which must outlive them. When this
// raises, part of `out` may already be filled.
std::optional<std::size_t> view_fields(std::string_view bytes, std::span<FieldView> out) {
    Reader r(bytes);
    if (r.byte() != kTagR) {
        // The result is thrown away: a sound record of another kind gives nothing, while a damaged
        // one raises just as decode_term does.
        decode_term(bytes);  // raises for bytes that are no record at all
        return std::nullopt;
    }
    const std::size_t n = each_field(r, [](std::size_t) {}, [&](std::size_t i, const FieldView& f) {
        if (i < out.size()) out[i] = f;
    });
    r.finish();
    return n;
}

Term decode_term(std::string_view bytes) {
    Reader r(bytes);
    Term term;
    switch (r.byte()) {
        case kTagR: term = get_r(r); break;
        case kTagSystem: {
            SystemRecord s;
            // Two statements, because the key was written first and the reads must happen in that
            // order.
            s.key = r.text();
            s.text = r.text();
            term = std::move(s);
            break;
        }
        case kTagHelpStr: term = HelpStr{r.text()}; break;
        case kTagHelpFile: term = HelpFile{r.text()}; break;
        case kTagStatements: term = get_statements(r); break;
        default: raise(kErrBadRecord);
    }
    // Applies to every kind: a record followed by even one more byte is refused.
    r.finish();
    return term;
}

}  // namespace rt
