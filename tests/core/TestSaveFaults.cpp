// Every statement of a save made to fail in turn: afterwards the database
// holds exactly what it held before, and no transaction is left open.
#include "TestSaveSupport.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::test;

namespace {

const QString E = QStringLiteral("东仓");
const QString W = QStringLiteral("西仓");
const QString S = QStringLiteral("南仓");

// Stored documents of the kinds with the longest saves, for edits to work on.
void fixture(TestDb& t)
{
    // Goods A, B and P exist in all three warehouses, and each starts with 50 in 东仓.
    goodsIn(t, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")}, {E, W, S});
    for (const QString& c : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")})
        opening(E, c, 50, 2);
    // A refused fixture save ends the whole run with qFatal, as every scenario edits one of these
    // documents.
    const auto save = [](const SaveRequest& r) {
        const SaveResult s = saveDocument(r);
        if (!s.saved())
            qFatal("fixture save refused");
    };
    // The fixture's transfer, assembly and count are the first of their kinds in a fresh database,
    // so the scenarios edit them under the numbers ending in 0001.
    save(request(QStringLiteral("仓库调拨"), E, W, {line(QStringLiteral("A"), 2, 3), line(QStringLiteral("B"), 2, 1)}));
    save(productRequest(QStringLiteral("货品组装"), E, QStringLiteral("P"), 2, {line(QStringLiteral("A"), 2, 4)}));
    save(request(QStringLiteral("库存盘点"), E, QString(), {line(QStringLiteral("B"), 2, -1)}));
}

// Turns a data-row name into its request; any name not matched above falls through to the edit of
// the stored count.
SaveRequest scenario(const QString& name)
{
    if (name == QLatin1String("new sale")) {
        return request(QStringLiteral("销售出货"), E, QStringLiteral("客户"),
                       {line(QStringLiteral("A"), 5, 1), line(QStringLiteral("B"), 5, 2)});
    }
    if (name == QLatin1String("transfer edited")) {
        SaveRequest r = request(QStringLiteral("仓库调拨"), E, S, {line(QStringLiteral("A"), 2, 1)});
        r.storedNumber = QStringLiteral("JB-2024-03-07-0001");
        return r;
    }
    if (name == QLatin1String("assembly edited")) {
        SaveRequest r = productRequest(QStringLiteral("货品组装"), E, QStringLiteral("P"), 3,
                                       {line(QStringLiteral("B"), 2, 6)});
        r.storedNumber = QStringLiteral("ZZ-2024-03-07-0001");
        return r;
    }
    SaveRequest r = request(QStringLiteral("库存盘点"), W, QString(), {line(QStringLiteral("A"), 2, 1)});
    r.storedNumber = QStringLiteral("PD-2024-03-07-0001");
    return r;
}

// Counts the statements a save runs, then undoes it.
int statementsOf(const SaveRequest& r)
{
    int count = 0;
    Database::instance().setStatementHook([&](const QString&) { ++count; });
    {
        // The save runs inside this outer transaction, and leaving the block undoes it, which the
        // dump comparison after the call checks.
        Transaction outer;
        const SaveResult s = saveDocument(r);
        if (!s.saved())
            qFatal("scenario save refused");
    }
    // Cleared before returning, because the hook holds a reference to count, which ends with this
    // function.
    Database::instance().setStatementHook(nullptr);
    return count;
}

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT
private slots:
    void eachStatementFails_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* n : {"new sale", "transfer edited", "assembly edited", "count edited"})
            QTest::newRow(n) << QString::fromUtf8(n);
    }
    void eachStatementFails()
    {
        QFETCH(QString, name);
        TestDb t;
        fixture(t);
        const SaveRequest r = scenario(name);
        const QString before = dump();
        const int statements = statementsOf(r);
        QCOMPARE(dump(), before);
        // More than ten statements, so the loop below fails a save at many different points.
        QVERIFY(statements > 10);
        // Each pass lets the first fail − 1 statements run and throws at statement fail, so every
        // statement of the save fails once.
        for (int fail = 1; fail <= statements; ++fail) {
            int seen = 0;
            QString failed;
            Database::instance().setStatementHook([&](const QString& sql) {
                if (++seen == fail) {
                    failed = sql;
                    throw DbError(QStringLiteral("磁盘已满（injected）"));
                }
            });
            const SaveResult s = saveDocument(r);
            // The hook is removed before the checks, so the dump queries run without it.
            Database::instance().setStatementHook(nullptr);
            QVERIFY2(s.outcome == SaveResult::Outcome::Failed, qPrintable(failed));
            QCOMPARE(s.message.text, QStringLiteral("磁盘已满（injected）"));
            QCOMPARE(s.message.title, QStringLiteral("错误提示"));
            QVERIFY2(!Database::instance().inTransaction(), qPrintable(failed));
            QVERIFY2(dump() == before, qPrintable(failed));
        }
        // And without a fault the same save goes through.
        QVERIFY(saveDocument(r).saved());
        // A changed dump proves the scenario writes something, so the unchanged dumps in the loop
        // mean something.
        QVERIFY(dump() != before);
    }
};

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "TestSaveFaults.moc"
