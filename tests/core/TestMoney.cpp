/*
 * Checks the fixed-point Money type and the number formatting and parsing helpers. Money counts
 * units of 0.0001 in a qint64; for example, 12.5 parses to 125000. The tests pin down its
 * rounding: display to two decimals rounds ties away from zero, parsing rounds ties at the fourth
 * decimal to even, and a double is read through its decimal form. Further tests fix the range the
 * type can hold, the narrower range accepted as amounts, and that the quick number test agrees
 * with the full parser and with Qt's conversion.
 */
#include "core/Format.h"
#include "core/Money.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using namespace vrmx;
using namespace Qt::StringLiterals;

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // Each value goes through both fmt::f2 and Money, which must show it alike. 3 × 2.125 is
    // exactly 6.375, a true tie, so 6.38. 2.675 is stored just below 2.675 yet shows 2.68, so
    // rounding follows the decimal form rather than the binary value. -0.001 shows as 0.00 with no
    // minus sign.
    void display_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tie rounds away from zero") << 3 * 2.125 << "6.38";
        QTest::newRow("binary residue of 2.675") << 2.675 << "2.68";
        QTest::newRow("negative tie") << -6.375 << "-6.38";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("negative rounding to zero") << -0.001 << "0.00";
        QTest::newRow("carry into the integer part") << 9.999 << "10.00";
        QTest::newRow("sum with residue") << 0.1 + 0.2 << "0.30";
        QTest::newRow("large") << 1234567.891 << "1234567.89";
        QTest::newRow("below a tie") << 1.0049 << "1.00";
    }
    void display()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(fmt::f2(value), shown);
        QCOMPARE(Money::fromDouble(value).toString2(), shown);
    }

    // Parsing keeps four decimals and rounds a tie in the fifth place to even: 0.00005 is 0.5
    // units and becomes 0, 0.00015 is 1.5 and becomes 2, and -1.00025 is -10002.5 and becomes
    // -10002.
    void currency_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::newRow("plain") << "12.5" << qint64(125000);
        QTest::newRow("half to even, down") << "0.00005" << qint64(0);
        QTest::newRow("half to even, up") << "0.00015" << qint64(2);
        QTest::newRow("above half") << "0.000051" << qint64(1);
        QTest::newRow("negative half to even") << "-1.00025" << qint64(-10002);
        // The typographic minus rounds on the digits as "-" does.
        QTest::newRow("minus sign half to even") << u"\u22121.00025"_s << qint64(-10002);
        // -123456789012.34565 is -1234567890123456.5 units, so the even neighbour
        // -1234567890123456 is kept.
        QTest::newRow("minus sign, 17 digits") << u"\u2212123456789012.34565"_s << qint64(-1234567890123456);
        QTest::newRow("hyphen, 17 digits") << "-123456789012.34565" << qint64(-1234567890123456);
        QTest::newRow("blanks around") << "  7 " << qint64(70000);
        // 1e2 is 100, i.e. 1000000 units.
        QTest::newRow("exponent") << "1e2" << qint64(1000000);
    }
    void currency()
    {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        Money m;
        QVERIFY(Money::parse(text, &m));
        QCOMPARE(m.units(), units);
    }

    // Text that holds no number is refused by all three checks alike.
    void notANumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        QTest::newRow("dot only") << ".";
        QTest::newRow("two dots") << "1.2.3";
    }
    void notANumber()
    {
        QFETCH(QString, text);
        Money m;
        QVERIFY(!Money::parse(text, &m));
        double d = 0;
        QVERIFY(!fmt::parseNumber(text, &d));
        QVERIFY(!fmt::isNumberText(text));
    }

    // The grids' quick test of a number agrees with the parser.
    void numberTexts_data()
    {
        // Plain numbers, blanks of many kinds, full-width digits, dashes that resemble a minus and
        // exponents past a double's range must all be judged alike by isNumberText and
        // parseNumber.
        QTest::addColumn<QString>("text");
        for (const char* t : { "0", "0.00", "-0.25", "+7.5", "12345678.90", "1450", ".5", "5.", " 12 ", "\t3\n",
                 "1e5", "1E-5", "-2.5e+3", "1e308", "1e309", "1e-400", "", " ", "-", "+", ".", "-.", "1.2.3", "1,450.00",
                 "1 450.00", "12a", "e5", "1e", "1e+", "0x10", "inf", "nan", "--1", "2024/3/5", "CG-2024-01-05-0001",
                 "１２", "1\u00A02", "100\u3000", "\u3000100", "\u00A05", "5\u00A0", "\u00855\u0085",
                 "\u20285\u2029", "\u3000", "1.e5", "-.5e-3", "1e+0308", "0.0001e310", "1e-307", "0.1e-306",
                 "+inf", "infinity", "1e99999999999",
                 // The minus "−" (U+2212) pasted from other programs, in every
                 // place a sign stands, and the dashes that only look like it.
                 "−5", "−.5", "5e−2", "−5e2", "−0", "\u3000−5\u3000", "−1e308", "−1e309", "5e−400", "1e−307",
                 "−", "−.", "−e5", "−−5", "+−5", "-−5", "5−", "5e−", "5e−+2", "－５", "－5", "‐5", "–5", "—5", "﹣5",
                 "⁻5", "5e－2", "5e–2" })
            QTest::newRow(t) << QString::fromUtf8(t);
        // Digits beyond a double's range either way, without an exponent.
        const QString many(400, u'0');
        // Rows are named by the first eight and last four characters, since the full 400-digit
        // text would make an unreadable name.
        for (const QString& t : { u'1' + many, u'-' + many + u'9', u"0."_s + many + u'1', u"0."_s + many, many + u".5"_s })
            QTest::newRow(qPrintable(t.left(8) + u'…' + t.right(4))) << t;
    }
    void numberTexts()
    {
        QFETCH(QString, text);
        double d = 0;
        const bool number = fmt::parseNumber(text, &d);
        QCOMPARE(fmt::isNumberText(text), number);
        // Qt's conversion (which reads "−" as "-" too) is what takes or
        // refuses a value at the ends of a double's range.
        bool ok = false;
        const double qt = text.trimmed().toDouble(&ok);
        // Qt's value counts only when finite, so overflow to infinity is a refusal.
        QCOMPARE(number, ok && std::isfinite(qt));
        if (number) {
            QCOMPARE(d, qt);
            QCOMPARE(fmt::leadingNumber(text), d);
        }
    }

    void arithmetic()
    {
        // A four-decimal sum stays exact where doubles drift.
        Money sum;
        for (int i = 0; i < 10; ++i)
            sum += Money::fromDouble(0.1);
        QCOMPARE(sum, Money::fromDouble(1.0));
        QCOMPARE(Money::fromDouble(2.125).times(3).toString2(), QStringLiteral("6.38"));
        // 10 / 3 keeps four decimals, 3.3333, as 33333 units.
        QCOMPARE(Money::fromDouble(10).dividedBy(3).units(), qint64(33333));
        // roundedTo2 rounds the tie 6.375 away from zero for either sign, and toPlainString drops
        // trailing zeros.
        QCOMPARE(Money::fromDouble(6.375).roundedTo2().toPlainString(), QStringLiteral("6.38"));
        QCOMPARE(Money::fromDouble(-6.375).roundedTo2().toPlainString(), QStringLiteral("-6.38"));
        QCOMPARE(Money::fromDouble(7.5).toPlainString(), QStringLiteral("7.5"));
    }

    // What the type counts: up to 922 337 203 685 477.5807 either way, never
    // a value past it and never 0 in place of one.
    void capacity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<qint64>("units");
        // 100000000000000 is 1e14, i.e. 1e18 units; sixteen digits would be 1e19 units, past the
        // qint64 maximum of about 9.22e18. The smallest value is minus the maximum, not the qint64
        // minimum.
        QTest::newRow("fifteen digits") << "100000000000000" << true << qint64(1'000'000'000'000'000'000);
        QTest::newRow("the type's largest") << "922337203685477.5807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("the type's smallest") << "-922337203685477.5807" << true << -std::numeric_limits<qint64>::max();
        QTest::newRow("one unit past") << "922337203685477.5808" << false << qint64(0);
        // .58075 gives ...5807.5 units, and rounding to even lifts it to ...5808, one unit past
        // the maximum.
        QTest::newRow("rounding past") << "922337203685477.58075" << false << qint64(0);
        QTest::newRow("sixteen digits") << "1000000000000000" << false << qint64(0);
        QTest::newRow("leading zeros") << "0000000000000000012.5" << true << qint64(125000);
        QTest::newRow("exponent within") << "1e14" << true << qint64(1'000'000'000'000'000'000);
        QTest::newRow("exponent past") << "1e15" << false << qint64(0);
        QTest::newRow("exponent far past") << "1e300" << false << qint64(0);
        QTest::newRow("infinity") << "inf" << false << qint64(0);
    }
    void capacity()
    {
        QFETCH(QString, text);
        QFETCH(bool, parsed);
        QFETCH(qint64, units);
        Money m = Money::fromUnits(-1);
        QCOMPARE(Money::parse(text, &m), parsed);
        QCOMPARE(m.units(), parsed ? units : qint64(-1));  // a refusal leaves the value alone
    }

    void valuesPastTheTypeAreErrors_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << std::nan("");
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
        QTest::newRow("1e15") << 1e15;
        QTest::newRow("-1e300") << -1e300;
    }
    // NaN, the infinities and anything from 1e15 up have no Money value: fromDouble throws
    // RangeError with a fixed message and amount returns empty.
    void valuesPastTheTypeAreErrors()
    {
        QFETCH(double, value);
        QVERIFY_THROWS_EXCEPTION(Money::RangeError, Money::fromDouble(value));
        QVERIFY(!Money::amount(value));
        try {
            Money::fromDouble(value);
        } catch (const Money::RangeError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("金额超出允许的范围（最大为9999999999999.99）！"));
        }
    }

    // The amounts the program takes: two decimals up to 9 999 999 999 999.99,
    // which come back from a double to the cent.
    void amounts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("amount");  // empty: refused
        QTest::newRow("largest") << 9999999999999.99 << "9999999999999.99";
        QTest::newRow("largest negative") << -9999999999999.99 << "-9999999999999.99";
        QTest::newRow("rounds up to the limit") << 9999999999999.989 << "9999999999999.99";
        // 9999999999999.996 rounds to 10000000000000.00, one cent past the limit; 8e12 × 12.5 is
        // 1e14.
        QTest::newRow("rounds past the limit") << 9999999999999.996 << "";
        QTest::newRow("ten trillion") << 1e13 << "";
        QTest::newRow("the lost purchase line") << 8e12 * 12.5 << "";
        QTest::newRow("tie away from zero") << 2.675 << "2.68";
        QTest::newRow("zero") << 0.0 << "0.00";
    }
    void amounts()
    {
        QFETCH(double, value);
        QFETCH(QString, amount);
        const std::optional<Money> m = Money::amount(value);
        QCOMPARE(m ? m->toString2() : QString(), amount);
        if (m) {
            QVERIFY(m->withinMax());
            QCOMPARE(Money::fromDouble(m->toDouble()), *m);  // stored as a double and read back
        }
        // max() is itself within the limit, and adding 100 units, one cent, takes it past.
        QVERIFY(Money::max().withinMax());
        QVERIFY(!(Money::max() + Money::fromUnits(100)).withinMax());
        QCOMPARE(Money::beyondMaxText(QStringLiteral("第2行的金额")),
                 QStringLiteral("第2行的金额超出允许的范围（最大为9999999999999.99）！"));
    }

    // Amounts and currency values are taken straight from the double where
    // that is certain and from its 15-digit decimal form otherwise; either
    // way each is what the decimal form rounds to.
    void decimalFormDecides_data()
    {
        QTest::addColumn<int>("family");
        QTest::newRow("two-decimal prices") << 0;
        QTest::newRow("ties at the cent") << 1;
        QTest::newRow("ties at the fourth decimal") << 2;
        QTest::newRow("price times quantity") << 3;
        QTest::newRow("any magnitude") << 4;
        QTest::newRow("next to a tie") << 5;
    }
    void decimalFormDecides()
    {
        QFETCH(int, family);
        // Seeded by family, so each run draws the same 20000 values; every third value is negated.
        QRandomGenerator rng(quint32(family + 1));
        const auto integer = [&](qint64 below) { return double(rng.bounded(below)); };
        for (int i = 0; i < 20000; ++i) {
            double v = 0;
            // Family 0 is whole cents below 1e9. Family 1 puts a 5 in the third decimal, e.g. 125
            // / 1000 = 0.125, a tie at the cent; family 2 does the same in the fifth, e.g.
            // 0.00125. Family 3 multiplies a price below 10000 by a quantity below 100. Family 4
            // scales [0, 1) by 10^k for k from -6 to 15. Family 5 takes the double just above or
            // below a cent tie, alternating by parity.
            switch (family) {
            case 0:
                v = integer(100'000'000'000) / 100;
                break;
            case 1:
                v = (integer(100'000'000) * 10 + 5) / 1000;
                break;
            case 2:
                v = (integer(100'000'000) * 10 + 5) / 100000;
                break;
            case 3:
                v = integer(1'000'000) / 100 * (integer(100'000) / 1000);
                break;
            case 4:
                v = rng.generateDouble() * std::pow(10.0, int(rng.bounded(-6, 16)));
                break;
            default:
                v = std::nextafter((integer(1'000'000) * 10 + 5) / 1000, i % 2 ? 1e300 : -1e300);
                break;
            }
            if (i % 3 == 0)
                v = -v;
            Money shown;
            // The expected amount is the two-decimal text fmt::f2 shows, parsed back, whenever
            // that lies within the amount limit.
            const bool inRange = std::fabs(v) < 1e15 && Money::parse(fmt::f2(v), &shown) && shown.withinMax();
            const std::optional<Money> amount = Money::amount(v);
            QCOMPARE(bool(amount), inRange);
            if (amount)
                QCOMPARE(amount->units(), shown.units());

            // Skips values whose units would come near the qint64 maximum of about 9.22e18.
            if (std::fabs(v) * Money::Scale >= 9.2e18)
                continue;
            // The expected currency value parses the 15-significant-digit form; when that form
            // uses exponent notation, the units come from the long double product rounded to the
            // nearest integer.
            const QString digits = QString::number(v, 'g', 15);
            Money currency;
            if (digits.contains(QLatin1Char('e')))
                currency = Money::fromUnits(std::llrint(static_cast<long double>(v) * Money::Scale));
            else
                QVERIFY(Money::parse(digits, &currency));
            QCOMPARE(Money::fromDouble(v).units(), currency.units());
        }
    }

    // fmt::plain shows the value without trailing zeros and hides binary residue, so 0.1 + 0.2
    // shows as 0.3.
    void plainNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("integer") << 12.0 << "12";
        QTest::newRow("fraction") << 7.5 << "7.5";
        QTest::newRow("negative") << -0.25 << "-0.25";
        QTest::newRow("small") << 0.00001 << "0.00001";
        QTest::newRow("residue hidden") << 0.1 + 0.2 << "0.3";
    }
    void plainNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(fmt::plain(value), shown);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "TestMoney.moc"
