/*
 * Runs the product text checker over a table of short texts and a few longer scenarios, comparing
 * the records it returns and the errors it queues. A text is accepted or rejected whole: one bad
 * item means no records at all. The length limit and the error queue outlive a single call, so
 * tests set the limit they need and must read every error they cause, or the next test finds it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalog_store/products/product_checker.h"

namespace {

using namespace cs;

struct Item {
    std::string line;
    double price;
    std::string desc;
};

// Field order must match the checker's records, because whole lists are compared.
rt::TaggedRecord record(const Item& i) {
    return {{rt::FieldText{"line", i.line}, rt::FieldReal{"price", i.price}, rt::FieldText{"desc", i.desc}}};
}

// Reading an error also removes it, so this both collects the queue and clears it.
std::vector<ProductError> drain() {
    std::vector<ProductError> out;
    while (auto e = next_product_error()) out.push_back(*e);
    return out;
}

struct Case {
    std::string text;
    // An empty list differs from nothing: a lone ">" is accepted and yields no items.
    std::optional<std::vector<Item>> items;  // nothing: rejected
    std::optional<ProductError> error;
};

// The two sides of the limit of 40: a name must be shorter than the limit, so 39 characters pass
// and 40 fail. Defined above the table, which uses them while it is initialised.
const std::string k39(39, 'x');
const std::string k40(40, 'x');

// Error 3002 gives the place of the item's ">" counted from one: 17 in ">A $1 some text > more".
// Error 3004 gives the number of characters before the price text, blanks skipped: 10 for the "x"
// in ">A $5\n>B $x". A price ends where the number does and the rest opens the description, so
// "$1,234.50" is 1 followed by ",234.50".
const Case kCases[] = {
    {"", std::nullopt, ProductError{3001, 0}},
    {" \n\t\r ", std::nullopt, ProductError{3001, 0}},
    {"Widget $5", std::nullopt, ProductError{3001, 0}},
    {"  Widget\n>Gadget $5", std::nullopt, ProductError{3001, 0}},
    {">Widget 5", std::nullopt, ProductError{3002, 1}},
    {"\n\n>Widget 5", std::nullopt, ProductError{3002, 3}},
    {">Widget $12.50 each\nline one\nline two\n>Gadget $3\n",
     std::vector<Item>{{"Widget", 12.5, " each\nline one\nline two\n"}, {"Gadget", 3.0, "\n"}}, std::nullopt},
    {">A $1 some text > more", std::nullopt, ProductError{3002, 17}},
    {">A $1 x>", std::vector<Item>{{"A", 1.0, " x"}}, std::nullopt},
    {">A $1 x> \n", std::nullopt, ProductError{3002, 8}},
    {">", std::vector<Item>{}, std::nullopt},
    {" \n >", std::vector<Item>{}, std::nullopt},
    {">" + k39 + " $1", std::vector<Item>{{k39, 1.0, ""}}, std::nullopt},
    {">  " + k40 + " $1", std::nullopt, ProductError{3003, 3}},
    {">  \n" + k39 + "\t$1", std::vector<Item>{{k39, 1.0, ""}}, std::nullopt},
    {">Widget\nSuper $12", std::vector<Item>{{"Widget\nSuper", 12.0, ""}}, std::nullopt},
    {">Widget $ 5 each", std::vector<Item>{{"Widget", 5.0, " each"}}, std::nullopt},
    {">Same $1\n>Same $2", std::vector<Item>{{"Same", 1.0, "\n"}, {"Same", 2.0, ""}}, std::nullopt},
    {">Price in US$5 only", std::vector<Item>{{"Price in US", 5.0, " only"}}, std::nullopt},
    {">A\rB $1", std::vector<Item>{{"A\rB", 1.0, ""}}, std::nullopt},
    // Price forms.
    {">A $12", std::vector<Item>{{"A", 12.0, ""}}, std::nullopt},
    {">A $1.25e1", std::vector<Item>{{"A", 12.5, ""}}, std::nullopt},
    {">A $\n\n 7\n", std::vector<Item>{{"A", 7.0, "\n"}}, std::nullopt},
    {">A $1,234.50", std::vector<Item>{{"A", 1.0, ",234.50"}}, std::nullopt},
    {">A $12.", std::vector<Item>{{"A", 12.0, "."}}, std::nullopt},
    {">A $1E-2x", std::vector<Item>{{"A", 0.01, "x"}}, std::nullopt},
    {">A $-5", std::nullopt, ProductError{3004, 4}},
    {">A $.50", std::nullopt, ProductError{3004, 4}},
    {">A $ abc", std::nullopt, ProductError{3004, 5}},
    {">A $1E999", std::nullopt, ProductError{3004, 4}},
    // Up to 1e200: past it an order of such items could pass the largest real.
    {">A $1e200", std::vector<Item>{{"A", 1e200, ""}}, std::nullopt},
    {">A $1.0000000000000001e200", std::nullopt, ProductError{3004, 4}},
    {">A $1e300", std::nullopt, ProductError{3004, 4}},
    {">A $1.7976931348623157e308", std::nullopt, ProductError{3004, 4}},
    {">A $5\n>B $x", std::nullopt, ProductError{3004, 10}},
    // Items that would fail without saying why.
    {">$5", std::nullopt, ProductError{3003, 1}},
    {">Widget $", std::nullopt, ProductError{3002, 1}},
    {">Widget $ \n\t", std::nullopt, ProductError{3002, 1}},
    {">Gadget X $3 > $5", std::nullopt, ProductError{3003, 14}},
};

TEST(ProductChecker, Table) {
    set_maximum_line_item_length(40);
    drain();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        auto got = check_product_text(c.text);
        // Must stop the test on a mismatch, since the expected items are dereferenced below.
        ASSERT_EQ(got.has_value(), c.items.has_value());
        if (got) {
            std::vector<rt::TaggedRecord> expected;
            for (const auto& i : *c.items) expected.push_back(record(i));
            EXPECT_EQ(*got, expected);
        }
        auto errors = drain();
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].code, c.error->code);
            EXPECT_EQ(errors[0].position, c.error->position);
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

TEST(ProductChecker, ErrorsWaitOldestFirst) {
    set_maximum_line_item_length(40);
    drain();
    EXPECT_FALSE(check_product_text("x"));
    // A second check leaves the first one's error waiting.
    EXPECT_FALSE(check_product_text(">x"));
    EXPECT_EQ(next_product_error(), (ProductError{3001, 0}));
    EXPECT_EQ(next_product_error(), (ProductError{3002, 1}));
    EXPECT_FALSE(next_product_error());
}

TEST(ProductChecker, LimitIsSetOnce) {
    set_maximum_line_item_length(5);
    EXPECT_TRUE(check_product_text(">abcd $1"));
    EXPECT_FALSE(check_product_text(">abcde $1"));
    EXPECT_EQ(next_product_error(), (ProductError{3003, 1}));
    // Zero takes effect as a limit and refuses even a one-letter name.
    set_maximum_line_item_length(0);
    EXPECT_FALSE(check_product_text(">a $1"));
    EXPECT_EQ(next_product_error(), (ProductError{3003, 1}));
    // Puts back the limit the table relies on.
    set_maximum_line_item_length(40);
}

TEST(ProductChecker, LongTextsKeepExactPositions) {
    set_maximum_line_item_length(40);
    std::string text;
    for (int i = 0; i < 10000; ++i) text += ">Item " + std::to_string(i) + " $1.50\nA description line.\n";
    auto items = check_product_text(text);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->size(), 10000u);
    // The ">" appended next lands one past the present end: 368,890 characters, so position
    // 368,891.
    std::size_t bad = text.size() + 1;
    text += ">Broken 5\n";
    EXPECT_FALSE(check_product_text(text));
    EXPECT_EQ(next_product_error(), (ProductError{3002, bad}));
}

}  // namespace
