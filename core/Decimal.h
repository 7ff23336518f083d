#pragma once

// Exact decimals for report figures: the decimal a double stands for, and
// sums and nets of them that never leave a binary residue.

#include "core/Money.h"

#include <cstdint>

namespace vrmx {

// The decimal a double stands for: its 15-significant-digit form, what the
// program shows of a number (0.1 + 0.2 stands for 0.3), as mantissa ×
// 10^exponent with no trailing zeros in the mantissa (|mantissa| < 10^15).
// The common case (a value of a few decimals between 10^-4 and 10^15) is
// found with a handful of multiplications, never through text; `fast` says
// it was. False for a value that is not finite.
struct Decimal15 {
    std::int64_t mantissa = 0;
    int exponent = 0;
    bool fast = false;
};
bool decimal15(double value, Decimal15* out);

// An exact decimal number: a count of units of 10^-scale in 128 bits. The
// report figures that are added up or netted (quantities, the sales and cost
// sums of the profit reports, totals of shown amounts) are carried in it, so
// that a total is the decimal result of the figures it adds: 0.12 + 0.24 is
// 0.36, and 0.1 + 0.2 − 0.3 is 0, never a binary residue such as 5.55e-17.
//
// A value beyond its reach (more than 30 decimals, magnitudes beyond 10^35,
// or not finite) is carried as a double instead, and stays one through every
// sum it enters; isExact() tells.
class Decimal {
public:
    constexpr Decimal() = default;
    static Decimal of(double value); // the 15-significant-digit decimal
    static Decimal of(Money value); // exactly
    static Decimal ofUnits(std::int64_t units, int scale);

    bool isExact() const { return !m_inexact; }
    int sign() const;

    // The nearest double (for a decimal of at most 15 significant digits, the
    // double whose 15-digit form it is).
    double toDouble() const;
    // Half to even at four decimals, as Money::fromDouble rounds.
    Money toMoney() const;
    // Rounded to `decimals` places, half away from zero (the "0.00" of a display).
    Decimal roundedTo(int decimals) const;

    // "0.00": two decimals, half away from zero, never "-0.00"; the same text
    // as fmt::f2 of the double the decimal stands for.
    QString text2() const;
    // Plain number text, as fmt::plain shows the double the decimal stands for.
    QString plainText() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const { return *this + (-o); }
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }

private:
    static Decimal inexact(double value);
    // At least `scale` decimals; false when the units would overflow.
    bool rescale(int scale);
    // Digits of |units| without sign.
    std::string digits() const;

    __int128 m_units = 0;
    int m_scale = 0;
    bool m_inexact = false;
    double m_double = 0;
};

} // namespace vrmx
