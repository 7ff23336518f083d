/*
 * Checks the decimal layer against references built from text. decimal15 splits a finite double
 * into a mantissa and a power of ten, taken from its 15 significant digits. Decimal adds those
 * splits exactly and renders them, and fmt, Money and the SQL aggregate vrmx_dsum must all agree
 * with it. The helpers in the anonymous namespace rebuild the display rules from QString::number
 * digits and draw report-like values, so fastPathsAgree can hold the fast paths against them. Each
 * SQL test builds a TestDb first and runs its statements while that object lives.
 */
#include "core/Database.h"
#include "core/Decimal.h"
#include "core/Format.h"
#include "core/Money.h"
#include "support/TestDb.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace vrmx;

namespace {

// The display rules written the slow way, on the text of the number's 15
// significant digits: what the fast paths must give, digit for digit.
QString referenceDigits15(double value)
{
    // With 15 digits, 'g' drops binary residue, so 0.1 + 0.2 gives "0.3". It switches to an
    // exponent below 1e-4 or from 1e15 up, so 1.5e-7 gives "1.5e-07".
    QString t = QString::number(std::fabs(value), 'g', 15);
    // Exponent text has no integer and fraction part to split, so such values are written again in
    // fixed notation with 17 decimals.
    if (t.contains(QLatin1Char('e')))
        t = QString::number(std::fabs(value), 'f', 17);
    return t;
}

QString referenceF2(double value)
{
    const QString digits = referenceDigits15(value);
    // This is -1 when the digits hold no point, as for "1200".
    const int dot = int(digits.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? digits : digits.left(dot);
    // Padding to three digits lets the next lines read two cent digits and one rounding digit:
    // "7.5" gives "500" and "12" gives "000".
    const QString frac = (dot < 0 ? QString() : digits.mid(dot + 1)).leftJustified(3, QLatin1Char('0'));
    // Trace 7.005: the digits are "7.005", so cents are 700 + 00 = 700, and the third digit 5
    // rounds up to 701, giving "7.01". Only the magnitude is rounded, half up, so -7.005 becomes
    // "-7.01", half away from zero.
    qint64 cents = intPart.toLongLong() * 100 + frac.left(2).toLongLong();
    if (frac.at(2).digitValue() >= 5)
        ++cents;
    const QString text = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    // The minus comes back only when cents remain, so -0.001 gives "0.00" and not "-0.00".
    return value < 0 && cents != 0 ? QLatin1Char('-') + text : text;
}

QString referencePlain(double value)
{
    // This also catches -0.0, which would otherwise print as "-0".
    if (value == 0)
        return QStringLiteral("0");
    // Callers compare this only for magnitudes from 1e-4 to below 1e15, where 15-digit 'g' text
    // carries no exponent.
    return QString::number(value, 'g', 15);
}

// Values as a report meets them: a few decimals, as typed and stored, and
// what arithmetic on them leaves (averages, products, sums with residue).
double randomValue(QRandomGenerator& r)
{
    const double scale[] = { 1, 10, 100, 1000, 10000, 100000 };
    const double sign = r.bounded(2) ? -1 : 1;
    // There are five shapes: up to five typed decimals; a two-decimal amount times one to fifty
    // thirds; a fraction scaled from 1e-4 to 1e11; a sum of cent amounts; and a cent count times
    // 0.03 through the binary 0.01.
    switch (r.bounded(5)) {
    case 0:
        return sign * double(r.bounded(1'000'000)) / scale[r.bounded(6)];
    case 1:
        return sign * double(r.bounded(100'000'000)) / 100 * (1 + r.bounded(50)) / 3;
    case 2:
        return sign * r.generateDouble() * std::pow(10.0, r.bounded(16) - 4);
    case 3: {
        double s = 0;
        for (int i = 0; i < 1 + r.bounded(12); ++i)
            s += double(r.bounded(2000) - 1000) / 100;
        return s;
    }
    default:
        return sign * double(r.bounded(1'000'000)) * 0.01 * 3;
    }
}

} // namespace

class TestDecimal : public QObject {
    Q_OBJECT
private slots:
    void fifteenDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("mantissa");
        QTest::addColumn<int>("exponent");
        QTest::newRow("zero") << 0.0 << qint64(0) << 0;
        QTest::newRow("two decimals") << 12.5 << qint64(125) << -1;
        QTest::newRow("negative") << -0.36 << qint64(-36) << -2;
        // The raw double carries a residue past the 15th digit, and rounding to 15 digits leaves 3
        // × 10^-1.
        QTest::newRow("binary residue") << 0.1 + 0.2 << qint64(3) << -1;
        // Trailing zeros move into the exponent, so 1200 is 12 × 10^2.
        QTest::newRow("whole hundreds") << 1200.0 << qint64(12) << 2;
        // A third keeps exactly 15 digits, all in the mantissa.
        QTest::newRow("a third") << 1.0 / 3 << qint64(333333333333333) << -15;
        QTest::newRow("large") << 1e20 << qint64(1) << 20;
        QTest::newRow("tiny") << 1.5e-7 << qint64(15) << -8;
        QTest::newRow("one decimal, found as two") << 2.5 << qint64(25) << -1;
        // 999999999999999 is the largest 15-digit mantissa, so this is the widest cent value that
        // still fits.
        QTest::newRow("cents just below 10^13") << 9999999999999.99 << qint64(999999999999999) << -2;
        QTest::newRow("10^13 and a half") << 10000000000000.5 << qint64(100000000000005) << -1;
        QTest::newRow("three decimals below a cent") << 0.007 << qint64(7) << -3;
        QTest::newRow("more than two decimals") << 100.456 << qint64(100456) << -3;
    }
    void fifteenDigits()
    {
        QFETCH(double, value);
        QFETCH(qint64, mantissa);
        QFETCH(int, exponent);
        Decimal15 d;
        // decimal15 reports whether it could split the value, and every finite row here must
        // succeed.
        QVERIFY(decimal15(value, &d));
        QCOMPARE(qint64(d.mantissa), mantissa);
        QCOMPARE(d.exponent, exponent);
    }

    void notFinite()
    {
        Decimal15 d;
        // NaN and infinity have no decimal digits, so the split fails and a Decimal made from NaN
        // is not exact.
        QVERIFY(!decimal15(std::nan(""), &d));
        QVERIFY(!decimal15(INFINITY, &d));
        QVERIFY(!Decimal::of(std::nan("")).isExact());
    }

    // Sums of figures as the rows show them: the decimal result, never a
    // binary residue; the display rounding on the exact value.
    void sums_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("fixed2");
        QTest::newRow("0.12 + 0.24") << QList<double> { 0.12, 0.24 } << "0.36"
                                     << "0.36";
        QTest::newRow("4.77 - 4.376") << QList<double> { 4.77, -4.376 } << "0.394"
                                      << "0.39";
        QTest::newRow("0.71 + 0.66 - 1.351") << QList<double> { 0.71, 0.66, -1.351 } << "0.019"
                                             << "0.02";
        QTest::newRow("nets to zero") << QList<double> { 0.1, 0.2, -0.3 } << "0"
                                      << "0.00";
        // 2 + 0.375 - 2.4 is exactly -0.025, and two decimals round the half away from zero to
        // "-0.03", as referenceF2 does.
        QTest::newRow("half a cent below zero") << QList<double> { 2.00, 0.375, -1.20, -1.20 } << "-0.025"
                                                << "-0.03";
        QTest::newRow("a month of -7.005") << QList<double> { -3.5, -3.505 } << "-7.005"
                                           << "-7.01";
        // Thirty-six binary additions of 0.01 would drift, but the decimal sum stays 0.36.
        QTest::newRow("many small quantities") << QList<double> { 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01,
            0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01,
            0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01 }
                                               << "0.36"
                                               << "0.36";
        // The result uses all 15 significant digits, and its half cent rounds up to .26.
        QTest::newRow("large and small") << QList<double> { 123456789012.25, 0.005 } << "123456789012.255"
                                         << "123456789012.26";
    }
    void sums()
    {
        QFETCH(QList<double>, values);
        QFETCH(QString, plain);
        QFETCH(QString, fixed2);
        Decimal sum;
        for (double v : values)
            sum += Decimal::of(v);
        // Every addend was finite and in range, so the sum must stay exact.
        QVERIFY(sum.isExact());
        QCOMPARE(sum.plainText(), plain);
        QCOMPARE(sum.text2(), fixed2);
        // Turning the exact sum back into a double and formatting it with fmt must give the same
        // texts.
        QCOMPARE(fmt::plain(sum.toDouble()), plain);
        QCOMPARE(fmt::f2(sum.toDouble()), fixed2);
    }

    void money()
    {
        // One Money unit is a ten-thousandth, as the -123456 row shows. 2.00625 ties between 20062
        // and 20063 and keeps the even one, while 2.00635 ties and rises to 20064.
        QCOMPARE(Decimal::of(2.00625).toMoney(), Money::fromUnits(20062)); // half to even at four decimals
        QCOMPARE(Decimal::of(2.00635).toMoney(), Money::fromUnits(20064));
        QCOMPARE(Decimal::of(Money::fromUnits(-123456)).plainText(), QStringLiteral("-12.3456"));
        // Subtracting equal figures gives an exact zero, whose sign is 0.
        QCOMPARE((Decimal::of(0.1) - Decimal::of(0.1)).sign(), 0);
    }

    // Beyond the exact range a figure goes on as a double.
    void outOfRange()
    {
        const Decimal huge = Decimal::of(1e300);
        QVERIFY(!huge.isExact());
        // The 1.5 vanishes against 1e300 in double arithmetic, so the inexact sum equals 1e300.
        QCOMPARE((huge + Decimal::of(1.5)).toDouble(), 1e300);
        // 1e-40 also lies outside the exact range and still round-trips as a double.
        QCOMPARE(Decimal::of(1e-40).toDouble(), 1e-40);
    }

    // The fast display and conversion give what the digits of the number's
    // 15-digit text give, on a hundred thousand values of every kind.
    void fastPathsAgree()
    {
        // A fixed seed makes every run draw the same values, so a failure repeats.
        QRandomGenerator r(20261214);
        for (int i = 0; i < 100000; ++i) {
            const double v = randomValue(r);
            QCOMPARE(fmt::f2(v), referenceF2(v));
            const double a = std::fabs(v);
            // plain is checked only where the 'g' text from referencePlain has no exponent.
            if (a == 0 || (a >= 1e-4 && a < 1e15))
                QCOMPARE(fmt::plain(v), referencePlain(v));
            // Below 9e14 the value's 15-digit text is parsed as Money, and parsing may fail only
            // for magnitudes under 1e-4.
            if (a < 9e14) {
                Money m;
                QVERIFY(Money::parse(QString::number(v, 'g', 15), &m) || a < 1e-4);
                // fromDouble must land on the same unit that the 15-digit text parses to.
                if (a >= 1e-4)
                    QCOMPARE(Money::fromDouble(v), m);
            }
            const Decimal d = Decimal::of(v);
            // On failure the message shows the value with 17 digits, which exposes the binary
            // residue that 15 digits hide.
            QVERIFY2(d.toDouble() == QString::number(v, 'g', 15).toDouble(), qPrintable(QString::number(v, 'g', 17)));
            QCOMPARE(d.text2(), fmt::f2(v));
            QCOMPARE(d.plainText(), fmt::plain(v));
        }
    }

    void sqlSum()
    {
        test::TestDb db;
        db::exec(QStringLiteral("CREATE TEMP TABLE q (g INTEGER, v)"));
        // 7 is stored as an integer, the rest as reals; group 4 holds only a Null.
        db::exec(QStringLiteral("INSERT INTO q VALUES (1, 4.77), (1, -4.376), (2, 0.1), (2, 0.2), (2, -0.3), "
                                "(3, 7), (3, 0.5), (4, NULL)"));
        // test::rows joins each row's columns with '|'. Group 1 gives 0.394 with no binary
        // residue, group 2 nets to 0, group 3 adds the integer and the real, and the Null sum of
        // group 4 shows as an empty column.
        QCOMPARE(test::rows(QStringLiteral("SELECT g, vrmx_dsum(v) FROM q GROUP BY g")),
            (QStringList {
                QStringLiteral("1|0.394"), QStringLiteral("2|0"), QStringLiteral("3|7.5"), QStringLiteral("4|") }));
        // A sum over no rows at all is Null, just as for group 4.
        QVERIFY(db::scalar(QStringLiteral("SELECT vrmx_dsum(v) FROM q WHERE g = 9")).isNull());
    }

    // The SQL sum keeps a narrow count while it can and widens when a figure
    // needs it: the same result as the decimal sum, group by group.
    void sqlSumWidens()
    {
        test::TestDb db;
        db::exec(QStringLiteral("CREATE TEMP TABLE q (g INTEGER, v REAL)"));
        QRandomGenerator r(7);
        // This holds one exact Decimal sum per group, indexed by g from 0 to 39.
        std::vector<Decimal> expected(40);
        for (int i = 0; i < 4000; ++i) {
            const int g = int(r.bounded(40));
            double v = randomValue(r);
            // These are groups 9, 19, 29 and 39.
            if (g % 10 == 9)
                v *= 1e12; // sums beyond 64 bits of cents
            // In groups 8, 18, 28 and 38, every seventh draw is replaced by a value from 0 to
            // 0.000000999.
            if (g % 10 == 8 && i % 7 == 0)
                v = 1e-9 * double(r.bounded(1000)); // more decimals than the narrow count keeps
            expected[size_t(g)] += Decimal::of(v);
            db::exec(QStringLiteral("INSERT INTO q VALUES (?, ?)"), { g, v });
        }
        Query q(QStringLiteral("SELECT g, vrmx_dsum(v) FROM q GROUP BY g"));
        // Each result row is compared with the double form of its group's exact sum, and a group
        // that drew no values yields no row.
        while (q.next())
            QCOMPARE(q.real(1), expected[size_t(q.integer(0))].toDouble());
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "TestDecimal.moc"
