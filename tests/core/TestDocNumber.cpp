/*
 * Checks Get单号, which builds a document number from a type's two-letter prefix, the date and a
 * four-digit running number. The running number is one above the greatest already saved in 库存业务
 * for that type and date. It returns an empty string for unknown types and throws RefusalError
 * past 9999. The kinds table that supplies prefixes and kind properties is checked too, and two
 * helper processes saving at once must never share a number. Each test builds a TestDb before
 * inserting or drawing.
 */
#include "core/BusinessKind.h"
#include "core/DocNumber.h"
#include "core/Refusal.h"
#include "support/TestDb.h"

#include <QProcess>
#include <QTest>

using namespace vrmx;
using namespace vrmx::test;

namespace {
const QDate Day(2024, 3, 7);

void header(const QString& number, const QDate& date, const QString& type)
{
    // This adds one saved document header, and only its number, date and type vary between calls.
    db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 业务类型, 出入库类型) VALUES (?, ?, ?, '入库')"),
             {number, date, type});
}
} // namespace

class TestDocNumber : public QObject {
    Q_OBJECT
private slots:
    void firstOfEveryKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("number");
        // Each business type is listed with the prefix its numbers start with; there are 15,
        // matching the count in kindTable.
        const char* expected[][2] = {
            {"采购收货", "CG"}, {"采购退货", "CT"}, {"销售出货", "XS"}, {"销售退货", "XT"}, {"库存盘点", "PD"},
            {"借货入库", "JY"}, {"借入还出", "HC"}, {"借货出库", "JC"}, {"借出还入", "HY"}, {"仓库调拨", "JB"},
            {"货品组装", "ZZ"}, {"货品拆卸", "CX"}, {"领用出库", "LL"}, {"领用退回", "TL"}, {"产品入库", "DY"},
        };
        for (auto& e : expected)
            QTest::newRow(e[0]) << QString::fromUtf8(e[0]) << QString::fromUtf8(e[1]) + "-2024-03-07-0001";
    }
    void firstOfEveryKind()
    {
        QFETCH(QString, type);
        QFETCH(QString, number);
        TestDb t;
        // Other dates and other kinds do not count.
        header(QStringLiteral("ZZ-2024-03-07-0005"), Day, QStringLiteral("货品组装x"));
        header(QStringLiteral("CG-2024-03-06-0003"), Day.addDays(-1), QStringLiteral("采购收货"));
        QCOMPARE(Get单号(Day, type), number);
        // Two prefix letters, a dash, ten date characters, a dash and four digits make 18.
        QCOMPARE(Get单号(Day, type).size(), 18);
    }

    void runningNumber_data()
    {
        QTest::addColumn<QString>("greatest");
        QTest::addColumn<QString>("next");
        // The running part keeps four digits with leading zeros as it carries, so 0999 becomes
        // 1000.
        QTest::newRow("0009") << "CG-2024-03-07-0009" << "CG-2024-03-07-0010";
        QTest::newRow("0999") << "CG-2024-03-07-0999" << "CG-2024-03-07-1000";
        QTest::newRow("9998") << "CG-2024-03-07-9998" << "CG-2024-03-07-9999";
    }
    void runningNumber()
    {
        QFETCH(QString, greatest);
        QFETCH(QString, next);
        TestDb t;
        // With 0001 and a greater number both saved, the next number follows the greatest.
        header(QStringLiteral("CG-2024-03-07-0001"), Day, QStringLiteral("采购收货"));
        header(greatest, Day, QStringLiteral("采购收货"));
        QCOMPARE(Get单号(Day, QStringLiteral("采购收货")), next);
        // Drawing changes nothing: the same number again.
        QCOMPARE(Get单号(Day, QStringLiteral("采购收货")), next);
    }

    void kindsAndDatesCountApart()
    {
        TestDb t;
        for (int i = 1; i <= 2; ++i)
            header(QStringLiteral("CG-2024-03-07-000%1").arg(i), Day, QStringLiteral("采购收货"));
        // Two saved purchases make the next number 0003, while another type and the next day each
        // start again at 0001.
        QCOMPARE(Get单号(Day, QStringLiteral("采购收货")), QStringLiteral("CG-2024-03-07-0003"));
        QCOMPARE(Get单号(Day, QStringLiteral("采购退货")), QStringLiteral("CT-2024-03-07-0001"));
        QCOMPARE(Get单号(Day.addDays(1), QStringLiteral("采购收货")), QStringLiteral("CG-2024-03-08-0001"));
    }

    void unknownType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("empty") << "";
        QTest::newRow("trailing blank") << "采购收货 ";
        QTest::newRow("old name") << "领料";
    }
    void unknownType()
    {
        QFETCH(QString, type);
        TestDb t;
        // The type must match a kind exactly, with no trimming of blanks, and a miss gives an
        // empty string rather than a throw.
        QCOMPARE(Get单号(Day, type), QString());
    }

    void fullDayIsRefused()
    {
        TestDb t;
        // The greatest possible running number is already taken, so drawing must throw.
        header(QStringLiteral("XS-2024-03-07-9999"), Day, QStringLiteral("销售出货"));
        try {
            Get单号(Day, QStringLiteral("销售出货"));
            QFAIL("a 10000th number was drawn");
        } catch (const RefusalError& e) {
            QCOMPARE(e.refusal().text, QStringLiteral("当日该类单据已满9999张，不能保存！"));
            QCOMPARE(e.refusal().title, QStringLiteral("错误提示"));
            QCOMPARE(e.refusal().icon, MsgIcon::Exclamation);
        }
    }

    void kindTable()
    {
        QCOMPARE(int(kinds::all().size()), 15);
        QCOMPARE(kinds::byType(QStringLiteral("销售出货"))->caption(), QStringLiteral("销售提货单"));
        QCOMPARE(kinds::byNumber(QStringLiteral("XT-2024-01-01-0001"))->type(), QStringLiteral("销售退货"));
        QVERIFY(kinds::byType(QStringLiteral("销售退货"))->isSales());
        QCOMPARE(kinds::assembly().productDirection(), Direction::In);
        QCOMPARE(kinds::disassembly().productDirection(), Direction::Out);
        QVERIFY(kinds::assembly().hasProductRow() && !kinds::transfer().hasProductRow());
        // Summing the bool member counts the kinds that recompute the average, and exactly three
        // do.
        int recompute = 0;
        for (const BusinessKind& k : kinds::all())
            recompute += k.recomputesAverage;
        QCOMPARE(recompute, 3);
    }

    // Two programs draw and save numbers of one kind and date at the same
    // time; drawing inside the save's transaction keeps every number distinct.
    void concurrentSavers()
    {
        TestDb t;
        // Closing this process's connection leaves the database file to the two helpers until
        // reopen.
        Database::instance().close();
        const QString helper = QStringLiteral(VRMX_TEST_HELPERS "/doc_number_saver");
        QList<QProcess*> procs;
        for (int i = 0; i < 2; ++i) {
            // Each process is parented to the test object, so it is deleted with it.
            auto* p = new QProcess(this);
            // Each helper gets the database path and a count of 40 documents.
            p->start(helper, {t.path(), QStringLiteral("40")});
            procs << p;
        }
        for (QProcess* p : procs) {
            // Each helper gets a minute and must exit with code 0.
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
        t.reopen();
        // With each number drawn as the greatest plus one, 80 rows whose greatest is 0080 leave no
        // room for a repeated number.
        QCOMPARE(rowCount(QStringLiteral("库存业务")), qint64(80));
        QCOMPARE(db::scalar(QStringLiteral("SELECT max(单号) FROM 库存业务")).toString(),
                 QStringLiteral("XS-2024-03-07-0080"));
    }
};

QTEST_GUILESS_MAIN(TestDocNumber)
#include "TestDocNumber.moc"
