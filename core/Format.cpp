#include "core/Format.h"

#include "core/Money.h"

#include <cmath>

namespace vrmx::fmt {

namespace {

// Rounds the decimal text of |value| (15 significant digits) to `decimals`
// places, half away from zero, working on digits so binary residues cannot
// tip a tie.
QString roundDecimal(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    const bool negative = value < 0;
    QString digits = QString::number(std::fabs(value), 'f', 17);
    // Keep 15 significant digits, as the display of a double does.
    const QString sig = QString::number(std::fabs(value), 'g', 15);
    if (!sig.contains(QLatin1Char('e')))
        digits = sig;
    int dot = digits.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? digits : digits.left(dot);
    QString frac = dot < 0 ? QString() : digits.mid(dot + 1);
    frac = frac.leftJustified(decimals + 1, QLatin1Char('0'));
    const bool up = frac.at(decimals).digitValue() >= 5;
    QString kept = intPart + frac.left(decimals);
    if (up) {
        // Add one to the last kept digit, carrying to the left.
        int i = kept.size() - 1;
        while (i >= 0) {
            const int d = kept.at(i).digitValue();
            if (d < 9) {
                kept[i] = QChar(u'0' + d + 1);
                break;
            }
            kept[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            kept.prepend(QLatin1Char('1'));
    }
    QString whole = kept.left(kept.size() - decimals);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString result = decimals > 0 ? whole + QLatin1Char('.') + kept.right(decimals) : whole;
    bool allZero = true;
    for (QChar c : kept)
        allZero &= c == QLatin1Char('0');
    if (negative && !allZero)
        result.prepend(QLatin1Char('-'));
    return result;
}

} // namespace

QString f2(double value)
{
    return roundDecimal(value, 2);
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

QString isoDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate parseIsoDate(const QString& text)
{
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace vrmx::fmt
