// The repair held to the oracle (support/RepairOracle.h): every damage of
// the catalogue, each from a seed, on the pristine fixture; the repaired
// file judged against the pristine one table by table and row by row.
//
// A case is its damage kind and seed: VRMX_ORACLE_CASE='<kind>@<seed>' runs
// that case alone (a failure prints it), VRMX_ORACLE_SEED=<n> runs every
// case from another run seed, VRMX_ORACLE_KEEP=<folder> keeps the files
// there (the pristine and earlier files; the last case's damaged copy and
// repaired file in "case").
#include "support/RepairOracle.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vrmx::test;

namespace {

// The cases of each kind in a run: a combination is drawn anew each time,
// so it runs most often; a pointer sent to a page of a kind once.
int casesOf(const oracle::DamageKind& kind)
{
    if (kind.name.startsWith(QLatin1String("combination")))
        return 10;
    return kind.name.contains(QLatin1String(" to ")) && !kind.name.startsWith(QLatin1String("rowid")) ? 1 : 2;
}

QString kept()
{
    return qEnvironmentVariable("VRMX_ORACLE_KEEP");
}

quint32 runSeed()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("VRMX_ORACLE_SEED").toUInt(&ok);
    return ok ? seed : 1;
}

} // namespace

class TestMaintRepairOracle : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    oracle::Fixture m_fixture;

private slots:
    void initTestCase()
    {
        QString error;
        m_fixture = oracle::Fixture::build(kept().isEmpty() ? m_dir.path() : kept(), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Every kind of page is damaged by some case, and each kind of damage
    // finds pages to damage.
    void theCatalogueCoversEveryKind()
    {
        for (oracle::PageKind page : oracle::pageKinds()) {
            if (m_fixture.map.pagesOf(page).isEmpty())
                continue;
            for (const QString& damage : { QStringLiteral("zeroed"), QStringLiteral("garbled"), QStringLiteral("cut"),
                     QStringLiteral("over a page of its tree"), QStringLiteral("over a page of another kind") }) {
                const QString name = oracle::nameOf(page) + QStringLiteral(", ") + damage;
                const oracle::DamageKind* kind = oracle::damageKind(name);
                QVERIFY2(kind && oracle::damage(m_fixture, *kind, 1), qPrintable(name));
            }
        }
        for (const QString& name :
            { QStringLiteral("table leaf, earlier state"), QStringLiteral("index leaf, earlier state"),
                QStringLiteral("table leaf, over a same-shaped table's page"),
                QStringLiteral("index leaf, over a same-shaped table's page"),
                QStringLiteral("index leaf, over another table's index page"),
                QStringLiteral("index leaf, over its table's index page"),
                QStringLiteral("table leaf, over another table's page"), QStringLiteral("child pointer to table leaf"),
                QStringLiteral("right-most pointer to index leaf"), QStringLiteral("root page to table leaf"),
                QStringLiteral("overflow pointer to overflow middle"), QStringLiteral("rowid to a free value"),
                QStringLiteral("rowid to a neighbour's"), QStringLiteral("serial type"), QStringLiteral("payload size"),
                QStringLiteral("combination of 5") }) {
            const oracle::DamageKind* kind = oracle::damageKind(name);
            QVERIFY2(kind && oracle::damage(m_fixture, *kind, 1), qPrintable(name));
        }
    }

    void repairHeldToTheOracle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<quint32>("seed");
        const QString only = qEnvironmentVariable("VRMX_ORACLE_CASE");
        if (!only.isEmpty()) {
            const qsizetype at = only.lastIndexOf(u'@');
            QTest::newRow(qPrintable(only)) << only.left(at) << only.mid(at + 1).toUInt();
            return;
        }
        for (const oracle::DamageKind& kind : oracle::catalogue())
            for (int n = 0; n < casesOf(kind); ++n) {
                const quint32 seed = oracle::caseSeed(runSeed(), kind.name, n);
                if (oracle::damage(m_fixture, kind, seed))
                    QTest::addRow("%s@%u", qPrintable(kind.name), seed) << kind.name << seed;
            }
        // Cases other run seeds found the repair wrong in, kept.
        for (const char* found : { "table interior, earlier state@3921272857", "table interior, earlier state@2501834411",
                 "master leaf, zeroed@4212845038", "master leaf, garbled@4191032250",
                 "master leaf, over a page of its tree@4069861619", "serial type@2929297647",
                 "combination of 2@2919301694", "combination of 4@3111210304", "combination of 4@962087849",
                 "combination of 4@2148105063", "combination of 5@4220131648", "master leaf, garbled@4213724660" }) {
            const QString name = QString::fromUtf8(found);
            const qsizetype at = name.lastIndexOf(u'@');
            QTest::newRow(found) << name.left(at) << name.mid(at + 1).toUInt();
        }
    }
    void repairHeldToTheOracle()
    {
        QFETCH(QString, kind);
        QFETCH(quint32, seed);
        const oracle::DamageKind* damageKind = oracle::damageKind(kind);
        QVERIFY2(damageKind, qPrintable(kind));
        const std::optional<oracle::Damaged> damaged = oracle::damage(m_fixture, *damageKind, seed);
        QVERIFY2(damaged, "the damage finds nothing to damage");
        QTemporaryDir temporary;
        QString folder = temporary.path();
        if (!kept().isEmpty()) {
            folder = kept() + QStringLiteral("/case");
            QDir(folder).removeRecursively();
            QVERIFY(QDir().mkpath(folder));
        }
        const oracle::Verdict verdict = oracle::judge(m_fixture, damaged->bytes, folder);
        if (!verdict.failed())
            return;
        // The test log cuts a message short: the report goes line by line.
        for (const QString& part : damaged->description.split(QStringLiteral("; ")))
            qInfo().noquote() << QStringLiteral("damage: ") + part;
        for (const QString& line : verdict.report().split(u'\n'))
            qInfo().noquote() << line;
        QFAIL(qPrintable(QStringLiteral("wrong verdicts; rerun: VRMX_ORACLE_CASE='%1@%2' tests/TestMaintRepairOracle")
                             .arg(kind)
                             .arg(seed)));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestMaintRepairOracle test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestMaintRepairOracle.moc"
