#include "catalog_program/exact_sum.h"

#include <bit>
#include <cmath>
#include <limits>

namespace cp {
namespace {

constexpr std::int64_t kDigitMask = 0xFFFFFFFF;
// Each add moves a digit by less than 2^32: carried this often, no digit
// comes near 2^63.
constexpr int kCarryEvery = 1 << 30;
// The least real above zero, 2^-1074, is the integer's unit.
constexpr int kUnitExponent = -1074;

template <std::size_t N>
void carry_digits(std::array<std::int64_t, N>& d) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const std::int64_t c = d[i] >> 32;  // rounds down, also below zero
        d[i] &= kDigitMask;
        d[i + 1] += c;
    }
}

template <std::size_t N>
bool bit(const std::array<std::int64_t, N>& d, int k) {
    return (d[static_cast<std::size_t>(k / 32)] >> (k % 32)) & 1;
}

// Whether any bit below bit k is set.
template <std::size_t N>
bool any_below(const std::array<std::int64_t, N>& d, int k) {
    const auto q = static_cast<std::size_t>(k / 32);
    if (d[q] & ((std::int64_t{1} << (k % 32)) - 1)) return true;
    for (std::size_t j = 0; j < q; ++j)
        if (d[j]) return true;
    return false;
}

}  // namespace

ExactSum::ExactSum(const std::vector<double>& amounts) {
    for (double a : amounts) add(a);
}

void ExactSum::add(double amount) {
    if (std::isnan(amount))
        ++nans_;
    else if (std::isinf(amount))
        ++(amount > 0 ? positive_infinities_ : negative_infinities_);
    else
        add_finite(amount, 1);
}

void ExactSum::remove(double amount) {
    if (std::isnan(amount))
        --nans_;
    else if (std::isinf(amount))
        --(amount > 0 ? positive_infinities_ : negative_infinities_);
    else
        add_finite(amount, -1);
}

void ExactSum::add_finite(double amount, int sign) {
    const auto bits = std::bit_cast<std::uint64_t>(amount);
    const auto exponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponent == 0 && mantissa == 0) return;
    if (exponent) mantissa |= std::uint64_t{1} << 52;
    // amount = mantissa * 2^(shift - 1074); the 53 bits span three digits.
    const int shift = exponent ? exponent - 1 : 0;
    const auto i = static_cast<std::size_t>(shift / kDigitBits);
    const int offset = shift % kDigitBits;
    const std::uint64_t above = mantissa >> (kDigitBits - offset);
    const std::int64_t s = (bits >> 63 ? -1 : 1) * sign;
    digits_[i] += s * static_cast<std::int64_t>((mantissa << offset) & kDigitMask);
    digits_[i + 1] += s * static_cast<std::int64_t>(above & kDigitMask);
    digits_[i + 2] += s * static_cast<std::int64_t>(above >> 32);
    if (++pending_ >= kCarryEvery) carry();
}

void ExactSum::carry() {
    carry_digits(digits_);
    pending_ = 0;
}

double ExactSum::value() const {
    if (nans_ > 0 || (positive_infinities_ > 0 && negative_infinities_ > 0))
        return std::numeric_limits<double>::quiet_NaN();
    if (positive_infinities_ > 0) return std::numeric_limits<double>::infinity();
    if (negative_infinities_ > 0) return -std::numeric_limits<double>::infinity();

    auto d = digits_;
    carry_digits(d);
    // Every digit in [0, 2^32) now, but the top one, which holds the sign.
    const bool negative = d.back() < 0;
    if (negative) {
        for (auto& digit : d) digit = -digit;
        carry_digits(d);
    }
    int top = kDigits - 1;
    while (top >= 0 && d[static_cast<std::size_t>(top)] == 0) --top;
    if (top < 0) return 0.0;
    const int highest =
        top * kDigitBits + static_cast<int>(std::bit_width(static_cast<std::uint64_t>(d[static_cast<std::size_t>(top)]))) - 1;

    double magnitude;
    if (highest <= 52) {
        // Fewer than 54 bits: the real holds them as they are (subnormal
        // below 2^-1022).
        const auto whole = static_cast<std::uint64_t>(d[0]) | static_cast<std::uint64_t>(d[1]) << 32;
        magnitude = std::ldexp(static_cast<double>(whole), kUnitExponent);
    } else {
        // The 53 bits from the highest down, rounded to nearest, ties to
        // even, on the bits below them.
        const int lowest = highest - 52;
        std::uint64_t mantissa = 0;
        for (int k = highest; k >= lowest; --k) mantissa = mantissa << 1 | (bit(d, k) ? 1 : 0);
        if (bit(d, lowest - 1) && ((mantissa & 1) || any_below(d, lowest - 1))) ++mantissa;
        // At most 2^53, and at 2^-1021 or above: exact unless beyond the
        // largest real, which gives an infinity.
        magnitude = std::ldexp(static_cast<double>(mantissa), lowest + kUnitExponent);
    }
    return negative ? -magnitude : magnitude;
}

double exact_sum(const std::vector<double>& amounts) { return ExactSum(amounts).value(); }

}  // namespace cp
