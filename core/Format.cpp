#include "core/Format.h"

#include "core/Decimal.h"
#include "core/Money.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vrmx::fmt {

namespace {

bool allZero(const QString& digits)
{
    for (QChar c : digits)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

} // namespace

bool RoundedDigits::isZero() const
{
    return allZero(whole) && allZero(fraction);
}

namespace {

// The digits of n (n ≥ 0), at least `atLeast` of them, right-aligned to
// `end`; returns the first.
char* writeDigits(std::int64_t n, char* end, int atLeast = 1)
{
    char* p = end;
    do {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n != 0 || end - p < atLeast);
    return p;
}

} // namespace

bool roundedUnits(double value, int decimals, std::int64_t* units, bool* negative, bool* exact)
{
    Decimal15 d;
    if (decimals < 0 || decimals > 9 || !decimal15(value, &d) || !d.fast)
        return false;
    std::int64_t m = d.mantissa < 0 ? -d.mantissa : d.mantissa;
    *negative = d.mantissa < 0;
    const int places = -d.exponent;
    if (places <= decimals) {
        // Exact at this many places; the value is below 10^15, so it fits.
        const int up = decimals - places;
        if (up > 18 || m > std::numeric_limits<std::int64_t>::max() / kPowersOfTen[up])
            return false;
        *units = m * kPowersOfTen[up];
        if (exact)
            *exact = true;
        return true;
    }
    if (exact)
        *exact = false;
    const int drop = places - decimals;
    if (drop > 18) {
        *units = 0;
        return true;
    }
    std::int64_t q = m / kPowersOfTen[drop];
    // Half away from zero on the first dropped digit, as a display rounds.
    if ((m / kPowersOfTen[drop - 1]) % 10 >= 5)
        ++q;
    *units = q;
    return true;
}

char16_t* writePointedDigits(char16_t* end, std::int64_t magnitude, int decimals, bool negative)
{
    char16_t* p = end;
    int written = 0;
    do {
        if (written == decimals && decimals > 0)
            *--p = u'.';
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        ++written;
    } while (magnitude != 0 || written <= decimals);
    if (negative)
        *--p = u'-';
    return p;
}

QString pointedDigits(std::int64_t magnitude, int decimals, bool negative)
{
    // Written straight in UTF-16: no conversion on the way.
    char16_t buf[kDigitsRoom];
    char16_t* const end = buf + kDigitsRoom;
    const char16_t* begin = writePointedDigits(end, magnitude, decimals, negative);
    return QString(reinterpret_cast<const QChar*>(begin), end - begin);
}

char16_t* writeQuickly(char16_t* end, double value, int decimals)
{
    if (decimals == 2) {
        std::int64_t units = 0;
        bool negative = false;
        if (!roundedUnits(value, 2, &units, &negative))
            return nullptr;
        return writePointedDigits(end, units, 2, negative && units != 0);
    }
    Decimal15 d;
    if (decimals != -1 || !decimal15(value, &d) || !d.fast)
        return nullptr;
    // The 15-digit decimal as 'g' writes it in this range: no exponent, no
    // trailing zeros (below 10^15, so a whole number fits).
    const std::int64_t m = d.mantissa < 0 ? -d.mantissa : d.mantissa;
    return d.exponent >= 0 ? writePointedDigits(end, m * kPowersOfTen[d.exponent], 0, d.mantissa < 0)
                           : writePointedDigits(end, m, -d.exponent, d.mantissa < 0);
}

namespace {

QString quickly(double value, int decimals)
{
    char16_t buf[kDigitsRoom];
    char16_t* const end = buf + kDigitsRoom;
    const char16_t* begin = writeQuickly(end, value, decimals);
    return begin ? QString(reinterpret_cast<const QChar*>(begin), end - begin) : QString();
}

} // namespace

RoundedDigits roundedDigits(double value, int decimals)
{
    std::int64_t units = 0;
    bool negative = false;
    if (roundedUnits(value, decimals, &units, &negative)) {
        char buf[48];
        char* end = buf + sizeof buf;
        const char* begin = writeDigits(units, end, decimals + 1);
        const qsizetype wholeDigits = (end - begin) - decimals;
        QString whole = QString::fromLatin1(begin, wholeDigits);
        while (whole.startsWith(QLatin1Char('0')))
            whole.remove(0, 1);
        return { whole, QString::fromLatin1(begin + wholeDigits, decimals) };
    }
    if (!std::isfinite(value))
        return {};
    const double a = std::fabs(value);
    // Keep 15 significant digits, as the display of a double does.
    QString digits = QString::number(a, 'g', 15);
    if (digits.contains(QLatin1Char('e')))
        digits = QString::number(a, 'f', 17);
    const int dot = digits.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString frac = (dot < 0 ? QString() : digits.mid(dot + 1)).leftJustified(decimals + 1, QLatin1Char('0'));
    QString kept = intPart + frac.left(decimals);
    if (frac.at(decimals).digitValue() >= 5) {
        // Add one to the last kept digit, carrying to the left.
        int i = kept.size() - 1;
        for (; i >= 0; --i) {
            const int d = kept.at(i).digitValue();
            if (d < 9) {
                kept[i] = QChar(u'0' + d + 1);
                break;
            }
            kept[i] = QLatin1Char('0');
        }
        if (i < 0)
            kept.prepend(QLatin1Char('1'));
    }
    QString whole = kept.left(kept.size() - decimals);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    return { whole, kept.right(decimals) };
}

QString f2(double value)
{
    if (QString text = quickly(value, 2); !text.isNull())
        return text;
    const RoundedDigits d = roundedDigits(value, 2);
    if (d.fraction.isEmpty())
        return QString();
    QString text = (d.whole.isEmpty() ? QStringLiteral("0") : d.whole) + QLatin1Char('.') + d.fraction;
    if (value < 0 && !d.isZero())
        text.prepend(QLatin1Char('-'));
    return text;
}

QString plain(double value)
{
    if (QString text = quickly(value, -1); !text.isNull())
        return text;
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    const double a = std::fabs(value);
    if (a >= 1e15 || a < 1e-10)
        return QString::number(value, 'g', 15);
    QString s = QString::number(value, 'g', 15);
    if (!s.contains(QLatin1Char('e')))
        return s;
    // 'g' chose an exponent for a small value: write it out in full.
    s = QString::number(value, 'f', 15);
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

namespace {

// A number found at the start of a text: where it stands and whether only
// blanks follow it.
struct NumberScan {
    const char16_t* begin = nullptr; // its sign or first digit
    const char16_t* end = nullptr; // after its last digit
    const char16_t* digits = nullptr; // its first digit or point
    const char16_t* point = nullptr; // its point, or where the digits end
    const char16_t* mantissaEnd = nullptr; // where the exponent begins, or end
    bool whole = false; // the text is the number with blanks around it
    // Near the ends of a double's range (about 1e308 and 1e-308) whether the
    // value is a finite double is the conversion's to say.
    bool nearRangeEnds = false;
};

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The one reading of the number syntax (Format.h); false when the text does
// not begin with a number.
inline bool scanNumber(QStringView text, NumberScan* s)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end && isNumberBlank(*p))
        ++p;
    s->begin = p;
    if (p < end && isNumberSign(*p))
        ++p;
    s->digits = p;
    // The digits, and how far the value reaches either way: the integer
    // digits after leading zeros, or the zeros after the point before the
    // first other digit.
    int digits = 0;
    int integerDigits = 0;
    int zerosAfterPoint = 0;
    while (p < end && isDigit(*p)) {
        if (integerDigits > 0 || *p != u'0')
            integerDigits = std::min(integerDigits + 1, 100000);
        ++p, ++digits;
    }
    s->point = p;
    if (p < end && *p == u'.') {
        ++p;
        bool leading = integerDigits == 0;
        while (p < end && isDigit(*p)) {
            leading = leading && *p == u'0';
            if (leading)
                zerosAfterPoint = std::min(zerosAfterPoint + 1, 100000);
            ++p, ++digits;
        }
    }
    if (digits == 0)
        return false;
    s->mantissaEnd = p;
    int exponent = 0;
    if (p < end && (*p == u'e' || *p == u'E')) {
        const char16_t* q = p + 1;
        if (q < end && isNumberSign(*q))
            ++q;
        if (q < end && isDigit(*q)) {
            while (q < end && isDigit(*q))
                exponent = std::min(exponent * 10 + (*q++ - u'0'), 100000);
            p = q;
        }
    }
    s->end = p;
    while (p < end && isNumberBlank(*p))
        ++p;
    s->whole = p == end;
    s->nearRangeEnds = exponent + std::max(integerDigits, zerosAfterPoint) > 300;
    return true;
}

// The value of a scanned number. The number goes as ASCII with "-" for "−"
// to Qt's conversion, which reads it alike under every locale (strtod would
// read the user's decimal comma, which QApplication sets) and refuses a value
// that overflows to infinity or underflows to 0.
bool convert(const NumberScan& s, double* out)
{
    QVarLengthArray<char, 64> ascii(s.end - s.begin);
    char* a = ascii.data();
    for (const char16_t* p = s.begin; p < s.end; ++p)
        *a++ = *p == u'\u2212' ? '-' : char(*p);
    bool ok = false;
    const double v = QByteArrayView(ascii.constData(), ascii.size()).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

} // namespace

bool parseNumber(const QString& text, double* out)
{
    NumberScan s;
    return scanNumber(text, &s) && s.whole && convert(s, out);
}

bool isNumberText(QStringView text)
{
    NumberScan s;
    if (!scanNumber(text, &s) || !s.whole)
        return false;
    double ignored = 0;
    return !s.nearRangeEnds || convert(s, &ignored);
}

std::optional<NumberParts> numberParts(QStringView text)
{
    NumberScan s;
    if (!scanNumber(text, &s) || !s.whole)
        return std::nullopt;
    NumberParts parts;
    parts.negative = s.begin != s.digits && *s.begin != u'+';
    parts.integer = QStringView(s.digits, s.point);
    parts.fraction = s.point < s.mantissaEnd ? QStringView(s.point + 1, s.mantissaEnd) : QStringView();
    parts.exponent = s.mantissaEnd != s.end;
    return parts;
}

double leadingNumber(QStringView text)
{
    NumberScan s;
    double v = 0;
    return scanNumber(text, &s) && convert(s, &v) ? v : 0;
}

QDate firstDate()
{
    return QDate(1900, 1, 1);
}

QDate lastDate()
{
    return QDate(9999, 12, 31);
}

bool isValidDate(const QDate& date)
{
    return date.isValid() && date >= firstDate() && date <= lastDate();
}

QString isoDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// 'YYYY-MM-DD' at the start of a text of 16-bit or 8-bit characters; an
// invalid date for any other shape.
template <typename Char> QDate isoDateOf(const Char* p, qsizetype n)
{
    const auto digit = [p](int i) { return p[i] >= '0' && p[i] <= '9' ? int(p[i] - '0') : -1; };
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return QDate();
    int parts[8];
    const int at[8] = { 0, 1, 2, 3, 5, 6, 8, 9 };
    for (int i = 0; i < 8; ++i)
        if ((parts[i] = digit(at[i])) < 0)
            return QDate();
    return QDate(parts[0] * 1000 + parts[1] * 100 + parts[2] * 10 + parts[3], parts[4] * 10 + parts[5],
        parts[6] * 10 + parts[7]);
}

} // namespace

QDate parseIsoDate(const QString& text)
{
    const QDate d = isoDateOf(text.utf16(), text.size());
    return d.isValid() ? d : QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QDate parseIsoDate(QByteArrayView utf8)
{
    const QDate d = isoDateOf(utf8.data(), utf8.size());
    return d.isValid() ? d : parseIsoDate(QString::fromUtf8(utf8));
}

} // namespace vrmx::fmt
