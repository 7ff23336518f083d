// The repair of the database file by the maintenance tool: a sound file stays
// as it is, a damaged one is rebuilt from every row that can still be read,
// and whatever is refused or killed leaves the file as it was.
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/engine/StockFigures.h"
#include "maint/Connection.h"
#include "maint/Repair.h"
#include "maint/Upgrade.h"
#include "support/FileFaults.h"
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
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace vrmx::maint {
char* toString(const RepairOutcome::Loss& loss)
{
    return QTest::toString(QStringLiteral("%1: %2").arg(loss.table).arg(loss.rows));
}
} // namespace vrmx::maint

using namespace vrmx;
using namespace vrmx::test;
using namespace Qt::StringLiterals;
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
    explicit Filled(int documents = Documents)
    {
        manyDocuments(documents);
        content = snapshot();
    }
};

// Documents enough for a few dozen leaves of lines under one inner page.
constexpr int SomeDocuments = 600;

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

// What a repair that rebuilt the file and lost nothing says: done, and
// where the damaged file was kept.
QString nothingLost(const RepairOutcome& outcome)
{
    return QStringLiteral("修复完成！\n损坏的数据库文件已保存为“%1”。").arg(outcome.damagedCopy);
}

// The program's connection closed, as the tool keeps it between operations.
void closeAsTheTool(TestDb& t)
{
    Database::instance().close();
    Session::app().DBpath = t.path();
}

// The whole page `page` of the file overwritten with `fill`.
void fillPage(const QString& path, qint64 page, char fill = '\0')
{
    const int size = pageSizeOf(path);
    writeAt(path, (page - 1) * size, QByteArray(size, fill));
}

// The permission bits of a file.
int modeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// `value` as the file format writes a 4-byte number, or 2 bytes.
QByteArray bigEndian(qint64 value, int size = 4)
{
    QByteArray out;
    for (int i = size - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

// Where the parts of cell `cell` of table leaf `page` stand in the file.
CellBytes cellOf(const QString& path, qint64 page, int cell)
{
    const int size = pageSizeOf(path);
    const qint64 base = (page - 1) * size;
    CellBytes c = cellIn(bytesAt(path, base, size), cell);
    c.rowidAt += base;
    c.typesAt += base;
    c.valuesAt += base;
    return c;
}

// The rowids of the rows on leaf `n` of `table` (in key order).
QList<qint64> rowidsOnLeaf(const QString& table, int n)
{
    const QList<Leaf> leaves = leavesOf(table);
    qsizetype first = 0;
    for (int k = 0; k < n; ++k)
        first += leaves[k].cells;
    QList<qint64> out;
    for (const QString& row : rowidsOf(table).mid(first, leaves[n].cells))
        out << row.toLongLong();
    return out;
}

// The rows of a table of the program's connection, each as text with its rowid.
QStringList rowsOf(const QString& table)
{
    QStringList out;
    Query q(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(db::ident(table)));
    while (q.next()) {
        QStringList values;
        for (int c = 0; c < q.columnCount(); ++c)
            values << (q.isNull(c) ? QStringLiteral("∅") : q.text(c));
        out << values.join(u'|');
    }
    return out;
}

// A cell of the master table on one of its leaves: where it stands and
// what it defines.
struct MasterCell {
    qint64 page = 0;
    QString type;
    QString name;
    CellBytes bytes;
};

// The cells of the master table's leaves past the first page, by the file.
QList<MasterCell> masterCells(const QString& path)
{
    QList<MasterCell> out;
    for (const Leaf& leaf : leavesOf(QStringLiteral("sqlite_schema"))) {
        for (int c = 0; c < leaf.cells && leaf.page != 1; ++c) {
            const CellBytes cell = cellOf(path, leaf.page, c);
            const QByteArray types = bytesAt(path, cell.typesAt, 18);
            const auto [typeSerial, typeLength] = varintAt(types, 0);
            const auto [nameSerial, nameLength] = varintAt(types, typeLength);
            Q_UNUSED(nameLength);
            const qint64 typeBytes = qint64(typeSerial - 13) / 2;
            out << MasterCell { leaf.page, QString::fromUtf8(bytesAt(path, cell.valuesAt, typeBytes)),
                QString::fromUtf8(bytesAt(path, cell.valuesAt + typeBytes, qint64(nameSerial - 13) / 2)), cell };
        }
    }
    return out;
}

// How the repair's message names an object of the schema.
QString shownObject(const QString& type, const QString& name)
{
    const QHash<QString, QString> kinds { { QStringLiteral("table"), QStringLiteral("表") },
        { QStringLiteral("index"), QStringLiteral("索引") }, { QStringLiteral("view"), QStringLiteral("查询") } };
    return kinds.value(type) + QStringLiteral("“%1”").arg(name);
}

// The objects of the program's schema among `names`, in the program's order,
// as the message names them.
QStringList programObjects(const QStringList& names)
{
    QStringList out;
    for (const schema::Object& object : schema::objects())
        if (names.contains(object.name))
            out << shownObject(object.type, object.name);
    return out;
}

// The test's database, closed, copied onto a small disk of its own (a
// file system of `times` its size and a little more), as the tool's file.
struct DiskOfItsOwn {
    QString folder;
    QString path;
    QString unavailable;
    qint64 free = 0;
    std::optional<FolderFault> fault;
    DiskOfItsOwn(TestDb& t, double times)
    {
        Database::instance().close();
        folder = t.folder() + QStringLiteral("/disk");
        QDir().mkpath(folder);
        const qint64 size = QFileInfo(t.path()).size();
        fault.emplace(FolderFault::Kind::FullDisk, folder, qint64(double(size) * times) + 64 * 1024);
        unavailable = fault->unavailable();
        if (!unavailable.isEmpty())
            return;
        path = folder + QStringLiteral("/仓库管理.mdb");
        if (!QFile::copy(t.path(), path))
            qFatal("cannot copy the database onto its disk");
        Session::app().DBpath = path;
        struct statvfs disk { };
        if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
            qFatal("cannot read the disk's free room");
        free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    }
};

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
        QCOMPARE(outcome.message(), nothingLost(outcome));
        QVERIFY(sound());
        QCOMPARE(snapshot(), content);
        QCOMPARE(QFileInfo(outcome.damagedCopy).absolutePath(), t.folder());
        QCOMPARE(bytesOf(outcome.damagedCopy), damaged);
        QCOMPARE(modeOf(outcome.damagedCopy), 0600);
        QCOMPARE(filesIn(t.folder()), QStringList { QFileInfo(t.path()).fileName() } + damagedCopiesIn(t));
        QCOMPARE(damagedCopiesIn(t).size(), 1);
        t.reopen();
        QCOMPARE(snapshot(), content);
    }

    // An index whose pages all read but whose entries are not its table's
    // (its definition changed under it, as a page of an older write left
    // behind would do) is made anew from the table, not copied: the repaired
    // file passes the whole check, every row kept. An index of the user's
    // own keeps the definition it has; one of the program's, which the
    // program defines otherwise, is made as the program defines it.
    void anIndexOutOfStepIsMadeAnew_data()
    {
        QTest::addColumn<QString>("index");
        QTest::newRow("an index of the user's own") << QStringLiteral("明细_用户");
        QTest::newRow("an index of the program's") << QStringLiteral("库存业务货品明细_单号");
    }
    void anIndexOutOfStepIsMadeAnew()
    {
        QFETCH(QString, index);
        Filled filled;
        TestDb& t = filled.t;
        const bool own = index == QStringLiteral("明细_用户");
        if (own)
            db::exec(QStringLiteral("CREATE INDEX %1 ON 库存业务货品明细 (单号)").arg(index));
        const QString content = snapshot();
        Database::instance().execScript(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                                                       "'CREATE INDEX %1 ON 库存业务货品明细 (货品编码)' "
                                                       "WHERE name = '%1'; PRAGMA writable_schema = OFF;")
                                            .arg(index));
        t.reopen();
        QVERIFY(!sound());

        const RepairOutcome outcome = maint::repair();
        QVERIFY(sound());
        if (own) {
            QCOMPARE(outcome.message(), nothingLost(outcome));
            QString changed = content;
            changed.replace(QStringLiteral("库存业务货品明细 CREATE INDEX %1 ON 库存业务货品明细 (单号)").arg(index),
                QStringLiteral("库存业务货品明细 CREATE INDEX %1 ON 库存业务货品明细 (货品编码)").arg(index));
            QVERIFY(changed != content);
            QCOMPARE(snapshot(), changed);
        } else {
            QCOMPARE(outcome.message(),
                QStringLiteral("修复完成！\n数据库的表目录已损坏，以下定义已按本程序重建：索引“%"
                               "1”\n损坏的数据库文件已保存为“%2”。")
                    .arg(index, outcome.damagedCopy));
            QCOMPARE(snapshot(), content);
        }
    }

    // A damaged page of a table costs its own rows and no more: those of
    // the pages before and after it are read, the count of the lost ones
    // taken from the damaged page's own header.
    void aDamagedTablePageCostsItsRowsAlone_data()
    {
        QTest::addColumn<QList<int>>("leaves");
        QTest::addColumn<char>("fill");
        // The page's cell count alone made 0xFFFF: more cells than the page
        // has room for pointers to, none of which may be read.
        QTest::addColumn<bool>("cellCount");
        QTest::newRow("a page in the middle") << QList<int> { 20 } << '\x5a' << false;
        QTest::newRow("a page in the middle, zeros") << QList<int> { 20 } << '\0' << false;
        QTest::newRow("the first page") << QList<int> { 0 } << '\x5a' << false;
        QTest::newRow("the last page") << QList<int> { -1 } << '\x5a' << false;
        QTest::newRow("two pages, one between") << QList<int> { 20, 22 } << '\x5a' << false;
        QTest::newRow("a page claiming 65535 cells") << QList<int> { 20 } << '\0' << true;
    }
    void aDamagedTablePageCostsItsRowsAlone()
    {
        QFETCH(QList<int>, leaves);
        QFETCH(char, fill);
        QFETCH(bool, cellCount);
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
            if (cellCount)
                writeAt(t.path(), (all[at].page - 1) * pageSizeOf(t.path()) + 3, bigEndian(0xffff, 2));
            else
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

    // A table's inner pages lead to its leaves: where one cannot be read,
    // the leaves under it are found by the pages themselves, every row back
    // under its own rowid, nothing lost. Where no index of the table reads
    // either, no page tells how many rows there were: the message says some
    // may be lost.
    void rowsUnderALostInnerPageAreFound_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("indexesToo");
        QTest::newRow("bytes 8 to 400") << QStringLiteral("bytes") << false;
        QTest::newRow("the page zeroed") << QStringLiteral("zeros") << false;
        QTest::newRow("the page zeroed, the indexes damaged") << QStringLiteral("zeros") << true;
        QTest::newRow("a child pointer led to another leaf") << QStringLiteral("pointer") << false;
        QTest::newRow("a child pointer led to another table's leaf") << QStringLiteral("other table") << false;
        QTest::newRow("a child pointer led back to the root") << QStringLiteral("loop") << false;
    }
    void rowsUnderALostInnerPageAreFound()
    {
        QFETCH(QString, damage);
        QFETCH(bool, indexesToo);
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        const qint64 root = rootPageOf(Lines);
        const int size = pageSizeOf(t.path());
        QVERIFY(leavesOf(Lines).size() > 1);
        // The second child pointer of the root: the first cell's bytes 4 on.
        const QByteArray page = bytesAt(t.path(), (root - 1) * size, size);
        const qint64 cell = (root - 1) * size + (quint8(page.at(14)) << 8 | quint8(page.at(15)));
        const auto pointTo = [&](qint64 target) { writeAt(t.path(), cell, bigEndian(target)); };
        if (damage == QLatin1String("bytes"))
            damagePage(t.path(), root);
        else if (damage == QLatin1String("zeros"))
            fillPage(t.path(), root);
        else if (damage == QLatin1String("pointer"))
            pointTo(leavesOf(Lines).value(5).page);
        else if (damage == QLatin1String("other table"))
            pointTo(leavesOf(QStringLiteral("库存业务")).value(3).page);
        else
            pointTo(root);
        if (indexesToo) {
            damageLeaf(t, QStringLiteral("库存业务货品明细_单号"), 0);
            damageLeaf(t, QStringLiteral("库存业务货品明细_货品编码"), 0);
        }
        t.reopen();

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.losses,
            (indexesToo ? QList<RepairOutcome::Loss> { { Lines, -1 } } : QList<RepairOutcome::Loss> {}));
        QCOMPARE(outcome.message(),
            indexesToo
                ? QStringLiteral("修复完成！\n表“库存业务货品明细”有部分记录无法读出\n损坏的数据库文件已保存为“%1”。\n"
                                 "请核对库存数量：业务单据可能与库存数量不再相符。")
                      .arg(outcome.damagedCopy)
                : nothingLost(outcome));
        QVERIFY(sound());
        QCOMPARE(snapshot(), filled.content);
    }

    // Goods deleted, the pages that held them made free: they never come
    // back, neither where the freelist is lost with the goods' root (free
    // pages then look like the lost root's leaves) nor where a pointer of
    // the goods' tree was damaged into a free page that held some.
    void deletedGoodsNeverComeBack_data()
    {
        QTest::addColumn<bool>("freelistLost");
        QTest::newRow("the freelist lost with the root") << true;
        QTest::newRow("a pointer into a free page") << false;
    }
    void deletedGoodsNeverComeBack()
    {
        QFETCH(bool, freelistLost);
        TestDb t;
        db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                "INSERT INTO 货品资料 (rowid, 货品编码, 品名规格, 计量单位) "
                                "SELECT i, printf('N%04d', i), '删去前的货品' || i, '个' FROM n"));
        // Pages freed keep what they held, as where the engine does not
        // overwrite deleted content.
        db::exec(QStringLiteral("PRAGMA secure_delete = OFF"));
        db::exec(QStringLiteral("DELETE FROM 货品资料 WHERE rowid BETWEEN 1000 AND 1999"));
        const QString content = snapshot();
        const int size = pageSizeOf(t.path());
        // A number of the file format: 4 bytes, or 2, at `at`.
        const auto number = [](const QByteArray& bytes, qsizetype at, int length = 4) {
            qint64 n = 0;
            for (int i = 0; i < length; ++i)
                n = n << 8 | quint8(bytes[at + i]);
            return n;
        };
        const qint64 trunk = number(bytesAt(t.path(), 32, 4), 0);
        QVERIFY(trunk > 0);
        const qint64 root = rootPageOf(QStringLiteral("货品资料"));
        if (freelistLost) {
            fillPage(t.path(), root);
            fillPage(t.path(), trunk);
        } else {
            // A free table leaf that still holds deleted goods, named by the
            // root's child under which they stood.
            const QByteArray list = bytesAt(t.path(), (trunk - 1) * size, size);
            const qint64 leaves = number(list, 4);
            qint64 freeLeaf = 0;
            for (int l = 0; l < leaves && freeLeaf == 0; ++l) {
                const qint64 page = number(list, 8 + 4 * l);
                const QByteArray bytes = bytesAt(t.path(), (page - 1) * size, size);
                if (bytes[0] == '\x0d' && bytes.contains(QStringLiteral("删去前的货品1").toUtf8()))
                    freeLeaf = page;
            }
            QVERIFY(freeLeaf > 0);
            const QByteArray inner = bytesAt(t.path(), (root - 1) * size, size);
            QCOMPARE(int(inner[0]), 5);
            const qint64 cells = number(inner, 3, 2);
            qint64 cell = -1;
            for (int c = 0; c < cells && cell < 0; ++c) {
                const qint64 at = number(inner, 12 + 2 * c, 2);
                if (varintAt(inner, at + 4).first >= 2000)
                    cell = at;
            }
            QVERIFY(cell >= 0);
            writeAt(t.path(), (root - 1) * size + cell, bigEndian(freeLeaf));
        }
        t.reopen();

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.message(), nothingLost(outcome));
        QVERIFY(sound());
        QCOMPARE(snapshot(), content);
    }

    // Units and categories, tables whose records are of one shape, each
    // lose the inner page over the same rowids: each leaf under it goes
    // back to the table whose key's index names its rows, none to both,
    // nothing lost.
    void sameShapedTablesEachLoseAnInnerPage()
    {
        TestDb t;
        for (const char* fill : { "INSERT INTO 计量单位 SELECT printf('U%05d', i) FROM n",
                 "INSERT INTO 货品类别 SELECT printf('C%05d', i) FROM n" })
            db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) ")
                + QString::fromUtf8(fill));
        Database::instance().execScript(QStringLiteral("PRAGMA page_size = 512; VACUUM;"));
        const QString content = snapshot();
        for (const QString& table : { QStringLiteral("计量单位"), QStringLiteral("货品类别") }) {
            const QString first = db::texts(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = "
                                                           "'internal' AND path <> '/' ORDER BY path"),
                { table })
                                      .value(0);
            QVERIFY2(!first.isEmpty(), "the table is not three levels deep");
            fillPage(t.path(), first.toLongLong());
        }
        t.reopen();

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.message(), nothingLost(outcome));
        QVERIFY(sound());
        QCOMPARE(snapshot(), content);
    }

    // Rows go back under their own rowids, also where the engine's copy of
    // a table would number them anew (a table without an index, one whose
    // indexes are damaged): the lines with gaps where some were deleted.
    void rowsKeepTheirRowids()
    {
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        db::exec(QStringLiteral("DELETE FROM 库存业务货品明细 WHERE rowid % 7 = 0"));
        db::exec(QStringLiteral("INSERT INTO 公司资料 (rowid, 公司名称) VALUES (5, '某公司')"));
        const QString content = snapshot();
        damageLeaf(t, QStringLiteral("库存业务货品明细_单号"), 0);
        damageLeaf(t, QStringLiteral("库存业务货品明细_货品编码"), 0);
        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.message(), nothingLost(outcome));
        QVERIFY(sound());
        QCOMPARE(snapshot(), content);
    }

    // A damaged record costs that record alone: one the file format cannot
    // read (a type it keeps for itself), one whose header no longer sums to
    // its length (a serial type shrunk: never read with its values moved),
    // one whose reference no longer names a row (a character of its
    // document number or goods code), one its table's CHECK refuses (a
    // digit of a document's date: its lines are left out with it, and told
    // why).
    void aDamagedRecordCostsItselfAlone_data()
    {
        QTest::addColumn<QString>("table");
        // A value's first character, or where negative a serial type (-1 the first).
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a type the format keeps")
            << Lines << -1 << QByteArray(1, '\x0a')
            << QStringList { QStringLiteral("表“库存业务货品明细”有1条记录无法读出") };
        QTest::newRow("the unit price's serial type shrunk from eight bytes to six")
            << Lines << -3 << QByteArray(1, '\x05')
            << QStringList { QStringLiteral("表“库存业务货品明细”有1条记录无法读出") };
        QTest::newRow("a character of its document number")
            << Lines << 0 << QByteArray("X") << QStringList { QStringLiteral("表“库存业务货品明细”有1条记录无法读出") };
        QTest::newRow("a character of its goods code")
            << Lines << 1 << QByteArray("Q") << QStringList { QStringLiteral("表“库存业务货品明细”有1条记录无法读出") };
        QTest::newRow("a digit of a document's date")
            << QStringLiteral("库存业务") << 1 << QByteArray("9")
            << QStringList { QStringLiteral("表“库存业务”有1条记录无法读出"),
                   QStringLiteral("表“库存业务货品明细”有5条记录无法恢复：引用的“库存业务”记录已丢失") };
    }
    void aDamagedRecordCostsItselfAlone()
    {
        QFETCH(QString, table);
        QFETCH(int, column);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        const Leaf leaf = leavesOf(table).value(10);
        const CellBytes cell = cellOf(t.path(), leaf.page, 3);
        // A serial type (each of one byte), or the first character of a
        // text: each value before it of its text's length (the document
        // number and goods code are texts; a date's first characters are
        // its year).
        qint64 at = cell.typesAt - column - 1;
        if (column >= 0) {
            at = cell.valuesAt;
            const QByteArray types = bytesAt(t.path(), cell.typesAt, 8);
            for (int c = 0; c < column; ++c)
                at += (quint8(types.at(c)) - 13) / 2;
            if (column == 1 && table != Lines)
                at += 5; // "2024-" before the month
        }
        writeAt(t.path(), at, bytes);
        t.reopen();
        QVERIFY(!sound());
        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.message(),
            QStringLiteral(
                "修复完成！\n%1\n损坏的数据库文件已保存为“%2”。\n请核对库存数量：业务单据可能与库存数量不再相符。")
                .arg(lines.join(u'\n'), outcome.damagedCopy));
        QVERIFY(sound());
        // Everything else as it was: the damaged row gone, and for a
        // document its lines.
        const QString repaired = snapshot();
        QString content = filled.content;
        QStringList gone;
        for (const QString& row : content.split(u'\n'))
            if (!repaired.contains(row + u'\n'))
                gone << row;
        QCOMPARE(gone.size(), table == Lines ? 1 : 6);
        for (const QString& row : std::as_const(gone))
            content.remove(row + u'\n');
        QCOMPARE(repaired, content);
    }

    // Two records claiming one rowid (a cell's rowid damaged into another
    // row's): the one that stands in order among its neighbours keeps it,
    // the other is kept under a new rowid and told; no row is lost.
    void aDamagedRowidKeepsBothRows()
    {
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        const QList<qint64> early = rowidsOnLeaf(Lines, 3);
        const Leaf leaf = leavesOf(Lines).value(20);
        const CellBytes cell = cellOf(t.path(), leaf.page, 5);
        const qint64 claimed = early.value(2);
        QCOMPARE(cell.rowidLength, 2);
        QVERIFY(claimed >= 128 && claimed < 16384);
        writeAt(t.path(), cell.rowidAt, bigEndian((0x80 | claimed >> 7) << 8 | (claimed & 0x7f), 2));
        const QString movedRow = db::texts(
            QStringLiteral("SELECT rowid || '|' || 单号 || '|' || 货品编码 || '|' || 数量 FROM 库存业务货品明细 "
                           "WHERE rowid = ?"),
            { cell.rowid })
                                     .value(0);
        const QString keptRow = db::texts(
            QStringLiteral("SELECT rowid || '|' || 单号 || '|' || 货品编码 || '|' || 数量 FROM 库存业务货品明细 "
                           "WHERE rowid = ?"),
            { claimed })
                                    .value(0);
        t.reopen();
        const QString last = db::texts(QStringLiteral("SELECT max(rowid) FROM 库存业务货品明细 NOT INDEXED")).value(0);

        const RepairOutcome outcome = maint::repair();
        const QString key = QStringLiteral("第%1行").arg(cell.rowid);
        QCOMPARE(outcome.losses,
            (QList<RepairOutcome::Loss> { { Lines, 1, RepairOutcome::Loss::Kind::Renumbered, {}, {}, { key } } }));
        QVERIFY(outcome.message().contains(
            QStringLiteral("\n表“库存业务货品明细”有1条记录的编号已损坏，已重新编号：%1\n").arg(key)));
        QVERIFY(sound());
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细")).toInt(), SomeDocuments * 5);
        const auto row = [](qint64 rowid) {
            return db::texts(QStringLiteral("SELECT rowid || '|' || 单号 || '|' || 货品编码 || '|' || 数量 FROM "
                                            "库存业务货品明细 WHERE rowid = ?"),
                { rowid })
                .value(0);
        };
        QCOMPARE(row(claimed), keptRow);
        // The rowid both indexes name it under, free since the damage.
        QCOMPARE(row(cell.rowid), movedRow);
        QVERIFY(row(last.toLongLong() + 1).isEmpty());
    }

    // Two records claiming one rowid where their order cannot tell (a
    // goods record's rowid damaged into the next one's, both on one leaf)
    // and where it can (a line's into a much later one's, the lines'
    // indexes lost too): the record an intact index names under the rowid
    // keeps it, else the one that stands in order among its neighbours;
    // the other goes back to the rowid the index names it under, else is
    // kept under a new one, and is told; no row lost.
    void aClaimedRowidGoesToItsRecord_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("leaf");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("claimedLeaf");
        QTest::addColumn<int>("claimedCell");
        QTest::newRow("by the index: the next record's") << QStringLiteral("货品资料") << 0 << 10 << 0 << 11;
        QTest::newRow("by order: a later leaf's record's") << Lines << 3 << 5 << 20 << 5;
    }
    void aClaimedRowidGoesToItsRecord()
    {
        QFETCH(QString, table);
        QFETCH(int, leaf);
        QFETCH(int, cell);
        QFETCH(int, claimedLeaf);
        QFETCH(int, claimedCell);
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        const QList<Leaf> leaves = leavesOf(table);
        const CellBytes damaged = cellOf(t.path(), leaves.value(leaf).page, cell);
        const CellBytes claimed = cellOf(t.path(), leaves.value(claimedLeaf).page, claimedCell);
        QVERIFY(damaged.rowid < claimed.rowid && damaged.rowidLength == claimed.rowidLength);
        writeAt(t.path(), damaged.rowidAt, bytesAt(t.path(), claimed.rowidAt, claimed.rowidLength));
        const auto row = [&](qint64 rowid) {
            QStringList columns;
            for (const QString& column : db::texts(QStringLiteral("SELECT name FROM pragma_table_info(?)"), { table }))
                columns << QStringLiteral("quote(%1)").arg(db::ident(column));
            return db::texts(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                 .arg(columns.join(QStringLiteral(" || '|' || ")), db::ident(table)),
                { rowid })
                .value(0);
        };
        const QString damagedRow = row(damaged.rowid);
        const QString claimedRow = row(claimed.rowid);
        if (table == Lines) {
            damageLeaf(t, QStringLiteral("库存业务货品明细_单号"), 0);
            damageLeaf(t, QStringLiteral("库存业务货品明细_货品编码"), 0);
        }
        t.reopen();
        const qint64 last
            = db::scalar(QStringLiteral("SELECT max(rowid) FROM %1 NOT INDEXED").arg(db::ident(table))).toLongLong();

        const RepairOutcome outcome = maint::repair();
        const bool indexed = table != Lines;
        const qint64 placed = indexed ? damaged.rowid : last + 1;
        const QString key = indexed ? QStringLiteral("“%1”").arg(damagedRow.section(u'|', 0, 0).remove(u'\''))
                                    : QStringLiteral("第%1行").arg(placed);
        QCOMPARE(outcome.losses,
            (QList<RepairOutcome::Loss> { { table, 1, RepairOutcome::Loss::Kind::Renumbered, {}, {}, { key } } }));
        QVERIFY(sound());
        QCOMPARE(row(claimed.rowid), claimedRow);
        QCOMPARE(row(placed), damagedRow);
        QVERIFY(row(indexed ? last + 1 : damaged.rowid).isEmpty());
    }

    // A leaf of the lines written over another of theirs: each row of the
    // copied leaf comes back once, the rows of the leaf written over are
    // lost and counted, everything else as it was.
    void aLeafWrittenOverAnotherOfItsTable()
    {
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        const QList<qint64> lost = rowidsOnLeaf(Lines, 20);
        QString expected;
        {
            // The content less the rows written over, taken back.
            Transaction without;
            for (qint64 rowid : lost)
                db::exec(QStringLiteral("DELETE FROM 库存业务货品明细 WHERE rowid = ?"), { rowid });
            expected = snapshot();
            without.rollback();
        }
        QCOMPARE(snapshot(), filled.content);
        const QList<Leaf> leaves = leavesOf(Lines);
        const int size = pageSizeOf(t.path());
        writeAt(t.path(), (leaves.at(20).page - 1) * size, bytesAt(t.path(), (leaves.at(5).page - 1) * size, size));
        t.reopen();

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.losses, (QList<RepairOutcome::Loss> { { Lines, lost.size() } }));
        QVERIFY(sound());
        QCOMPARE(snapshot(), expected);
    }

    // A leaf of an index of the lines written where a leaf of their index by
    // document stood: of the other index, or the one before it in its own,
    // while the index by goods does not read. The index by document names
    // rows it does not hold; it judges none of them, and every line comes
    // back but those of a leaf damaged.
    void anIndexLeafWrittenOverAnotherLosesNoRow_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("leaf");
        QTest::newRow("the index by goods") << QStringLiteral("库存业务货品明细_货品编码") << 4;
        QTest::newRow("its own leaf before") << QStringLiteral("库存业务货品明细_单号") << 3;
    }
    void anIndexLeafWrittenOverAnotherLosesNoRow()
    {
        QFETCH(QString, from);
        QFETCH(int, leaf);
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        const int size = pageSizeOf(t.path());
        const qint64 over = leavesOf(QStringLiteral("库存业务货品明细_单号")).at(4).page;
        writeAt(t.path(), (over - 1) * size, bytesAt(t.path(), (leavesOf(from).at(leaf).page - 1) * size, size));
        // The index by goods unread, so that the one by document alone would judge.
        fillPage(t.path(), leavesOf(QStringLiteral("库存业务货品明细_货品编码")).at(8).page);
        // And a leaf of the lines themselves damaged, so that they are read by their pages.
        const Leaf damaged = damageLeaf(t, Lines, 10);

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.losses, (QList<RepairOutcome::Loss> { { Lines, damaged.cells } }));
        QVERIFY(sound());
        // Only the damaged leaf's rows are lost.
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细")).toInt(),
            SomeDocuments * 5 - damaged.cells);
    }

    // A file cut short where the goods records stood: every document line,
    // stock row, component and product row that names a lost goods item
    // stays, and the item is put back under its code and rowid (the key
    // index still names them), "（资料已丢失）" its name, its total stock and
    // average cost what the documents give as the posting engine computes
    // them; a lost item that nothing names stays lost, and is counted.
    void lostGoodsArePutBackByTheirCodes()
    {
        TestDb t;
        constexpr int Items = 400;
        const auto code = [](int g) { return QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0')); };
        {
            Transaction write;
            db::exec(QStringLiteral("INSERT INTO 仓库资料 (仓库名称) VALUES ('总仓')"));
            for (int g = 1; g <= Items; ++g) {
                db::exec(QStringLiteral("INSERT INTO 货品资料 (货品编码, 品名规格, 计量单位) VALUES (?, ?, '个')"),
                    { code(g), QStringLiteral("货品%1").arg(g) });
                // Every tenth item is named by nothing.
                if (g % 10 != 0)
                    db::exec(QStringLiteral("INSERT INTO 分仓期初 VALUES ('总仓', ?, ?, ?, 0)"),
                        { code(g), g % 7, 1.25 + g % 3 });
            }
            for (int g = 1; g < Items; g += 10)
                db::exec(QStringLiteral("INSERT INTO 货品组成 VALUES (?, ?, 2)"), { code(g), code(g + 1) });
            for (int d = 0; d < 300; ++d) {
                const bool in = d % 3 != 2;
                const QString number
                    = QStringLiteral("%1-2024-%2").arg(in ? u"CG"_s : u"XS"_s).arg(d, 6, 10, QLatin1Char('0'));
                db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 开单人, 业务类型, 出入库类型) "
                                        "VALUES (?, '2024-03-07', '总仓', '管理员', ?, ?)"),
                    { number, in ? u"采购收货"_s : u"销售出货"_s, in ? u"入库"_s : u"出库"_s });
                for (int l = 0; l < 4; ++l) {
                    const int g = (d * 7 + l * 13) % Items + 1;
                    if (g % 10 == 0)
                        continue;
                    db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, ?, ?, ?, 0, 0)"),
                        { number, code(g), 2.5 + l, 1 + (d + l) % 5, (2.5 + l) * (1 + (d + l) % 5) });
                }
            }
            db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 开单人, 业务类型, 出入库类型) "
                                    "VALUES ('ZZ-2024-000001', '2024-03-08', '总仓', '管理员', '货品组装', '出库')"));
            db::exec(QStringLiteral("INSERT INTO 组装货品明细 VALUES ('ZZ-2024-000001', ?, 3.5, 2, 7, '入库')"),
                { code(391) });
            write.commit();
        }
        // The records grown: their leaves split onto pages at the file's end.
        const int size = pageSizeOf(t.path());
        const qint64 pages = QFileInfo(t.path()).size() / size;
        db::exec(QStringLiteral("UPDATE 货品资料 SET 品名规格 = 品名规格 || replace(printf('%090d', 0), '0', '长')"));
        QVERIFY(QFileInfo(t.path()).size() / size > pages + 10);
        const QStringList named
            = db::texts(QStringLiteral("SELECT 货品编码 FROM 库存业务货品明细 UNION SELECT 货品编码 FROM 分仓期初 "
                                       "UNION SELECT 组装货品 FROM 货品组成 "
                                       "UNION SELECT 组成货品 FROM 货品组成 UNION SELECT 货品编码 FROM 组装货品明细"));
        const QString pristine = t.folder() + QStringLiteral("/pristine.db");
        QVERIFY(QFile::copy(t.path(), pristine));
        const QStringList before = rowsOf(QStringLiteral("货品资料"));
        QHash<QString, int> counts;
        for (const QString& table : schema::tableNames())
            counts[table] = int(rowCount(table));
        closeAsTheTool(t);
        QVERIFY(QFile::resize(t.path(), pages * size));

        const RepairOutcome outcome = maint::repair();
        maint::Connection open;
        QVERIFY(sound());
        for (const QString& table : schema::tableNames())
            if (table != QStringLiteral("货品资料"))
                QCOMPARE(rowCount(table), counts[table]);
        // Each item kept as it was, put back, or (named by nothing) lost.
        QStringList putBack;
        int lost = 0;
        const QStringList after = rowsOf(QStringLiteral("货品资料"));
        QHash<QString, QString> afterByRowid;
        for (const QString& row : after)
            afterByRowid.insert(row.section(u'|', 0, 0), row);
        for (const QString& row : before) {
            const QString again = afterByRowid.value(row.section(u'|', 0, 0));
            const QString item = row.section(u'|', 1, 1);
            if (again == row)
                continue;
            if (!named.contains(item)) {
                QVERIFY2(again.isEmpty(), qPrintable(again));
                ++lost;
                continue;
            }
            QCOMPARE(again.section(u'|', 1, 1), item);
            QCOMPARE(again.section(u'|', 3, 3), QStringLiteral("（资料已丢失）"));
            putBack << item;
        }
        QVERIFY(putBack.size() > 3 && lost > 0);
        QCOMPARE(after.size(), before.size() - lost);
        // The figures the posting engine gives on the pristine file.
        QHash<QString, std::pair<double, double>> figures;
        for (const QString& item : std::as_const(putBack))
            figures.insert(item,
                { db::scalar(QStringLiteral("SELECT 总库存量 FROM 货品资料 WHERE 货品编码 = ?"), { item }).toDouble(),
                    db::scalar(QStringLiteral("SELECT 库存均价 FROM 货品资料 WHERE 货品编码 = ?"), { item })
                        .toDouble() });
        Database::instance().close();
        Database::instance().open(pristine);
        for (const QString& item : std::as_const(putBack)) {
            const engine::GoodsFigures f = engine::goodsFigures(item, {});
            QCOMPARE(figures[item].first, f.quantity);
            QCOMPARE(figures[item].second, f.averageCost().value_or(0));
        }
        Database::instance().close();

        putBack.sort();
        const QString expected = QStringLiteral(
            "修复完成！\n表“货品资料”有%1条记录无法读出\n表“货品资料”有%2条记录无法读出，已按编码补回：%3等，"
            "请补充其名称等资料。\n损坏的数据库文件已保存为“%4”。\n"
            "请核对库存数量：业务单据可能与库存数量不再相符。")
                                     .arg(lost)
                                     .arg(putBack.size())
                                     .arg(putBack.mid(0, 3).join(QStringLiteral("、")), outcome.damagedCopy);
        QVERIFY2(outcome.message() == expected, qPrintable(outcome.message()));
    }

    // Rows whose document header was lost are left out with it, counted
    // against their own table, with the reason.
    void linesOfALostDocumentAreLeftOut()
    {
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        const int documents = damageLeaf(t, QStringLiteral("库存业务"), 5).cells;
        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.losses,
            (QList<RepairOutcome::Loss> { { QStringLiteral("库存业务"), documents },
                { Lines, documents * 5, RepairOutcome::Loss::Kind::LostReference, QStringLiteral("库存业务") } }));
        QCOMPARE(outcome.message(),
            QStringLiteral(
                "修复完成！\n表“库存业务”有%1条记录无法读出\n表“库存业务货品明细”有%2条记录无法恢复：引用的“库存业务”"
                "记录已丢失\n损坏的数据库文件已保存为“%3”。\n请核对库存数量：业务单据可能与库存数量不再相符。")
                .arg(documents)
                .arg(documents * 5)
                .arg(outcome.damagedCopy));
        QVERIFY(sound());
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细")).toInt(),
            (SomeDocuments - documents) * 5);
    }

    // Bytes damaged inside a text, so that it is no text the program
    // writes: the goods item is kept as the file holds it and named, the
    // first three of more, for the user to check.
    void aDamagedTextIsKeptAndNamed_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("line");
        QTest::newRow("one") << 1 << QStringLiteral("表“货品资料”有1条记录的内容可能已损坏：“M003”，请核对。");
        QTest::newRow("four") << 4
                              << QStringLiteral(
                                     "表“货品资料”有4条记录的内容可能已损坏：“M003”、“M004”、“M005”…，请核对。");
    }
    void aDamagedTextIsKeptAndNamed()
    {
        QFETCH(int, rows);
        QFETCH(QString, line);
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        for (int g = 3; g < 3 + rows; ++g)
            db::exec(QStringLiteral("UPDATE 货品资料 SET 品名规格 = ? WHERE 货品编码 = ?"),
                { QStringLiteral("损坏品名%1").arg(g), QStringLiteral("M%1").arg(g, 3, 10, QLatin1Char('0')) });
        const QString content = snapshot();
        // The table read by its pages: its own key's index lost.
        fillPage(t.path(), rootPageOf(QStringLiteral("sqlite_autoindex_货品资料_1")));
        // The first byte of each name's first character: no UTF-8 begins so.
        const QByteArray file = bytesOf(t.path());
        for (int g = 3; g < 3 + rows; ++g) {
            const QByteArray name = QStringLiteral("损坏品名%1").arg(g).toUtf8();
            const qsizetype at = file.indexOf(name);
            QVERIFY(at > 0 && file.indexOf(name, at + 1) < 0);
            writeAt(t.path(), at, QByteArray(1, '\xff'));
        }
        t.reopen();

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.message(),
            QStringLiteral(
                "修复完成！\n%1\n损坏的数据库文件已保存为“%2”。\n请核对库存数量：业务单据可能与库存数量不再相符。")
                .arg(line, outcome.damagedCopy));
        QVERIFY(sound());
        // Every row kept, those names as the file held them.
        for (int g = 3; g < 3 + rows; ++g)
            db::exec(QStringLiteral("UPDATE 货品资料 SET 品名规格 = ? WHERE 货品编码 = ?"),
                { QStringLiteral("损坏品名%1").arg(g), QStringLiteral("M%1").arg(g, 3, 10, QLatin1Char('0')) });
        QCOMPARE(snapshot(), content);
    }

    // Bytes damaged inside a line's goods code: the line names no goods
    // item and is left out, counted; it is not named as a row kept.
    void aDamagedTextOfARowLeftOutIsNotNamed()
    {
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        const QStringList line
            = db::scalar(QStringLiteral("SELECT 单号 || '|' || 货品编码 FROM 库存业务货品明细 "
                                        "WHERE rowid = (SELECT max(rowid) / 2 FROM 库存业务货品明细)"))
                  .toString()
                  .split(u'|');
        QCOMPARE(line.size(), 2);
        // Read by its pages: its first leaf damaged.
        const Leaf first = leavesOf(Lines).value(0);
        damagePage(t.path(), first.page);
        // The number and the code stand side by side in the table's record alone.
        const QByteArray file = bytesOf(t.path());
        const QByteArray record = (line.at(0) + line.at(1)).toUtf8();
        const qsizetype at = file.indexOf(record);
        QVERIFY(at > 0 && file.indexOf(record, at + 1) < 0);
        writeAt(t.path(), at + line.at(0).toUtf8().size(), QByteArray(1, '\xff'));
        t.reopen();

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.message(),
            QStringLiteral("修复完成！\n表“库存业务货品明细”有%1条记录无法读出\n损坏的数据库文件已保存为“%2”。\n"
                           "请核对库存数量：业务单据可能与库存数量不再相符。")
                .arg(first.cells + 1)
                .arg(outcome.damagedCopy));
        QVERIFY(sound());
    }

    // A picture whose overflow page is lost: the goods item is kept with
    // its picture emptied, its lines with it, and the message says so.
    void aLostOverflowPageEmptiesTheValue()
    {
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        QByteArray picture(20000, Qt::Uninitialized);
        for (qsizetype i = 0; i < picture.size(); ++i)
            picture[i] = char(i * 7 % 251);
        db::exec(QStringLiteral("UPDATE 货品资料 SET 图片 = ? WHERE 货品编码 = 'M007'"), { picture });
        const QString content = snapshot();
        const QStringList overflow = db::texts(QStringLiteral(
            "SELECT pageno FROM dbstat WHERE name = '货品资料' AND pagetype = 'overflow' ORDER BY path"));
        QVERIFY(overflow.size() > 2);
        fillPage(t.path(), overflow.at(2).toLongLong());
        t.reopen();

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.losses,
            (QList<RepairOutcome::Loss> { { QStringLiteral("货品资料"), 1, RepairOutcome::Loss::Kind::Emptied, {},
                { QStringLiteral("图片") }, { QStringLiteral("“M007”") } } }));
        QCOMPARE(outcome.message(),
            QStringLiteral("修复完成！\n货品资料“M007”的图片无法读出，已清空\n损坏的数据库文件已保存为“%1”。\n"
                           "请核对库存数量：业务单据可能与库存数量不再相符。")
                .arg(outcome.damagedCopy));
        QVERIFY(sound());
        db::exec(QStringLiteral("UPDATE 货品资料 SET 图片 = ? WHERE 货品编码 = 'M007'"), { picture });
        QCOMPARE(snapshot(), content);
    }

    // A chain of overflow pages whose next page's number is damaged: zero
    // while more follows, the page itself, the chain's first page, the
    // table's root. The value is emptied as where a page of it is lost,
    // never filled from another page's bytes.
    void aDamagedOverflowChainEmptiesTheValue_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("zero") << QStringLiteral("zero");
        QTest::newRow("the page itself") << QStringLiteral("itself");
        QTest::newRow("the chain's first page") << QStringLiteral("first");
        QTest::newRow("the table's root") << QStringLiteral("root");
    }
    void aDamagedOverflowChainEmptiesTheValue()
    {
        QFETCH(QString, next);
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        QByteArray picture(20000, Qt::Uninitialized);
        for (qsizetype i = 0; i < picture.size(); ++i)
            picture[i] = char(i * 7 % 251);
        db::exec(QStringLiteral("UPDATE 货品资料 SET 图片 = ? WHERE 货品编码 = 'M007'"), { picture });
        const QString content = snapshot();
        QList<qint64> chain;
        for (const QString& page : db::texts(QStringLiteral(
                 "SELECT pageno FROM dbstat WHERE name = '货品资料' AND pagetype = 'overflow' ORDER BY path")))
            chain << page.toLongLong();
        QVERIFY(chain.size() > 2);
        const qint64 damaged = chain.at(1);
        const qint64 target = next == QLatin1String("zero") ? 0
            : next == QLatin1String("itself")               ? damaged
            : next == QLatin1String("first")                ? chain.at(0)
                                                            : rootPageOf(QStringLiteral("货品资料"));
        writeAt(t.path(), (damaged - 1) * pageSizeOf(t.path()), bigEndian(target));
        t.reopen();

        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.losses,
            (QList<RepairOutcome::Loss> { { QStringLiteral("货品资料"), 1, RepairOutcome::Loss::Kind::Emptied, {},
                { QStringLiteral("图片") }, { QStringLiteral("“M007”") } } }));
        QVERIFY(sound());
        QVERIFY(db::scalar(QStringLiteral("SELECT 图片 FROM 货品资料 WHERE 货品编码 = 'M007'")).isNull());
        db::exec(QStringLiteral("UPDATE 货品资料 SET 图片 = ? WHERE 货品编码 = 'M007'"), { picture });
        QCOMPARE(snapshot(), content);
    }

    // A header the engine cannot open the file by is mended from the pages:
    // the page count taken from the file's length, the page size from its
    // pages; a file cut in the middle of a page loses that page alone.
    void aDamagedHeaderIsMended_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("the page count 50 too large") << QStringLiteral("count");
        QTest::newRow("a page size the format does not allow") << QStringLiteral("size");
        QTest::newRow("another page size the format allows") << QStringLiteral("other size");
        QTest::newRow("the file cut in the middle of a page") << QStringLiteral("cut");
    }
    void aDamagedHeaderIsMended()
    {
        QFETCH(QString, damage);
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        const int size = pageSizeOf(t.path());
        const qint64 pages = QFileInfo(t.path()).size() / size;
        // The rows of the last page, where it is one of the lines'.
        const Leaf lastLeaf = leavesOf(Lines).value(leavesOf(Lines).size() - 1);
        closeAsTheTool(t);
        if (damage == QLatin1String("count")) {
            const qint64 count = pages + 50;
            writeAt(t.path(), 28, bigEndian(count));
        } else if (damage == QLatin1String("size")) {
            writeAt(t.path(), 16, bigEndian(0x0300, 2));
        } else if (damage == QLatin1String("other size")) {
            writeAt(t.path(), 16, bigEndian(0x0400, 2));
        } else {
            QVERIFY(QFile::resize(t.path(), (lastLeaf.page - 1) * size + size / 2) && lastLeaf.page == pages);
        }
        const QByteArray damaged = bytesOf(t.path());

        const RepairOutcome outcome = maint::repair();
        QVERIFY(!outcome.damagedCopy.isEmpty());
        QCOMPARE(bytesOf(outcome.damagedCopy), damaged);
        QCOMPARE(modeOf(outcome.damagedCopy), 0600);
        maint::Connection open;
        QVERIFY(sound());
        if (damage != QLatin1String("cut")) {
            QCOMPARE(outcome.message(), nothingLost(outcome));
            QCOMPARE(snapshot(), filled.content);
        } else {
            QCOMPARE(outcome.losses, (QList<RepairOutcome::Loss> { { Lines, lastLeaf.cells } }));
            QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细")).toInt(),
                SomeDocuments * 5 - lastLeaf.cells);
        }
    }

    // A row the rebuilt table refuses (here: a key twice in a unique index
    // made of the table) costs that row alone, and is counted; the failed
    // index leaves no transaction open behind it.
    void aRowTheRebuiltTableRefusesIsCounted()
    {
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        Database::instance().execScript(
            QStringLiteral("CREATE INDEX 货品资料_品名 ON 货品资料 (品名规格);"
                           "INSERT INTO 货品资料 (货品编码, 品名规格, 计量单位) VALUES ('M999', '货品1', '个');"
                           "PRAGMA writable_schema = ON;"
                           "UPDATE sqlite_master SET sql = 'CREATE UNIQUE INDEX 货品资料_品名 ON 货品资料 (品名规格)' "
                           "WHERE name = '货品资料_品名';"
                           "PRAGMA writable_schema = OFF;"));
        t.reopen();
        QVERIFY(!sound());
        const RepairOutcome outcome = maint::repair();
        QCOMPARE(outcome.losses, (QList<RepairOutcome::Loss> { { QStringLiteral("货品资料"), 1 } }));
        QVERIFY(sound());
        QCOMPARE(db::texts(QStringLiteral("SELECT 货品编码 FROM 货品资料 WHERE 品名规格 = '货品1'")),
            QStringList { QStringLiteral("M001") });
    }

    // A definition the engine cannot read or parse is made anew from the
    // program's own of that name: a stored query's text damaged; a leaf of
    // the master table zeroed with the index and query definitions it held,
    // or its cells damaged; a table's cell lost, its rows found in the
    // pages. Every row comes back, and the message names what was made anew.
    void aDamagedDefinitionIsMadeFromTheProgram_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a stored query's SELECT made SELEKT") << QStringLiteral("query text");
        QTest::newRow("a leaf of index and query definitions zeroed") << QStringLiteral("definitions leaf");
        QTest::newRow("a page of the master table, bytes 8 to 400") << QStringLiteral("master page");
        QTest::newRow("the cell of the goods table lost") << QStringLiteral("table cell");
    }
    void aDamagedDefinitionIsMadeFromTheProgram()
    {
        QFETCH(QString, damage);
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        const QList<MasterCell> cells = masterCells(t.path());
        const QString pristine = t.folder() + QStringLiteral("/pristine.db");
        QVERIFY(QFile::copy(t.path(), pristine));
        QStringList remade;
        QStringList lines;
        if (damage == QLatin1String("query text")) {
            const QByteArray text = QStringLiteral("CREATE VIEW 采购退货金额查询 AS\nSELECT").toUtf8();
            const qsizetype at = bytesOf(t.path()).indexOf(text);
            QVERIFY(at > 0);
            writeAt(t.path(), at + text.size() - 6, "SELEKT");
            remade << shownObject(QStringLiteral("view"), QStringLiteral("采购退货金额查询"));
        } else if (damage == QLatin1String("table cell")) {
            // A serial type the format keeps for itself: the record reads as nothing.
            const auto goods = std::find_if(
                cells.begin(), cells.end(), [](const MasterCell& c) { return c.name == QStringLiteral("货品资料"); });
            QVERIFY(goods != cells.end());
            writeAt(t.path(), goods->bytes.typesAt, QByteArray(1, '\x0a'));
            remade << shownObject(QStringLiteral("table"), QStringLiteral("货品资料"));
        } else {
            // The leaf that defines indexes and queries alone, or the second leaf.
            qint64 page = 0;
            if (damage == QLatin1String("master page")) {
                page = leavesOf(QStringLiteral("sqlite_schema")).value(1).page;
            } else {
                QHash<qint64, QSet<QString>> types;
                for (const MasterCell& cell : cells)
                    types[cell.page] << cell.type;
                for (auto it = types.cbegin(); it != types.cend(); ++it)
                    if (*it == QSet<QString> { QStringLiteral("index"), QStringLiteral("view") })
                        page = it.key();
            }
            QVERIFY(page > 1);
            QStringList names;
            for (const MasterCell& cell : cells)
                if (cell.page == page)
                    names << cell.name;
            remade = programObjects(names);
            QVERIFY(!remade.isEmpty());
            if (damage == QLatin1String("definitions leaf")) {
                fillPage(t.path(), page);
                lines << QStringLiteral("数据库的表目录有部分定义无法读出，本程序以外的表、索引和查询可能已丢失");
            } else {
                damagePage(t.path(), page);
            }
        }
        closeAsTheTool(t);

        const RepairOutcome outcome = maint::repair();
        lines.prepend(
            QStringLiteral("数据库的表目录已损坏，以下定义已按本程序重建：") + remade.join(QStringLiteral("、")));
        maint::Connection open;
        QVERIFY(sound());
        if (damage != QLatin1String("master page")) {
            QCOMPARE(outcome.message(),
                QStringLiteral("修复完成！\n%1\n损坏的数据库文件已保存为“%2”。")
                    .arg(lines.join(u'\n'), outcome.damagedCopy));
            QCOMPARE(snapshot(), filled.content);
            return;
        }
        // Tables of one shape whose cells were lost cannot be told apart by
        // their records: their rows stay out, and each such table is told
        // as one some of whose rows may be lost. No row is another's.
        QVERIFY2(outcome.message().startsWith(QStringLiteral("修复完成！\n") + lines.first() + u'\n'),
            qPrintable(outcome.message()));
        QHash<QString, QStringList> repaired;
        for (const QString& table : schema::tableNames())
            repaired[table] = rowsOf(table);
        Database::instance().close();
        Database::instance().open(pristine);
        for (const QString& table : schema::tableNames()) {
            const QStringList before = rowsOf(table);
            for (const QString& row : std::as_const(repaired[table]))
                QVERIFY2(before.contains(row), qPrintable(table + u' ' + row));
            if (repaired[table].size() < before.size())
                QVERIFY2(outcome.message().contains(QStringLiteral("\n表“%1”有部分记录无法读出\n").arg(table)),
                    qPrintable(table));
        }
        Database::instance().close();
    }

    // A file of the older release keeps its shape: a table made anew lacks
    // the columns the upgrade adds, as the file's other tables do, so the
    // upgrade still does its whole work; a stored query made anew is this
    // release's, which the upgrade keeps. Upgraded, the repaired file is the
    // pristine file upgraded.
    void anOlderFileKeepsItsShape_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the documents table's cell lost") << QStringLiteral("库存业务");
        QTest::newRow("a query's text damaged") << QStringLiteral("库存业务货品明细查询");
    }
    void anOlderFileKeepsItsShape()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("仓库管理.mdb"));
        const QString pristine = folder.filePath(QStringLiteral("pristine.mdb"));
        createOlderDatabase(path);
        const QList<MasterCell> cells = masterCells(path);
        const auto cell = std::find_if(cells.begin(), cells.end(), [&](const MasterCell& c) { return c.name == name; });
        QVERIFY(cell != cells.end());
        QHash<QString, QStringList> before;
        for (const QString& table : schema::tableNames())
            if (!schema::tablesAddedByUpgrade().contains(table))
                before[table] = rowsOf(table);
        Database::instance().close();
        QVERIFY(QFile::copy(path, pristine));
        if (name == QStringLiteral("库存业务")) {
            writeAt(path, cell->bytes.typesAt, QByteArray(1, '\x0a'));
        } else {
            const qsizetype at = bytesOf(path).indexOf((QStringLiteral("CREATE VIEW ") + name).toUtf8());
            QVERIFY(at > 0);
            writeAt(path, at + 10, "X");
        }
        Session::app().DBpath = path;

        const RepairOutcome outcome = maint::repair();
        const QString kind = name == QStringLiteral("库存业务") ? QStringLiteral("table") : QStringLiteral("view");
        const QString expected = QStringLiteral(
            "修复完成！\n数据库的表目录已损坏，以下定义已按本程序重建：%1\n损坏的数据库文件已保存为“%2”。")
                                     .arg(shownObject(kind, name), outcome.damagedCopy);
        QVERIFY2(outcome.message() == expected, qPrintable(outcome.message()));
        {
            maint::Connection open;
            QVERIFY(sound());
            QCOMPARE(schema::userVersion(), 0);
            QCOMPARE(schema::lackedByUpgrade(), QStringLiteral("数据库文件中缺少表“用户仓库”"));
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                QCOMPARE(rowsOf(it.key()), *it);
        }
        maint::upgrade();
        maint::Connection open;
        const QString repaired = snapshot();
        Database::instance().close();
        Session::app().DBpath = pristine;
        maint::upgrade();
        maint::Connection pristineOpen;
        QCOMPARE(repaired, snapshot());
    }

    // A repair the disk has not the room for (the damaged file kept, the
    // work file and the journal of the copy: three times the file) is
    // refused before it starts: nothing written, the file as it was, the
    // sizes told rounded up, in KB below a MB. A damaged header, which the
    // repair mends before anything else, is refused the same way; with the
    // room, both go through.
    void aRepairWithoutRoomIsRefused_data()
    {
        // The room free beside the file, in times its size.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<double>("room");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a leaf, 2.5 times the file") << QStringLiteral("leaf") << 2.5 << true;
        QTest::newRow("a leaf, 3.5 times the file") << QStringLiteral("leaf") << 3.5 << false;
        QTest::newRow("the header, 2.5 times the file") << QStringLiteral("header") << 2.5 << true;
        QTest::newRow("the header, 3.5 times the file") << QStringLiteral("header") << 3.5 << false;
    }
    void aRepairWithoutRoomIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(double, room);
        QFETCH(bool, refused);
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        if (damage == QLatin1String("leaf"))
            damageLeaf(t, Lines, 7);
        else
            writeAt(t.path(), 16, bigEndian(1000, 2));
        const DiskOfItsOwn disk(t, 1 + room);
        if (!disk.unavailable.isEmpty())
            QSKIP(qPrintable(disk.unavailable));
        const QByteArray before = bytesOf(disk.path);
        QVERIFY(disk.free > before.size() * (refused ? 2 : 3));
        const Failure f = failureOf([] { maint::repair(); });
        if (!refused) {
            QVERIFY2(!f.failed(), qPrintable(f.message));
            return;
        }
        const auto shown = [](qint64 bytes) {
            constexpr qint64 KB = 1024;
            constexpr qint64 MB = 1024 * KB;
            return bytes < MB ? QStringLiteral("%1 KB").arg((bytes + KB - 1) / KB)
                              : QStringLiteral("%1 MB").arg((bytes + MB - 1) / MB);
        };
        QCOMPARE(f.message,
            QStringLiteral("数据库没有修复：需要约%1的磁盘空间，只有%2。")
                .arg(shown(before.size() * 3), shown(disk.free)));
        QCOMPARE(bytesOf(disk.path), before);
        QCOMPARE(filesIn(disk.folder), QStringList { QFileInfo(disk.path).fileName() });
    }

    // A repair that fails after it kept the damaged file (here the disk
    // filled up as the rebuilt content is copied in) leaves the database as
    // it was and takes the kept file, the same bytes, away again; what it
    // says begins as every repair's failure does.
    void aFailureAfterTheDamagedFileWasKept()
    {
        Filled filled(SomeDocuments);
        TestDb& t = filled.t;
        damageLeaf(t, Lines, 7);
        const DiskOfItsOwn disk(t, 4);
        if (!disk.unavailable.isEmpty())
            QSKIP(qPrintable(disk.unavailable));
        const QByteArray before = bytesOf(disk.path);
        QStringList kept;
        maint::setRepairHook([&](RepairStep step) {
            if (step != RepairStep::DamagedKept)
                return;
            kept = filesIn(disk.folder);
            QVERIFY(fillUp(disk.folder));
        });
        const Failure f = failureOf([] { maint::repair(); });
        QCOMPARE(kept.size(), 2);
        QCOMPARE(f.message, QStringLiteral("数据库没有修复：磁盘已满。"));
        QCOMPARE(bytesOf(disk.path), before);
        QCOMPARE(filesIn(disk.folder), (QStringList { QFileInfo(disk.path).fileName(), QStringLiteral("占满.bin") }));
        QVERIFY(QFile::remove(disk.folder + QStringLiteral("/占满.bin")));
        maint::setRepairHook({});
        QCOMPARE(maint::repair().losses.size(), 1);
    }

    // What the repair refuses leaves the file byte for byte, and nothing
    // beside it: a file whose first page is damaged (no page size and no
    // master table to read any page by), a file whose only fault is a line
    // without its document, which a rebuild would not mend. Each is told in
    // Chinese alone, with the advice to restore.
    void refusalsLeaveTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("the file's header") << QStringLiteral("header") << UnreadableMaster << QString();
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
    // waits for it as every operation does, then gives up and changes
    // nothing. A program that only reads is told as using the file.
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
        QCOMPARE(f.message, Database::instance().busyText(!writing));
        QVERIFY(f.message.contains(writing ? QStringLiteral("正在写入") : QStringLiteral("正在使用")));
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
