/*
 * Checks that exact_sum over a list, and ExactSum while amounts are added and removed, give the
 * mathematically exact sum rounded a single time to a double. Fixed cases cover ties, subnormals
 * and overflow, summed forwards and backwards; random rounds then compare a running ExactSum with
 * exact_sum over the amounts still in it. Infinities, NaNs and an overflowing total come last and
 * must leave the finite amounts intact once they are removed.
 */
#include "catalog_program/exact_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

using cp::ExactSum;
using cp::exact_sum;

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();  // 2^-1074
constexpr double kMin = std::numeric_limits<double>::min();          // 2^-1022
constexpr double kInf = std::numeric_limits<double>::infinity();

// Comparing bits tells 0.0 from -0.0, which == treats as equal, and allows no tolerance in the
// last place.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The true sum rounded once, to nearest and ties to even.
TEST(ExactSum, GivesTheTrueSumRoundedOnce) {
    const double one_up = std::nextafter(1.0, 2.0);  // 1 + 2^-52
    // Half the gap between 1.0 and one_up, so 1.0 + half_ulp is an exact tie. In the table 2^970
    // plays the same part for kMax, whose last bit is worth 2^971.
    const double half_ulp = std::ldexp(1.0, -53);
    const struct {
        const char* what;
        std::vector<double> amounts;
        double sum;
    } cases[] = {
        {"nothing", {}, 0.0},
        {"one amount", {10.30 * 5}, 10.30 * 5},
        {"added one at a time gives 0.6000000000000001", {0.1, 0.2, 0.3}, 0.6},
        {"added one at a time gives 0.9999999999999999", std::vector<double>(10, 0.1), 1.0},
        {"cents on large amounts", {10.30 * 5, 19.99 * 3, 0.10 * 7, 10.30, 19.99 * 9999, 0.10 * 13},
         0x1.86a1e3d70a3d6p+17},
        {"cancelled amounts", {2.675 * 3, 1234.5678 * 17, -1234.5678 * 17, 0.01}, 0x1.011eb851eb851p+3},
        {"1e16 + 1 - 1e16", {1e16, 1.0, -1e16}, 1.0},
        {"huge amounts that cancel keep a tiny one", {1e300, kTiny, -1e300}, kTiny},
        {"a tie goes to the even real below", {1.0, half_ulp}, 1.0},
        {"a tie goes to the even real above", {one_up, half_ulp}, std::nextafter(one_up, 2.0)},
        {"just above a tie", {1.0, half_ulp, kTiny}, one_up},
        {"subnormals", {kTiny, kTiny, kTiny}, 3 * kTiny},
        {"into the subnormals", {kMin, -kTiny}, std::nextafter(kMin, 0.0)},
        {"negative", {-0.1, -0.2, -0.7}, -1.0},
        {"beyond the largest real on the way", {kMax, kMax, -kMax}, kMax},
        {"half an ulp over the largest real", {kMax, std::ldexp(1.0, 970)}, kInf},
        {"less than half an ulp over it", {kMax, std::ldexp(1.0, 970), -kTiny}, kMax},
        {"half an ulp under the most negative real", {-kMax, -std::ldexp(1.0, 970)}, -kInf},
        {"twice the largest real", {kMax, kMax}, kInf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bits(exact_sum(c.amounts)), bits(c.sum)) << exact_sum(c.amounts);
        // The exact sum does not depend on order, so the reversed list must give the same bits,
        // even where a partial sum in one direction passes kMax.
        std::vector<double> reversed(c.amounts.rbegin(), c.amounts.rend());
        EXPECT_EQ(bits(exact_sum(reversed)), bits(c.sum));
    }
}

// Plain addition of -0.0 to -0.0 keeps the sign bit; here a zero sum must come out as +0.0,
// whether from no amounts, -0.0 alone or a cancellation.
TEST(ExactSum, ZeroIsPositive) {
    for (const auto& amounts : {std::vector<double>{}, {-0.0}, {1.5, -1.5}, {-0.1, 0.1, -0.0}}) {
        EXPECT_EQ(bits(exact_sum(amounts)), bits(0.0));
    }
    ExactSum sum;
    sum.add(-2.5);
    sum.remove(-2.5);
    EXPECT_EQ(bits(sum.value()), bits(0.0));
}

// Amounts added and removed in any order give the bits of the sum made
// afresh of those that stay.
TEST(ExactSum, AddingAndRemovingInAnyOrderGivesTheFreshSum) {
    // The fixed seed repeats the same rounds on every run, so a failing round number can be
    // reproduced.
    std::mt19937_64 random(7);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // A quantity of 1 to 9999 times a price of 0.99 to 1000.98.
    auto money = [&] { return (1 + below(9999)) * (below(100000) / 100.0 + 0.99); };
    auto any_finite = [&] {
        double x;
        // Random bits with an all-ones exponent are an infinity or a NaN, so those are drawn
        // again.
        do x = std::bit_cast<double>(random());
        while (!std::isfinite(x));
        return x;
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Rounds 3, 7, 11 and so on draw from the whole finite range; round 15 also gets a
        // cancellation.
        const bool wide = round % 4 == 3;
        std::vector<double> amounts(static_cast<std::size_t>(1 + below(60)));
        for (auto& a : amounts) a = wide ? any_finite() : money();
        if (round % 5 == 0) amounts.push_back(-amounts.front());  // a cancellation

        ExactSum kept;
        std::vector<double> in;
        std::vector<double> order = amounts;
        std::shuffle(order.begin(), order.end(), random);
        for (double a : order) {
            kept.add(a);
            in.push_back(a);
            // Now and then one goes again: a quantity replaced.
            if (below(3) == 0) {
                // The amount just pushed keeps `in` non-empty, so below() gets at least 1. It may
                // itself be drawn, which can leave both sides empty.
                const auto k = static_cast<std::size_t>(below(static_cast<int>(in.size())));
                kept.remove(in[k]);
                in.erase(in.begin() + static_cast<std::ptrdiff_t>(k));
            }
            std::vector<double> fresh = in;
            std::shuffle(fresh.begin(), fresh.end(), random);
            ASSERT_EQ(bits(kept.value()), bits(exact_sum(fresh)));
        }
        // Wide rounds are left out because an absolute tolerance means nothing at their
        // magnitudes. At most 61 money amounts stay near 6e8, where a double's last bit is about
        // 1.2e-7, well under 1e-6.
        if (!wide && !in.empty()) {
            // Money amounts: within a hair of the sum of long doubles.
            long double near = 0;
            for (double a : in) near += a;
            EXPECT_NEAR(kept.value(), static_cast<double>(near), 1e-6);
        }
    }
}

// Infinities and NaNs are no amounts of an order, but they neither crash
// nor stay once taken away again.
TEST(ExactSum, InfinitiesAndNaNsCountApart) {
    ExactSum sum;
    sum.add(2.5);
    sum.add(kInf);
    EXPECT_EQ(sum.value(), kInf);
    sum.add(-kInf);
    EXPECT_TRUE(std::isnan(sum.value()));
    sum.remove(kInf);
    EXPECT_EQ(sum.value(), -kInf);
    sum.remove(-kInf);
    EXPECT_EQ(sum.value(), 2.5);
    sum.add(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(sum.value()));
    // A NaN compares unequal to itself, so this removal cannot rest on finding an equal value.
    sum.remove(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(sum.value(), 2.5);

    // A sum beyond the largest real comes back when an amount goes.
    sum.add(kMax);
    // This infinity comes only from rounding a total that is too large, so unlike an added kInf it
    // goes once one kMax is removed.
    sum.add(kMax);
    EXPECT_EQ(sum.value(), kInf);
    sum.remove(kMax);
    EXPECT_EQ(sum.value(), kMax);  // 2.5 is far below its last bit
    sum.remove(kMax);
    EXPECT_EQ(sum.value(), 2.5);
}

}  // namespace
