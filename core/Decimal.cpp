#include "core/Decimal.h"

#include "core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace vrmx {

namespace {

constexpr double kPow10[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

// Largest scale and magnitude an exact decimal keeps; beyond them a figure is
// carried as a double.
constexpr int kMaxScale = 30;

__int128 pow10i(int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

const __int128 kLimit = pow10i(37);

__int128 abs128(__int128 v)
{
    return v < 0 ? -v : v;
}

} // namespace

bool decimal15(double value, Decimal15* out)
{
    if (!std::isfinite(value))
        return false;
    if (value == 0) {
        *out = { 0, 0, true };
        return true;
    }
    const double a = std::fabs(value);
    std::int64_t m = 0;
    int e = 0;
    bool found = false;
    if (a >= 1e-4 && a < 1e15) {
        // The fewest decimals d whose decimal r × 10^-d has a as its nearest
        // double: with at most 15 digits that decimal is the 15-digit form
        // (a double tells 15 significant digits apart). r / 10^d is correctly
        // rounded, both being exact.
        int first = 0;
        if (a < 1e13) {
            // Most figures are amounts and prices of at most two decimals:
            // two are tried first. Below 10^13 a decimal of fewer passes this
            // test as well, as the same digits followed by zeros (dropped
            // below), and one that fails it has more than two.
            const double r = std::nearbyint(a * 100);
            if (r != 0 && r / 100 == a) {
                m = std::int64_t(r);
                e = -2;
                found = true;
            }
            first = 3;
        }
        for (int d = first; !found && d <= 18; ++d) {
            const double y = a * kPow10[d];
            if (y >= 1e15)
                break;
            const double r = std::nearbyint(y);
            if (r != 0 && r / kPow10[d] == a) {
                m = std::int64_t(r);
                e = -d;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        // Fifteen significant digits, correctly rounded: "d.ddddddddddddddde±X".
        char buf[40];
        const auto res = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
        *res.ptr = '\0';
        const char* p = buf;
        for (; p < res.ptr && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9')
                m = m * 10 + (*p - '0');
        e = std::atoi(p + 1) - 14;
    }
    while (m != 0 && m % 10 == 0) {
        m /= 10;
        ++e;
    }
    *out = { value < 0 ? -m : m, e, found };
    return true;
}

Decimal Decimal::inexact(double value)
{
    Decimal d;
    d.m_inexact = true;
    d.m_double = value;
    return d;
}

Decimal Decimal::of(double value)
{
    Decimal15 d;
    if (!decimal15(value, &d))
        return inexact(value);
    Decimal r;
    if (d.exponent >= 0) {
        if (d.exponent > 20)
            return inexact(value);
        r.m_units = __int128(d.mantissa) * pow10i(d.exponent);
    } else {
        if (-d.exponent > kMaxScale)
            return inexact(value);
        r.m_units = d.mantissa;
        r.m_scale = -d.exponent;
    }
    return r;
}

Decimal Decimal::of(Money value)
{
    return ofUnits(value.units(), 4);
}

Decimal Decimal::ofUnits(std::int64_t units, int scale)
{
    Decimal d;
    d.m_units = units;
    d.m_scale = scale;
    return d;
}

int Decimal::sign() const
{
    if (m_inexact)
        return m_double > 0 ? 1 : (m_double < 0 ? -1 : 0);
    return m_units > 0 ? 1 : (m_units < 0 ? -1 : 0);
}

bool Decimal::rescale(int scale)
{
    if (scale <= m_scale)
        return true;
    const __int128 factor = pow10i(scale - m_scale);
    if (abs128(m_units) > kLimit / factor)
        return false;
    m_units *= factor;
    m_scale = scale;
    return true;
}

Decimal Decimal::operator-() const
{
    Decimal d = *this;
    d.m_units = -d.m_units;
    d.m_double = -d.m_double;
    return d;
}

Decimal Decimal::operator+(const Decimal& o) const
{
    if (m_inexact || o.m_inexact)
        return inexact(toDouble() + o.toDouble());
    Decimal a = *this;
    Decimal b = o;
    const int scale = std::max(a.m_scale, b.m_scale);
    if (!a.rescale(scale) || !b.rescale(scale))
        return inexact(toDouble() + o.toDouble());
    a.m_units += b.m_units;
    if (abs128(a.m_units) > kLimit)
        return inexact(toDouble() + o.toDouble());
    return a;
}

std::string Decimal::digits() const
{
    __int128 v = abs128(m_units);
    std::string s;
    do {
        s += char('0' + int(v % 10));
        v /= 10;
    } while (v != 0);
    return std::string(s.rbegin(), s.rend());
}

double Decimal::toDouble() const
{
    if (m_inexact)
        return m_double;
    constexpr __int128 Exact = __int128(1) << 53;
    if (abs128(m_units) <= Exact && m_scale <= 22)
        return double(std::int64_t(m_units)) / kPow10[m_scale];
    std::string text = digits();
    text += 'e';
    text += std::to_string(-m_scale);
    const double magnitude = std::strtod(text.c_str(), nullptr);
    return m_units < 0 ? -magnitude : magnitude;
}

Money Decimal::toMoney() const
{
    if (m_inexact)
        return Money::fromDouble(m_double);
    __int128 units = m_units;
    if (m_scale <= 4) {
        units *= pow10i(4 - m_scale);
    } else {
        const __int128 divisor = pow10i(m_scale - 4);
        __int128 q = units / divisor;
        const __int128 twice = 2 * abs128(units % divisor);
        if (twice > divisor || (twice == divisor && q % 2 != 0))
            q += units < 0 ? -1 : 1;
        units = q;
    }
    constexpr __int128 Largest = std::numeric_limits<std::int64_t>::max();
    if (abs128(units) > Largest)
        throw Money::RangeError();
    return Money::fromUnits(std::int64_t(units));
}

Decimal Decimal::roundedTo(int decimals) const
{
    if (m_inexact) {
        const Decimal exact = of(m_double);
        return exact.m_inexact ? exact : exact.roundedTo(decimals);
    }
    if (m_scale <= decimals)
        return *this;
    const __int128 divisor = pow10i(m_scale - decimals);
    Decimal r;
    r.m_units = m_units / divisor;
    if (2 * abs128(m_units % divisor) >= divisor)
        r.m_units += m_units < 0 ? -1 : 1;
    r.m_scale = decimals;
    return r;
}

namespace {

// A decimal small enough for 64 bits, its trailing zeros dropped: what the
// displays below work on. False when the value is beyond it.
struct Narrow {
    std::int64_t magnitude = 0; // |units|
    int scale = 0;
    bool negative = false;
    int digitCount = 1;
};

bool narrowOf(__int128 units, int scale, Narrow* out)
{
    constexpr __int128 Max = 999'999'999'999'999'999LL;
    const __int128 a = units < 0 ? -units : units;
    if (a > Max || scale > 18)
        return false;
    Narrow n;
    n.magnitude = std::int64_t(a);
    n.scale = scale;
    n.negative = units < 0;
    while (n.scale > 0 && n.magnitude % 10 == 0) {
        n.magnitude /= 10;
        --n.scale;
    }
    while (n.digitCount < 19 && n.magnitude >= fmt::kPowersOfTen[n.digitCount])
        ++n.digitCount;
    *out = n;
    return true;
}

// Where the display of a double is its 15-digit decimal without an
// exponent: 10^-4 ≤ |value| < 10^15 (or 0), and at most 15 significant digits.
bool shownAsItIs(const Narrow& n)
{
    if (n.magnitude == 0)
        return true;
    const int whole = n.digitCount - n.scale;
    return n.digitCount <= 15 && whole <= 15 && whole >= -3;
}

} // namespace

QString Decimal::text2() const
{
    Narrow n;
    if (m_inexact || !narrowOf(m_units, m_scale, &n) || !shownAsItIs(n))
        return fmt::f2(toDouble());
    // Half away from zero at the second decimal, on the exact value.
    std::int64_t cents = n.magnitude;
    if (n.scale <= 2) {
        cents *= fmt::kPowersOfTen[2 - n.scale];
    } else {
        const std::int64_t divisor = fmt::kPowersOfTen[n.scale - 2];
        const std::int64_t rest = cents % divisor;
        cents /= divisor;
        if (2 * rest >= divisor)
            ++cents;
    }
    return fmt::pointedDigits(cents, 2, n.negative && cents != 0);
}

QString Decimal::plainText() const
{
    Narrow n;
    if (m_inexact || !narrowOf(m_units, m_scale, &n) || !shownAsItIs(n))
        return fmt::plain(toDouble());
    return fmt::pointedDigits(n.magnitude, n.scale, n.negative && n.magnitude != 0);
}

} // namespace vrmx
