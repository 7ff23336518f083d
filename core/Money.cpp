#include "core/Money.h"

#include "core/Decimal.h"
#include "core/Format.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vrmx {

namespace {

// Rounds a scaled value to an integer, half to even, whatever the current
// floating-point rounding mode is.
std::int64_t roundHalfEven(long double scaled)
{
    long double floorV = std::floor(scaled);
    long double diff = scaled - floorV;
    std::int64_t base = std::int64_t(floorV);
    if (diff > 0.5L)
        return base + 1;
    if (diff < 0.5L)
        return base;
    return (base % 2 == 0) ? base : base + 1;
}

// Divides units by a power of ten, rounding half away from zero.
std::int64_t divRoundHalfAway(std::int64_t units, std::int64_t divisor)
{
    std::int64_t q = units / divisor;
    std::int64_t r = units % divisor;
    if (2 * (r < 0 ? -r : r) >= divisor)
        q += units < 0 ? -1 : 1;
    return q;
}

// The integer nearest to `magnitude` × 10^`digits` (2 or 4), read from the
// binary value, where it is certainly the integer that the rounding of the
// value's 15-significant-digit decimal form gives; nullopt near a halfway
// point (a decimal tie such as 2.675) or where the 15 digits end at or above
// the rounding place: only the digits can tell those. Spares the everyday
// figure the detour through text.
std::optional<std::int64_t> nearestScaled(double magnitude, int digits)
{
    static constexpr double Pow10[]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    // 10^e ≤ magnitude (e = 0 below 1): the 15-digit form lies within half a
    // unit of its 15th digit, 10^(e − 14) / 2, of the value; scaled, twice that
    // is the margin kept from the halfway point.
    int e = 0;
    while (e < 15 && magnitude >= Pow10[e + 1])
        ++e;
    const int marginExponent = e - 14 + digits;
    if (marginExponent >= 0)
        return std::nullopt;
    const double margin = 1 / Pow10[-marginExponent];
    const double scale = Pow10[digits];
    const double scaled = magnitude * scale;
    if (!(scaled < 0x1p52))
        return std::nullopt;
    // magnitude × scale = scaled + error exactly; scaled − whole is exact below 2^52.
    const double error = std::fma(magnitude, scale, -scaled);
    const double whole = std::floor(scaled);
    const double fraction = (scaled - whole) + error;
    if (fraction < 0.5 - margin)
        return std::int64_t(whole);
    if (fraction > 0.5 + margin)
        return std::int64_t(whole) + 1;
    return std::nullopt;
}

} // namespace

Money::RangeError::RangeError() : std::range_error(beyondMaxText(QStringLiteral("金额")).toStdString()) {}

QString Money::beyondMaxText(const QString& subject)
{
    return subject + QStringLiteral("超出允许的范围（最大为%1）！").arg(max().toString2());
}

Money Money::fromDouble(double value)
{
    // Beyond ±(2^63 − 1) ten-thousandths the type cannot count.
    constexpr long double Limit = static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    if (!std::isfinite(value) || !(std::fabs(static_cast<long double>(value) * Scale) < Limit))
        throw RangeError();
    // Round the 15-significant-digit decimal form, so that a double such as
    // 0.1 + 0.2 counts as the 0.3 it stands for and no binary residue decides
    // a tie; half to even on the digits beyond the fourth decimal.
    Decimal15 d;
    if (decimal15(value, &d) && d.fast) {
        std::int64_t units = d.mantissa;
        if (d.exponent >= -4) {
            for (int i = d.exponent; i > -4; --i)
                units *= 10;
            return fromUnits(units);
        }
        std::int64_t divisor = 1;
        for (int i = d.exponent; i < -4; ++i)
            divisor *= 10;
        std::int64_t q = units / divisor;
        const std::int64_t twice = 2 * std::llabs(units % divisor);
        if (twice > divisor || (twice == divisor && q % 2 != 0))
            q += units < 0 ? -1 : 1;
        return fromUnits(q);
    }
    // A figure of many digits, such as an average cost times a quantity,
    // away from a halfway point.
    if (const auto units = nearestScaled(std::fabs(value), 4))
        return fromUnits(value < 0 ? -*units : *units);
    Money m;
    const QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('e')) && parse(text, &m))
        return m;
    return fromUnits(roundHalfEven(static_cast<long double>(value) * Scale));
}

std::optional<Money> Money::amount(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return std::nullopt;
    Money m;
    if (const auto cents = nearestScaled(std::fabs(value), 2))
        m = fromUnits((value < 0 ? -*cents : *cents) * (Scale / 100));
    else if (!parse(fmt::f2(value), &m))
        return std::nullopt;
    if (!m.withinMax())
        return std::nullopt;
    return m;
}

bool Money::parse(const QString& input, Money* out)
{
    const std::optional<fmt::NumberParts> parts = fmt::numberParts(input);
    if (!parts)
        return false;
    if (!parts->exponent) {
        // A plain decimal is taken exactly, on its digits.
        QStringView intPart = parts->integer;
        while (intPart.size() > 1 && intPart.startsWith(u'0'))
            intPart = intPart.sliced(1);
        // More than fits into 2^63 − 1 ten-thousandths is no value of the type.
        if (intPart.size() > 15)
            return false;
        const QStringView fracPart = parts->fraction;
        std::int64_t whole = 0;
        for (const QChar c : intPart)
            whole = whole * 10 + c.digitValue();
        std::int64_t fraction = 0;
        for (int i = 0; i < 4; ++i)
            fraction = fraction * 10 + (i < fracPart.size() ? fracPart.at(i).digitValue() : 0);
        constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
        if (whole > (Largest - fraction) / Scale)
            return false;
        std::int64_t units = whole * Scale + fraction;
        // Half to even on the digits beyond the fourth decimal.
        if (fracPart.size() > 4) {
            const QStringView rest = fracPart.sliced(4);
            const int first = rest.at(0).digitValue();
            bool tail = false;
            for (const QChar c : rest.sliced(1))
                tail |= c != u'0';
            if (first > 5 || (first == 5 && (tail || units % 2 != 0))) {
                if (units == Largest)
                    return false;
                ++units;
            }
        }
        *out = fromUnits(parts->negative ? -units : units);
        return true;
    }
    // An exponent: the value as fmt reads it.
    double value = 0;
    if (!fmt::parseNumber(input, &value))
        return false;
    try {
        *out = fromDouble(value);
    } catch (const RangeError&) {
        return false;
    }
    return true;
}

Money Money::roundedTo2() const
{
    return fromUnits(divRoundHalfAway(m_units, 100) * 100);
}

Money Money::times(double factor) const
{
    return fromDouble(toDouble() * factor);
}

Money Money::dividedBy(double divisor) const
{
    return fromDouble(toDouble() / divisor);
}

QString Money::toString2() const
{
    const std::int64_t cents = divRoundHalfAway(m_units, 100);
    const std::int64_t a = cents < 0 ? -cents : cents;
    QString s = QString::number(a / 100) + QLatin1Char('.')
                + QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
    return cents < 0 ? QLatin1Char('-') + s : s;
}

QString Money::toPlainString() const
{
    const std::int64_t a = m_units < 0 ? -m_units : m_units;
    QString s = QString::number(a / Scale);
    QString frac = QString::number(a % Scale).rightJustified(4, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        s += QLatin1Char('.') + frac;
    return m_units < 0 ? QLatin1Char('-') + s : s;
}

} // namespace vrmx
