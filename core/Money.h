#pragma once

// Currency values with exactly four decimals, never floating point; every
// conversion and rounding is named where it is used.

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vrmx {

// An amount of money as a 64-bit count of ten-thousandths: prices, amounts and
// the stock values an average cost divides are summed and carried with
// exactly four decimals, as the business rules want; the average cost itself
// (库存均价) is stored as the unrounded quotient, a double. Conversions from
// floating point round half to even at the fourth decimal; the two-decimal
// rounding of stored amounts and displayed figures rounds half away from zero.
// Each rounding is named where it is used.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { Money m; m.m_units = units; return m; }

    // The largest price, amount or cost the program takes: 13 integer digits
    // and two decimals, 9 999 999 999 999.99. The file keeps money as doubles
    // that the program writes, reads and shows with 15 significant digits, so
    // up to here every figure comes back to the cent; beyond it the cents
    // would be lost without a word. Entries and saves refuse larger values.
    static constexpr Money max() { return fromUnits(99'999'999'999'999'900); }
    // |value| ≤ max().
    constexpr bool withinMax() const { return m_units >= -max().m_units && m_units <= max().m_units; }
    // The message for a value beyond max(): `subject` + "超出允许的范围（最大为9999999999999.99）！"
    // ("第3行的金额超出允许的范围……").
    static QString beyondMaxText(const QString& subject);

    // Half to even at four decimals (the rounding of a currency value).
    // Throws RangeError for a value that is not finite or too large for the
    // type (beyond ±922 337 203 685 477.5807): no value ever becomes 0 silently.
    static Money fromDouble(double value);
    // A number as the two-decimal amount that is stored and shown: its
    // 15-significant-digit decimal form rounded half away from zero (as
    // fmt::f2 shows it). nullopt when the number is not finite or the amount
    // is beyond max().
    static std::optional<Money> amount(double value);
    // Parses a decimal text such as "12.5", "-3", "−3", " 7.125 ", "1e3" (as
    // fmt::parseNumber reads a number); false when
    // it is no number or too large for the type.
    static bool parse(const QString& text, Money* out);

    // A value the type cannot hold, with a Chinese description.
    class RangeError : public std::range_error {
    public:
        RangeError();
    };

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
