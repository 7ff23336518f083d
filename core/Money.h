#pragma once

#include <QString>
#include <compare>
#include <cstdint>

namespace vrmx {

// An amount of money as a 64-bit count of ten-thousandths: prices, amounts and
// average costs are summed and carried with exactly four decimals, as the
// business rules want. Conversions from floating point round half to even at
// the fourth decimal; the two-decimal rounding of stored amounts and displayed
// figures rounds half away from zero. Each rounding is named where it is used.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { Money m; m.m_units = units; return m; }
    // Half to even at four decimals (the rounding of a currency value).
    static Money fromDouble(double value);
    // Parses a decimal text such as "12.5", "-3", " 7.125 "; false when it is no number.
    static bool parse(const QString& text, Money* out);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    constexpr bool isZero() const { return m_units == 0; }

    // Rounded to two decimals, half away from zero (the "0.00" of stored amounts).
    Money roundedTo2() const;
    // value × factor rounded half to even at four decimals.
    Money times(double factor) const;
    // value ÷ divisor rounded half to even at four decimals; divisor must not be 0.
    Money dividedBy(double divisor) const;

    // "0.00": two decimals, half away from zero, no grouping, "-" for negatives.
    QString toString2() const;
    // Plain decimal text with up to four decimals and no trailing zeros ("7.5", "12").
    QString toPlainString() const;

    constexpr Money operator-() const { return fromUnits(-m_units); }
    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money& operator+=(Money o) { m_units += o.m_units; return *this; }
    Money& operator-=(Money o) { m_units -= o.m_units; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t m_units = 0;
};

} // namespace vrmx
