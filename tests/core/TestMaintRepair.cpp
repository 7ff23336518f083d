// The repair of the database file by the maintenance tool: a sound file stays
// as it is, a damaged one is rebuilt from every row that can still be read,
// and whatever is refused or killed leaves the file as it was.
#include "core/Database.h"
#include "core/Session.h"
#include "maint/Connection.h"
#include "maint/Repair.h"
#include "support/MaintSupport.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <iostream>
#include <optional>
#include <string>

namespace vrmx::maint {
char* toString(const RepairOutcome::Loss& loss)
{
    return QTest::toString(QStringLiteral("%1: %2").arg(loss.table).arg(loss.rows));
}
} // namespace vrmx::maint

using namespace vrmx;
using namespace vrmx::test;
using maint::RepairOutcome;
using maint::RepairStep;

namespace {

// Documents enough that the lines and their indexes fill some thousand pages.
constexpr int Documents = 3000;
const QString Lines = QStringLiteral("库存业务货品明细");

const QString UnreadableMaster = QStringLiteral("数据库文件有错误：\n数据库的表目录已损坏，读不出表和索引的定义，"
                                                "数据库没有改动。\n\n请用“数据恢复”从备份中恢复数据。");
const QString Advice = QStringLiteral("\n\n请用“数据恢复”从备份中恢复数据。");

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The damaged files repairs kept beside the database.
QStringList damagedCopiesIn(TestDb& t)
{
    return filesIn(t.folder())
        .filter(QRegularExpression(u'^' + QRegularExpression::escape(QFileInfo(t.path()).fileName())
            + QStringLiteral("\\.损坏-\\d{8}-\\d{6}(-\\d+)?$")));
}

QStringList rowidsOf(const QString& table)
{
    return db::texts(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(db::ident(table)));
}

// The test's database filled with many documents, open as the program's
// connection, and its content so.
struct Filled {
    TestDb t;
    QString content;
    Filled()
    {
        manyDocuments(Documents);
        content = snapshot();
    }
};

// The damage of the `n`th leaf page of `name` (from the end where negative),
// with the file's program connection open again on what the disk holds.
Leaf damageLeaf(TestDb& t, const QString& name, int n, char fill = '\x5a')
{
    const QList<Leaf> leaves = leavesOf(name);
    const Leaf leaf = leaves.value(n < 0 ? leaves.size() + n : n);
    if (leaf.page == 0)
        qFatal("no such leaf page");
    damagePage(t.path(), leaf.page, fill);
    t.reopen();
    return leaf;
}

// The program's connection closed, as the tool keeps it between operations.
void closeAsTheTool(TestDb& t)
{
    Database::instance().close();
    Session::app().DBpath = t.path();
}

const QHash<QString, RepairStep>& steps()
{
    static const QHash<QString, RepairStep> all {
        { QStringLiteral("locked"), RepairStep::Locked },
        { QStringLiteral("table rebuilt"), RepairStep::TableRebuilt },
        { QStringLiteral("checked"), RepairStep::Checked },
        { QStringLiteral("damaged kept"), RepairStep::DamagedKept },
        { QStringLiteral("copying"), RepairStep::Copying },
    };
    return all;
}

// A repair in a program of its own, which the test kills: the test program
// started again with "--repair-until DATABASE STEP". It says "at" when the
// repair reaches the step (the copy: its second part, with pages of it in the
// file) and waits there to be killed.
const QString RepairOption = QStringLiteral("--repair-until");

std::optional<int> runRepairProgram(const QStringList& arguments)
{
    if (arguments.size() != 4 || arguments.at(1) != RepairOption)
        return std::nullopt;
    Session::app().DBpath = arguments.at(2);
    maint::Connection open;
    // A small cache: the copy writes pages into the file before it commits,
    // as it does for a database larger than the cache.
    db::exec(QStringLiteral("PRAGMA cache_size = 10"));
    const RepairStep stop = steps().value(arguments.at(3));
    int seen = 0;
    maint::setRepairHook([&](RepairStep step) {
        if (step != stop || ++seen < (stop == RepairStep::Copying ? 2 : 1))
            return;
        std::cout << "at" << std::endl;
        std::string line;
        std::getline(std::cin, line);
    });
    return tellOutcome([] { maint::repair(); });
}

} // namespace

class TestMaintRepair : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { maint::setRepairHook({}); }

    void aSoundFileStaysAsItIs()
    {
        TestDb t;
        manyDocuments(100);
        closeAsTheTool(t);
        const QByteArray before = bytesOf(t.path());
        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.message(), QStringLiteral("修复完成！"));
        QVERIFY(!outcome.rowsLost());
        QVERIFY(outcome.damagedCopy.isEmpty());
        QCOMPARE(bytesOf(t.path()), before);
        QCOMPARE(filesIn(t.folder()), QStringList { QFileInfo(t.path()).fileName() });
        QVERIFY(!Database::instance().isOpen());
    }

    // An index is rebuilt from its table: every row comes back, the content
    // is what it was, and the damaged file is kept beside, byte for byte.
    void aDamagedIndexGivesBackEveryRow_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<int>("leaf");
        QTest::addColumn<char>("fill");
        QTest::newRow("the lines by document") << QStringLiteral("库存业务货品明细_单号") << 3 << '\x5a';
        QTest::newRow("the lines by document, zeros") << QStringLiteral("库存业务货品明细_单号") << 3 << '\0';
        QTest::newRow("the lines by goods, its first page")
            << QStringLiteral("库存业务货品明细_货品编码") << 0 << '\x5a';
        QTest::newRow("a table's own key") << QStringLiteral("sqlite_autoindex_库存业务_1") << -1 << '\x5a';
    }
    void aDamagedIndexGivesBackEveryRow()
    {
        QFETCH(QString, index);
        QFETCH(int, leaf);
        QFETCH(char, fill);
        Filled filled;
        TestDb& t = filled.t;
        const QString& content = filled.content;
        damageLeaf(t, index, leaf, fill);
        QVERIFY(!sound());
        const QByteArray damaged = bytesOf(t.path());

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.message(), QStringLiteral("修复完成！"));
        QVERIFY(sound());
        QCOMPARE(snapshot(), content);
        QCOMPARE(QFileInfo(outcome.damagedCopy).absolutePath(), t.folder());
        QCOMPARE(bytesOf(outcome.damagedCopy), damaged);
        QCOMPARE(filesIn(t.folder()), QStringList { QFileInfo(t.path()).fileName() } + damagedCopiesIn(t));
        QCOMPARE(damagedCopiesIn(t).size(), 1);
        t.reopen();
        QCOMPARE(snapshot(), content);
    }

    // An index whose pages all read but whose entries are not its table's
    // (its definition changed under it, as a page of an older write left
    // behind would do) is made anew from the table, not copied: the repaired
    // file passes the whole check, every row kept.
    void anIndexOutOfStepIsMadeAnew()
    {
        Filled filled;
        TestDb& t = filled.t;
        Database::instance().execScript(
            QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                           "'CREATE INDEX 库存业务货品明细_单号 ON 库存业务货品明细 (货品编码)' "
                           "WHERE name = '库存业务货品明细_单号'; PRAGMA writable_schema = OFF;"));
        t.reopen();
        QString content = filled.content;
        content.replace(QStringLiteral("库存业务货品明细 CREATE INDEX 库存业务货品明细_单号 ON 库存业务货品明细 (单号)"),
            QStringLiteral("库存业务货品明细 CREATE INDEX 库存业务货品明细_单号 ON 库存业务货品明细 (货品编码)"));
        QVERIFY(content != filled.content);
        QVERIFY(!sound());

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.message(), QStringLiteral("修复完成！"));
        QVERIFY(sound());
        QCOMPARE(snapshot(), content);
    }

    // A damaged page of a table costs its own rows and no more: those of
    // the pages before and after it are read, the count of the lost ones
    // taken from the damaged page's own header.
    void aDamagedTablePageCostsItsRowsAlone_data()
    {
        QTest::addColumn<QList<int>>("leaves");
        QTest::addColumn<char>("fill");
        QTest::newRow("a page in the middle") << QList<int> { 20 } << '\x5a';
        QTest::newRow("a page in the middle, zeros") << QList<int> { 20 } << '\0';
        QTest::newRow("the first page") << QList<int> { 0 } << '\x5a';
        QTest::newRow("the last page") << QList<int> { -1 } << '\x5a';
        QTest::newRow("two pages, one between") << QList<int> { 20, 22 } << '\x5a';
    }
    void aDamagedTablePageCostsItsRowsAlone()
    {
        QFETCH(QList<int>, leaves);
        QFETCH(char, fill);
        Filled filled;
        TestDb& t = filled.t;
        const QStringList before = rowidsOf(Lines);
        const QString expected = t.folder() + QStringLiteral("/expected.db");
        QVERIFY(QFile::copy(t.path(), expected));
        // The rows of a leaf are the next run of rowids after those of the leaves before it.
        const QList<Leaf> all = leavesOf(Lines);
        QStringList lostRows;
        for (int n : leaves) {
            const int at = n < 0 ? int(all.size()) + n : n;
            qsizetype first = 0;
            for (int k = 0; k < at; ++k)
                first += all[k].cells;
            lostRows += before.mid(first, all[at].cells);
            damagePage(t.path(), all[at].page, fill);
        }
        QVERIFY(!lostRows.isEmpty());
        t.reopen();
        QVERIFY(!sound());
        const QByteArray damaged = bytesOf(t.path());

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.losses, (QList<RepairOutcome::Loss> { { Lines, lostRows.size() } }));
        QVERIFY(sound());
        QStringList after = before;
        for (const QString& row : std::as_const(lostRows))
            after.removeOne(row);
        QCOMPARE(rowidsOf(Lines), after);
        const QString damagedCopy = QDir::toNativeSeparators(t.path()) + QStringLiteral(".损坏-");
        QVERIFY2(outcome.damagedCopy.startsWith(damagedCopy), qPrintable(outcome.damagedCopy));
        QCOMPARE(outcome.message(),
            QStringLiteral("修复完成！\n表“库存业务货品明细”有%1条记录无法读出\n损坏的数据库文件已保存为“%2”。\n"
                           "请核对库存数量：业务单据可能与库存数量不再相符。")
                .arg(lostRows.size())
                .arg(outcome.damagedCopy));
        QCOMPARE(bytesOf(outcome.damagedCopy), damaged);

        // Everything else as it was: the file before the damage, less those rows.
        const QString repaired = snapshot();
        Database::instance().close();
        Database::instance().open(expected);
        for (const QString& row : std::as_const(lostRows))
            db::exec(QStringLiteral("DELETE FROM 库存业务货品明细 WHERE rowid = ?"), { row.toLongLong() });
        QCOMPARE(snapshot(), repaired);
        Database::instance().close();
        QVERIFY(QFile::remove(expected));
        QCOMPARE(filesIn(t.folder()), QStringList { QFileInfo(t.path()).fileName() } + damagedCopiesIn(t));
    }

    // Where the damaged page does not tell how many rows were under it (the
    // table's inner page, which leads to its leaves), the message says that
    // some were lost.
    void rowsUnderADamagedInnerPageAreSaidToBeLost()
    {
        Filled filled;
        TestDb& t = filled.t;
        QVERIFY(leavesOf(Lines).size() > 1);
        const QStringList before = rowidsOf(Lines);
        damagePage(t.path(),
            db::scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), { Lines }).toLongLong());
        t.reopen();
        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.losses, (QList<RepairOutcome::Loss> { { Lines, -1 } }));
        QCOMPARE(outcome.message(),
            QStringLiteral("修复完成！\n表“库存业务货品明细”有部分记录无法读出\n损坏的数据库文件已保存为“%1”。\n"
                           "请核对库存数量：业务单据可能与库存数量不再相符。")
                .arg(outcome.damagedCopy));
        QVERIFY(sound());
        for (const QString& row : rowidsOf(Lines))
            QVERIFY(before.contains(row));
    }

    // What the repair refuses leaves the file byte for byte, and nothing
    // beside it: a master table it cannot read, a rebuild that fails the
    // foreign-key check (document headers lost, their lines left), a file
    // whose only fault is a line without its document, which a rebuild would
    // not mend. Each is told in Chinese alone, with the advice to restore.
    void refusalsLeaveTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("the file's header") << QStringLiteral("header") << UnreadableMaster << QString();
        QTest::newRow("a page of the master table") << QStringLiteral("master") << UnreadableMaster << QString();
        QTest::newRow("document headers lost, their lines left")
            << QStringLiteral("headers")
            << QStringLiteral("数据库文件有错误：\n表“库存业务”有%1条记录无法读出\n读出的记录没有通过核对，"
                              "数据库没有改动：\n表“库存业务货品明细”第 ")
            << Advice;
        QTest::newRow("a line without its document, no page damaged")
            << QStringLiteral("dangling")
            << QStringLiteral("数据库文件有错误：\n表“库存业务货品明细”第 %1 行引用的“库存业务”中没有对应的记录")
                + Advice
            << QString();
    }
    void refusalsLeaveTheFileAsItWas()
    {
        QFETCH(QString, fault);
        QFETCH(QString, start);
        QFETCH(QString, end);
        Filled filled;
        TestDb& t = filled.t;
        if (fault == QLatin1String("header")) {
            damagePage(t.path(), 1);
        } else if (fault == QLatin1String("master")) {
            damagePage(t.path(), leavesOf(QStringLiteral("sqlite_schema")).value(1).page);
        } else if (fault == QLatin1String("headers")) {
            start = start.arg(damageLeaf(t, QStringLiteral("库存业务"), 5).cells);
        } else {
            Database::instance().execScript(
                QStringLiteral("PRAGMA foreign_keys = OFF; INSERT INTO 库存业务货品明细 (单号, 货品编码) "
                               "VALUES ('CG-1999-000001', 'M001'); PRAGMA foreign_keys = ON;"));
            start = start.arg(db::scalar(QStringLiteral("SELECT max(rowid) FROM 库存业务货品明细")).toLongLong());
        }
        closeAsTheTool(t);
        const QByteArray before = bytesOf(t.path());
        const Failure f = failureOf([] { maint::repair(); });
        QVERIFY2(f.message.startsWith(start), qPrintable(f.message));
        QVERIFY2(f.message.endsWith(end), qPrintable(f.message));
        QVERIFY2(!f.message.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(f.message));
        QCOMPARE(bytesOf(t.path()), before);
        QCOMPARE(filesIn(t.folder()), QStringList { QFileInfo(t.path()).fileName() });
        QVERIFY(!Database::instance().isOpen());
    }

    // Another program in the middle of a save or of a report: the repair
    // waits for it as every operation does, then gives up and changes nothing.
    void anotherProgramHoldingTheFile_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("in a save") << true;
        QTest::newRow("in a report") << false;
    }
    void anotherProgramHoldingTheFile()
    {
        QFETCH(bool, writing);
        Filled filled;
        TestDb& t = filled.t;
        const QString& content = filled.content;
        damageLeaf(t, QStringLiteral("库存业务货品明细_单号"), 2);
        shortBusyWait();
        const QByteArray before = bytesOf(t.path());
        OtherConnection other(t.path());
        writing ? other.holdWriteLock() : other.holdReadLock();
        const Failure f = failureOf([] { maint::repair(); });
        other.release();
        QVERIFY2(f.busy, qPrintable(f.message));
        QCOMPARE(f.message, Database::instance().busyText());
        QCOMPARE(bytesOf(t.path()), before);
        QCOMPARE(filesIn(t.folder()), QStringList { QFileInfo(t.path()).fileName() });
        // Once it is done, the repair goes through.
        QVERIFY(!maint::repair().rowsLost());
        QCOMPARE(snapshot(), content);
    }

    // From the lock before the damaged file is read until the copy ends, no
    // other program commits (nor reads): what it would commit meanwhile would
    // be lost under the copy. Afterwards it commits into the repaired file.
    void noOtherProgramCommitsDuringTheRepair()
    {
        Filled filled;
        TestDb& t = filled.t;
        damageLeaf(t, QStringLiteral("库存业务货品明细_单号"), 2);
        OtherConnection other(t.path());
        const QString insert = QStringLiteral("INSERT INTO 计量单位 VALUES ('箱')");
        QSet<int> tried;
        QStringList committed;
        QStringList refusals;
        maint::setRepairHook([&](RepairStep step) {
            tried << int(step);
            if (other.exec(insert))
                committed << steps().key(step);
            else
                refusals << other.error();
        });
        maint::repair();
        QCOMPARE(committed, QStringList());
        QCOMPARE(tried.size(), steps().size());
        refusals.removeDuplicates();
        QCOMPARE(refusals, QStringList { QStringLiteral("database is locked") });
        QVERIFY2(other.exec(insert), qPrintable(other.error()));
        QCOMPARE(db::texts(QStringLiteral("SELECT 计量单位 FROM 计量单位 WHERE 计量单位 = '箱'")),
            QStringList { QStringLiteral("箱") });
        QVERIFY(sound());
    }

    // The main program keeps its connection open across a repair: its next
    // statement reads the repaired content, and its writes land in it.
    void theMainProgramReadsTheRepairedContent()
    {
        Filled filled;
        TestDb& t = filled.t;
        OtherConnection mainProgram(t.path());
        const QString count = QStringLiteral("SELECT count(*) FROM 库存业务货品明细 NOT INDEXED");
        QCOMPARE(mainProgram.texts(count), QStringList { QString::number(Documents * 5) });
        const Leaf leaf = damageLeaf(t, Lines, 7);
        QCOMPARE(maint::repair().losses, (QList<RepairOutcome::Loss> { { Lines, leaf.cells } }));
        QCOMPARE(mainProgram.texts(count), QStringList { QString::number(Documents * 5 - leaf.cells) });
        QVERIFY2(
            mainProgram.exec(QStringLiteral("INSERT INTO 计量单位 VALUES ('箱')")), qPrintable(mainProgram.error()));
        QCOMPARE(db::texts(QStringLiteral("SELECT 计量单位 FROM 计量单位 WHERE 计量单位 = '箱'")),
            QStringList { QStringLiteral("箱") });
        QVERIFY(sound());
    }

    // A repair killed anywhere leaves the database as it was (a copy killed
    // half-way leaves a journal, which the next program to open the file
    // rolls back) and its damaged copy whole or absent; the next repair
    // works and leaves nothing stray.
    void aKilledRepairLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("step");
        for (const char* step : { "locked", "table rebuilt", "checked", "damaged kept", "copying" })
            QTest::newRow(step) << QString::fromLatin1(step);
    }
    void aKilledRepairLeavesTheFileAsItWas()
    {
        QFETCH(QString, step);
        Filled filled;
        TestDb& t = filled.t;
        const QString& content = filled.content;
        damageLeaf(t, QStringLiteral("库存业务货品明细_单号"), 4);
        closeAsTheTool(t);
        const QByteArray damaged = bytesOf(t.path());
        const QString journal = t.path() + QStringLiteral("-journal");

        QProcess repair;
        repair.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        repair.start(QCoreApplication::applicationFilePath(), { RepairOption, t.path(), step });
        QCOMPARE(nextLineOf(repair), QStringLiteral("at"));
        const bool copying = step == QLatin1String("copying");
        QCOMPARE(QFileInfo::exists(journal), copying);
        if (copying)
            QVERIFY(bytesOf(t.path()) != damaged);
        repair.kill();
        QVERIFY(repair.waitForFinished(30000));

        t.reopen();
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(bytesOf(t.path()), damaged);
        const QStringList kept = damagedCopiesIn(t);
        QCOMPARE(kept.size(), int(step == QLatin1String("damaged kept") || copying));
        for (const QString& copy : kept)
            QCOMPARE(bytesOf(t.folder() + u'/' + copy), damaged);
        QCOMPARE(filesIn(t.folder()), QStringList { QFileInfo(t.path()).fileName() } + kept);

        const RepairOutcome outcome = maint::repair();
        QVERIFY(!outcome.rowsLost());
        QCOMPARE(snapshot(), content);
        QCOMPARE(damagedCopiesIn(t).size(), kept.size() + 1);
        QCOMPARE(filesIn(t.folder()), QStringList { QFileInfo(t.path()).fileName() } + damagedCopiesIn(t));
    }

    // A damaged file kept is never overwritten: a file of that name, the
    // user's or an earlier repair's, stays and the new one takes another.
    void aDamagedCopyTakesANameOfItsOwn()
    {
        Filled filled;
        TestDb& t = filled.t;
        // The names of this second and the next ones, taken already.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        for (int s = 0; s < 3; ++s) {
            taken << t.path() + QStringLiteral(".损坏-") + now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"));
            QFile f(taken.last());
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("用户的文件") > 0);
        }
        damageLeaf(t, QStringLiteral("库存业务货品明细_单号"), 1);
        const QByteArray first = bytesOf(t.path());
        const QString firstCopy = maint::repair().damagedCopy;
        damageLeaf(t, QStringLiteral("库存业务货品明细_单号"), 1);
        const QByteArray second = bytesOf(t.path());
        const QString secondCopy = maint::repair().damagedCopy;
        QVERIFY(!taken.contains(firstCopy) && !taken.contains(secondCopy) && firstCopy != secondCopy);
        QCOMPARE(bytesOf(firstCopy), first);
        QCOMPARE(bytesOf(secondCopy), second);
        for (const QString& file : std::as_const(taken))
            QCOMPARE(bytesOf(file), QByteArray("用户的文件"));
        QVERIFY(sound());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const std::optional<int> done = runRepairProgram(app.arguments()))
        return *done;
    TestMaintRepair test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestMaintRepair.moc"
