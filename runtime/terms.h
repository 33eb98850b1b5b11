// The typed records that the database files hold. The record codec turns
// them into bytes and back; both programs share it.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rt {

// A field of the tagged record `r`: fs (text), fi (integer) or fr (real),
// named row, qty, line, price, ext or desc.
struct FieldText {
    std::string name;
    std::string value;
    bool operator==(const FieldText&) const = default;
};
struct FieldInt {
    std::string name;
    long value = 0;
    bool operator==(const FieldInt&) const = default;
};
struct FieldReal {
    std::string name;
    double value = 0.0;
    bool operator==(const FieldReal&) const = default;
};
using Field = std::variant<FieldText, FieldInt, FieldReal>;

// `r`: a product record is fs(line), fr(price), fs(desc); an order record
// fi(row), fi(qty), fr(ext).
struct TaggedRecord {
    std::vector<Field> fields;
    bool operator==(const TaggedRecord&) const = default;
};

// `system`(key, text): a section text.
struct SystemRecord {
    std::string key;
    std::string text;
    bool operator==(const SystemRecord&) const = default;
};

// A help topic: its text, or the name of a text file to show.
struct HelpStr {
    std::string text;
    bool operator==(const HelpStr&) const = default;
};
struct HelpFile {
    std::string name;
    bool operator==(const HelpFile&) const = default;
};

// A compiled Tax or Shipping script. The numbering of the alternatives
// (dollor 1, percent 2; product 1, item 2) is part of the stored format.
enum class ChargeKind { dollor = 1, percent = 2 };
struct Charge {
    double amount = 0.0;
    ChargeKind kind = ChargeKind::dollor;
    // The base: nothing for `product`, the statement's name for `item`.
    std::optional<std::string> item;
    bool operator==(const Charge&) const = default;
};
struct Description {
    std::vector<Charge> charges;
    std::vector<std::string> states;  // name, code, name, code, ...
    bool operator==(const Description&) const = default;
};
struct Statement {
    std::string name;
    std::vector<Description> descriptions;
    bool operator==(const Statement&) const = default;
};
using StatementList = std::vector<Statement>;

using Term = std::variant<TaggedRecord, SystemRecord, HelpStr, HelpFile, StatementList>;

}  // namespace rt
