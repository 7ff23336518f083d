// Programs saving documents of one kind and date into one file at the same time.
#include "TestSaveSupport.h"

#include "support/WriteLockHolder.h"

#include <QProcess>
#include <QTest>

using namespace vrmx;
using namespace vrmx::test;

namespace {

// Starts one saver program per partner, each saving `each` sales deliveries.
QList<QProcess*> startSavers(QObject* parent, const QString& path, int each, const QStringList& partners)
{
    QList<QProcess*> procs;
    for (const QString& partner : partners) {
        auto* p = new QProcess(parent);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(VRMX_TEST_HELPERS "/stock_saver"), {path, QString::number(each), partner});
        procs << p;
    }
    return procs;
}

// Goods A and B with `stock` of each in 东仓; the file is closed for the savers.
void stockedFile(TestDb& t, double stock)
{
    const QString E = QStringLiteral("东仓");
    goodsIn(t, {QStringLiteral("A"), QStringLiteral("B")}, {E});
    opening(E, QStringLiteral("A"), stock, 2);
    opening(E, QStringLiteral("B"), stock, 2);
    Database::instance().close();
}

// Every saver ends, and ends well.
void finish(const QList<QProcess*>& procs)
{
    for (QProcess* p : procs) {
        QVERIFY(p->waitForFinished(600000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
}

} // namespace

class TestSaveConcurrent : public QObject {
    Q_OBJECT
private slots:
    // Numbers drawn inside the save's transaction never repeat, no line is
    // lost, and the stock is what the documents say.
    void twoProgramsSaving()
    {
        TestDb t;
        const QString E = QStringLiteral("东仓");
        stockedFile(t, 1000);
        const int each = 30;
        finish(startSavers(this, t.path(), each, {QStringLiteral("客户甲"), QStringLiteral("客户乙")}));
        if (QTest::currentTestFailed())
            return;
        t.reopen();
        QCOMPARE(rowCount(QStringLiteral("库存业务")), qint64(2 * each));
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(DISTINCT 单号) FROM 库存业务")).toInt(), 2 * each);
        QCOMPARE(db::scalar(QStringLiteral("SELECT max(单号) FROM 库存业务")).toString(),
                 QStringLiteral("XS-2024-03-07-%1").arg(2 * each, 4, 10, QLatin1Char('0')));
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(DISTINCT 对方单位) FROM 库存业务")).toInt(), 2);
        QCOMPARE(rowCount(QStringLiteral("库存业务货品明细")), qint64(4 * each));
        for (const QString& c : {QStringLiteral("A"), QStringLiteral("B")}) {
            QCOMPARE(stockOf(E, c), 1000.0 - 2 * each);
            QCOMPARE(totalOf(c), 1000.0 - 2 * each);
        }
    }

    // Four programs saving while a fifth holds the file for seconds at a
    // time, longer than a save used to wait: every save waits its turn and
    // goes through.
    void fourProgramsAndALongWriter()
    {
        TestDb t;
        const QString E = QStringLiteral("东仓");
        stockedFile(t, 5000);
        const int each = 500;
        const QStringList partners{QStringLiteral("客户甲"), QStringLiteral("客户乙"), QStringLiteral("客户丙"),
                                   QStringLiteral("客户丁")};
        const QList<QProcess*> procs = startSavers(this, t.path(), each, partners);
        for (QProcess* p : procs)
            QVERIFY(p->waitForStarted());
        // The savers are under way; another program writes for six seconds,
        // then, after a moment, for three more.
        QTest::qSleep(500);
        { test::WriteLockHolder other(t.path(), 6000); }
        QTest::qSleep(300);
        { test::WriteLockHolder other(t.path(), 3000); }
        finish(procs);
        if (QTest::currentTestFailed())
            return;
        t.reopen();
        const int all = int(partners.size()) * each;
        QCOMPARE(rowCount(QStringLiteral("库存业务")), qint64(all));
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(DISTINCT 单号) FROM 库存业务")).toInt(), all);
        QCOMPARE(db::scalar(QStringLiteral("SELECT max(单号) FROM 库存业务")).toString(),
                 QStringLiteral("XS-2024-03-07-%1").arg(all, 4, 10, QLatin1Char('0')));
        for (const QString& partner : partners)
            QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务 WHERE 对方单位 = ?"), {partner}).toInt(), each);
        QCOMPARE(rowCount(QStringLiteral("库存业务货品明细")), qint64(2 * all));
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务 AS h WHERE (SELECT count(*) FROM "
                                           "库存业务货品明细 AS l WHERE l.单号 = h.单号) <> 2"))
                     .toInt(),
                 0);
        for (const QString& c : {QStringLiteral("A"), QStringLiteral("B")}) {
            QCOMPARE(stockOf(E, c), 5000.0 - all);
            QCOMPARE(totalOf(c), 5000.0 - all);
        }
    }
};

QTEST_GUILESS_MAIN(TestSaveConcurrent)
#include "TestSaveConcurrent.moc"
