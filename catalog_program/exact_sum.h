// The exact sum of a changing collection of 8-byte reals, rounded once: the
// value is the real nearest to the true sum of the amounts added and not
// removed since (ties to even), so it depends only on which amounts the
// collection holds, never on the order in which they came or went.
//
// The finite amounts are kept as one fixed-point integer wide enough for any
// sum of them (from 2^-1074 past 2^1024), so that adding and removing is
// exact; infinities and NaNs are counted apart: removing one takes it away
// again. A sum beyond the largest real is an infinity; +inf and -inf held
// together, or a NaN, give a NaN.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace cp {

class ExactSum {
public:
    ExactSum() = default;
    explicit ExactSum(const std::vector<double>& amounts);

    void add(double amount);
    // Takes away an amount that was added.
    void remove(double amount);
    // The true sum, rounded once to the nearest real; 0.0 (never -0.0) for
    // an exact zero and for no amount at all.
    double value() const;

private:
    static constexpr int kDigitBits = 32;
    static constexpr int kDigits = 68;  // 2176 bits, from 2^-1074 on
    void add_finite(double amount, int sign);
    void carry();

    // Base 2^32, least significant first; a digit can leave [0, 2^32) until
    // the next carry, which `pending_` counts down to.
    std::array<std::int64_t, kDigits> digits_{};
    int pending_ = 0;
    std::int64_t positive_infinities_ = 0;
    std::int64_t negative_infinities_ = 0;
    std::int64_t nans_ = 0;
};

// The amounts' sum as ExactSum gives it.
double exact_sum(const std::vector<double>& amounts);

}  // namespace cp
