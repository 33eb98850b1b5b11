// A stored product shown as revise text reads back, through the product
// checker, as the very same record.
#include <gtest/gtest.h>

#include <string>

#include "catalog_store/products/product_checker.h"
#include "kit/screens/revise_text.h"

namespace {

// Builds product records and checks that their text form loses nothing: revise_text writes a
// record out, price_text chooses the digits of its price, and check_product_text must read the
// same record back. Field order matters as records are compared whole: line, price, desc.
rt::TaggedRecord product(std::string line, double price, std::string desc) {
    return {{rt::FieldText{"line", std::move(line)}, rt::FieldReal{"price", price},
             rt::FieldText{"desc", std::move(desc)}}};
}

TEST(ReviseText, WritesTheLineTabDollarAndTwoDecimals) {
    // The description follows the price with nothing put between them, so the blank after $4.50 is
    // the description's own first character.
    EXPECT_EQ(kit::revise_text(product("Widget", 4.5, " fine\nwidget\n")), ">Widget\t$4.50 fine\nwidget\n");
    EXPECT_EQ(kit::revise_text(product("Gadget", 1234.5, "")), ">Gadget\t$1234.50");
}

TEST(ReviseText, PriceIsTheShortestTextThatReadsBack) {
    struct Case {
        double price;
        const char* following;
        const char* text;
    };
    // At least two decimals are written, and more only where the value needs them: 12.345 keeps
    // three, while 0.1 + 0.2 needs seventeen to read back as the same double. In the last two
    // cases plain digits would run into the description, as in 100000.00E5, so the price carries
    // its own exponent and the number ends there.
    const Case cases[] = {
        {4.5, "", "4.50"},
        {12.0, " each", "12.00"},
        {12.345, "", "12.345"},
        {0.1 + 0.2, "", "0.30000000000000004"},
        {1e-7, "", "0.0000001"},
        {1e20, "", "100000000000000000000.00"},
        // A description that a number would take on as its exponent.
        {100000.0, "E5 units", "1e05"},
        {1.5e-7, "e-3", "1.5e-07"},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::price_text(c.price, c.following), c.text) << c.price;
}

TEST(ReviseText, ReadsBackAsTheSameRecord) {
    cs::set_maximum_line_item_length(40);
    const rt::TaggedRecord records[] = {
        product("Widget", 4.5, " fine\nwidget\n"),
        product("Two\nline item", 0.1 + 0.2, "\n"),
        product("Wrapped\rline", 12.345, ""),
        product("Tiny", 1e-7, " a price below a cent"),
        product("Huge", 1e20, " for the rich\n"),
        product("Exponent", 100000.0, "E5 units"),
        product("Point", 12.0, ".5 is not part of the price"),
        product("Letters", 3.0, "each"),
    };
    for (const auto& r : records) {
        std::string text = kit::revise_text(r);
        auto items = cs::check_product_text(text);
        ASSERT_TRUE(items) << text;
        // A line break inside the line item or the description must not split the record into two
        // items.
        ASSERT_EQ(items->size(), 1u) << text;
        EXPECT_EQ(items->front(), r) << text;
    }
}

}  // namespace
