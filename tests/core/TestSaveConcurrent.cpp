// Two programs saving documents of one kind and date at the same time.
#include "TestSaveSupport.h"

#include <QProcess>
#include <QTest>

using namespace vrmx;
using namespace vrmx::test;

class TestSaveConcurrent : public QObject {
    Q_OBJECT
private slots:
    // Numbers drawn inside the save's transaction never repeat, no line is
    // lost, and the stock is what the documents say.
    void twoProgramsSaving()
    {
        TestDb t;
        const QString E = QStringLiteral("东仓");
        goodsIn(t, {QStringLiteral("A"), QStringLiteral("B")}, {E});
        opening(E, QStringLiteral("A"), 1000, 2);
        opening(E, QStringLiteral("B"), 1000, 2);
        Database::instance().close();
        const int each = 30;
        QList<QProcess*> procs;
        for (const char* partner : {"客户甲", "客户乙"}) {
            auto* p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QStringLiteral(VRMX_TEST_HELPERS "/stock_saver"),
                     {t.path(), QString::number(each), QString::fromUtf8(partner)});
            procs << p;
        }
        for (QProcess* p : procs) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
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
};

QTEST_GUILESS_MAIN(TestSaveConcurrent)
#include "TestSaveConcurrent.moc"
