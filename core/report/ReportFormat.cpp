/*
 * Turns values into the text the printouts show: numbers through spreadsheet-style format strings,
 * dates in a short year/month/day form, and a test for whether a printed text reads as a figure.
 * formatNumber splits a format into its positive, negative and zero sections and parses the chosen
 * one into a NumberSection of literal prefix, digit-block counts and suffix. render then fills
 * that section from the digits fmt::roundedDigits gives. displayText is the entry most callers
 * use: it picks shortDate, formatNumber or the plain text by the value's type, the column's date
 * flag and whether a format is given, with numberOf reading numbers out of numeric types and
 * numeric texts.
 */
#include "core/report/ReportFormat.h"

#include "core/Format.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace vrmx::report {

namespace {

// One section of a number format: literal text around one digit block.
struct NumberSection {
    // Literal text before the digit block goes to prefix and every literal after it to suffix,
    // with quotes stripped and a backslash-escaped character kept alone.
    QString prefix;
    QString suffix;
    // False when the section holds no 0, #, comma or point outside quotes and escapes;
    // formatNumber then prints the literals or the plain value.
    bool hasDigits = false;
    int minInt = 0;      // '0's before the point
    bool grouping = false;
    bool point = false;
    // This is the position of the last '0' after the point, not a count of zeros: "0.0#" gives
    // minDec 1 and maxDec 2, so one decimal always shows and the second only when it is not zero.
    int minDec = 0;      // '0's after the point
    int maxDec = 0;      // '0's and '#'s after the point
    // Set by a '%' anywhere among the literals; the value is then multiplied by 100 before
    // rounding.
    bool percent = false;
};

// Splits at semicolons outside double quotes. Quotes and escapes stay in each section's text for
// parseSection, and an escaped character is taken together with its backslash, so an escaped ';'
// does not split. A trailing ';' yields an empty last section, and an empty format yields one
// empty section.
QStringList splitSections(const QString& format)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'\\' && !quoted && i + 1 < format.size()) {
            current += c;
            current += format.at(++i);
            continue;
        } else if (c == u';' && !quoted) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// Literals seen before any placeholder go to the prefix. The first 0, #, comma or point starts the
// digit block, and the first literal after it ends the block, so any later placeholder character
// prints as a literal in the suffix. "#,##0.00" gives minInt 1, grouping, point, minDec 2 and
// maxDec 2.
NumberSection parseSection(const QString& text)
{
    NumberSection s;
    enum { Before, In, After } state = Before;
    auto literal = [&](const QString& t) {
        if (state == In)
            state = After;
        (state == Before ? s.prefix : s.suffix) += t;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            // An unclosed quote takes the rest of the section as literal text and ends the scan.
            const int end = text.indexOf(u'"', i + 1);
            literal(text.mid(i + 1, (end < 0 ? text.size() : end) - i - 1));
            i = end < 0 ? text.size() : end;
        } else if (c == u'\\' && i + 1 < text.size()) {
            literal(text.at(++i));
        } else if ((c == u'0' || c == u'#' || c == u',' || c == u'.') && state != After) {
            state = In;
            s.hasDigits = true;
            if (c == u'.')
                s.point = true;
            else if (c == u',')
                s.grouping = true;
            else if (s.point) {
                ++s.maxDec;
                if (c == u'0')
                    s.minDec = s.maxDec;
            } else if (c == u'0') {
                ++s.minInt;
            }
        } else {
            if (c == u'%')
                s.percent = true;
            literal(c);
        }
    }
    return s;
}

// Formats a non-negative value by one section; formatNumber decides the sign. *zero reports
// whether the value, rounded to maxDec decimals, is zero, which selects the zero section and
// suppresses the minus.
QString render(const NumberSection& s, double a, bool* zero)
{
    if (s.percent)
        a *= 100;
    const fmt::RoundedDigits digits = fmt::roundedDigits(a, s.maxDec);
    *zero = digits.isZero();
    QString whole = digits.whole;
    QString frac = digits.fraction;
    // Trailing zeros of the fraction are dropped, but never below minDec digits, so optional '#'
    // places vanish when they are zero.
    while (frac.size() > s.minDec && frac.endsWith(u'0'))
        frac.chop(1);
    while (whole.size() < s.minInt)
        whole.prepend(u'0');
    if (s.grouping)
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    QString number = whole;
    // A point in the format always prints, even with no decimals left: "0.##" turns 3 into "3.".
    if (s.point && (s.maxDec > 0 || !frac.isEmpty()))
        number += u'.' + frac;
    else if (s.point)
        number += u'.';
    return s.prefix + number + s.suffix;
}

} // namespace

QString formatNumber(double value, const QString& format)
{
    // NaN and infinities print as empty text.
    if (!std::isfinite(value))
        return QString();
    // The format of most printed amounts: fmt::f2 is that rounding and form.
    if (format == QLatin1String("0.00"))
        return fmt::f2(value);
    const QStringList sections = splitSections(format);
    const bool negative = value < 0;
    // The negative section is used only when it is present and non-empty; with "0.00;", -3 falls
    // back to the first section and a leading minus.
    const bool ownNegative = negative && sections.size() >= 2 && !sections.at(1).isEmpty();
    const NumberSection s = parseSection(sections.at(ownNegative ? 1 : 0));
    if (!s.hasDigits)
        return s.prefix.isEmpty() && s.suffix.isEmpty() ? fmt::plain(value) : s.prefix + s.suffix;
    bool zero = false;
    const QString text = render(s, std::fabs(value), &zero);
    // A value that rounds to zero uses a non-empty third section whatever its sign: with
    // "0.00;(0.00);-", both 0.001 and -0.001 print "-".
    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        const NumberSection z = parseSection(sections.at(2));
        return z.hasDigits ? render(z, 0, &zero) : z.prefix + z.suffix;
    }
    // Without a zero section, a negative value that rounds to zero prints by the positive section,
    // so -0.001 in "0.00;(0.00)" gives "0.00", not "(0.00)".
    if (zero && ownNegative)
        return render(parseSection(sections.at(0)), 0, &zero);
    // Single-section negatives get a leading minus unless they rounded to zero: -3 in "\"￥\"0.00"
    // gives "-￥3.00".
    return negative && !ownNegative && !zero ? u'-' + text : text;
}

QString shortDate(const QDate& date)
{
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    // The locale's short form, "yyyy/M/d", written by hand when it is that.
    static const bool yearMonthDay = chinese.dateFormat(QLocale::ShortFormat) == QLatin1String("yyyy/M/d");
    if (!date.isValid())
        return QString();
    // The hand-written path needs exactly four year digits; other years, or a locale short form
    // other than "yyyy/M/d", go through QLocale.
    if (!yearMonthDay || date.year() < 1000 || date.year() > 9999)
        return chinese.toString(date, QLocale::ShortFormat);
    // Ten characters is the longest result: four year digits, two slashes, and two digits each for
    // month and day.
    char buf[10];
    int n = 0;
    // Writes v's last `digits` decimal digits right to left at n: 2024-03-05 gives put(2024, 4),
    // put(3, 1) and put(5, 1), so "2024/3/5".
    const auto put = [&](int v, int digits) {
        for (int d = digits - 1; d >= 0; --d)
            buf[n + d] = char('0' + v % 10), v /= 10;
        n += digits;
    };
    put(date.year(), 4);
    buf[n++] = '/';
    put(date.month(), date.month() < 10 ? 1 : 2);
    buf[n++] = '/';
    put(date.day(), date.day() < 10 ? 1 : 2);
    return QString::fromLatin1(buf, n);
}

bool isDateColumn(const QString& name)
{
    static const QStringList names{QStringLiteral("日期"), QStringLiteral("开单日期")};
    // The name is trimmed before matching, so " 日期 " counts as a date column.
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

// Integer and floating types convert directly; a string counts only when fmt::parseNumber accepts
// it; any other type returns false without touching *out.
bool numberOf(const QVariant& value, double* out)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        *out = value.toDouble();
        return true;
    case QMetaType::QString:
        return fmt::parseNumber(value.toString(), out);
    default:
        return false;
    }
}

// Strips the outer marks before checking the digits: a pair of parentheses or else one leading
// minus, then a '￥' just inside them and a trailing '%'. "(￥3.00)" leaves "3.00", while "-(3)"
// keeps its '(' and fails on it.
bool isFigure(QStringView text)
{
    qsizetype i = 0, n = text.size();
    if (n >= 2 && text.front() == u'(' && text.back() == u')') {
        ++i;
        --n;
    } else if (n > 0 && text.front() == u'-') {
        ++i;
    }
    if (i < n && text[i] == u'￥')
        ++i;
    if (i < n && text[n - 1] == u'%')
        --n;
    bool digits = false, point = false;
    // A second point falls through to the last test and rejects the text.
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        // A grouping comma stands between digits of the whole part.
        else if (c != u',' || !digits || point || i + 1 >= n || text[i + 1] < u'0' || text[i + 1] > u'9')
            return false;
    }
    // Marks alone fail: "-", "()" and "." have no digit.
    return digits;
}

// Checks run in order: null, then QDate, then texts, then other types. A date column's text that
// does not parse as an ISO date is treated like any other text.
QString displayText(const QVariant& value, const QString& format, bool dateColumn)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return shortDate(value.toDate());
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (dateColumn) {
            const QDate d = fmt::parseIsoDate(text);
            if (d.isValid())
                return shortDate(d);
        }
        double n = 0;
        if (!format.isEmpty() && numberOf(value, &n))
            return formatNumber(n, format);
        return text;
    }
    double n = 0;
    if (numberOf(value, &n))
        return format.isEmpty() ? fmt::plain(n) : formatNumber(n, format);
    // Remaining types, such as booleans, print by QVariant's own conversion.
    return value.toString();
}

} // namespace vrmx::report
