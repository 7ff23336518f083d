#include "core/Format.h"

#include "core/Money.h"

#include <cmath>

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

RoundedDigits roundedDigits(double value, int decimals)
{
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
    return {whole, kept.right(decimals)};
}

QString f2(double value)
{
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

bool parseNumber(const QString& text, double* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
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

QDate parseIsoDate(const QString& text)
{
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace vrmx::fmt
