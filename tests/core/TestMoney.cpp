#include "core/Format.h"
#include "core/Money.h"

#include <QTest>

using namespace vrmx;

class TestMoney : public QObject {
    Q_OBJECT
private slots:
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

    void currency_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::newRow("plain") << "12.5" << qint64(125000);
        QTest::newRow("half to even, down") << "0.00005" << qint64(0);
        QTest::newRow("half to even, up") << "0.00015" << qint64(2);
        QTest::newRow("above half") << "0.000051" << qint64(1);
        QTest::newRow("negative half to even") << "-1.00025" << qint64(-10002);
        QTest::newRow("blanks around") << "  7 " << qint64(70000);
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
    }

    void arithmetic()
    {
        // A four-decimal sum stays exact where doubles drift.
        Money sum;
        for (int i = 0; i < 10; ++i)
            sum += Money::fromDouble(0.1);
        QCOMPARE(sum, Money::fromDouble(1.0));
        QCOMPARE(Money::fromDouble(2.125).times(3).toString2(), QStringLiteral("6.38"));
        QCOMPARE(Money::fromDouble(10).dividedBy(3).units(), qint64(33333));
        QCOMPARE(Money::fromDouble(6.375).roundedTo2().toPlainString(), QStringLiteral("6.38"));
        QCOMPARE(Money::fromDouble(-6.375).roundedTo2().toPlainString(), QStringLiteral("-6.38"));
        QCOMPARE(Money::fromDouble(7.5).toPlainString(), QStringLiteral("7.5"));
    }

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
