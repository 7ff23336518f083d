// What a damaged file's pages may say against its rows, and what they may
// not: another index's page over a table's only index, an index page written
// back from an earlier state, a child pointer into a same-shaped table's
// leaf where no index reads, an overflow chain that reaches another value's
// pages, a goods code that one damaged line alone names, a rowid damaged into
// a free one, texts that are not UTF-8 on either way a table is read, a
// definition that is not UTF-8, a table made anew from the program's
// definition. Each repaired file is held to the pristine one: every row that
// stands whole in the file back under its rowid, nothing invented, every
// change told.
#include "core/Database.h"
#include "core/Session.h"
#include "maint/Connection.h"
#include "maint/Repair.h"
#include "support/MaintSupport.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace vrmx::maint {
char* toString(const RepairOutcome::Loss& loss)
{
    return QTest::toString(QStringLiteral("%1: %2 %3 %4")
                               .arg(loss.table)
                               .arg(loss.rows)
                               .arg(int(loss.kind))
                               .arg(loss.keys.join(QStringLiteral("、"))));
}
} // namespace vrmx::maint

using namespace vrmx;
using namespace vrmx::test;
using maint::RepairOutcome;
using Kind = maint::RepairOutcome::Loss::Kind;

namespace {

const QString Lines = QStringLiteral("库存业务货品明细");
const QString Goods = QStringLiteral("货品资料");

QByteArray pageOf(const QString& path, qint64 page)
{
    const int size = pageSizeOf(path);
    return bytesAt(path, (page - 1) * size, size);
}

void writePage(const QString& path, qint64 page, const QByteArray& bytes)
{
    writeAt(path, (page - 1) * pageSizeOf(path), bytes);
}

QByteArray bigEndian(qint64 value, int size = 4)
{
    QByteArray out;
    for (int i = size - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
    return out;
}

// Every row of a table of the program's connection, by rowid, as text.
QStringList rowsOf(const QString& table)
{
    QStringList columns;
    for (const QString& column : db::texts(QStringLiteral("SELECT name FROM pragma_table_info(?)"), { table }))
        columns << QStringLiteral("quote(%1)").arg(db::ident(column));
    return db::texts(QStringLiteral("SELECT rowid || '|' || %1 FROM %2 ORDER BY rowid")
                         .arg(columns.join(QStringLiteral(" || '|' || ")), db::ident(table)));
}

// The key index a table's UNIQUE or PRIMARY KEY column makes.
QString keyIndexOf(const QString& table)
{
    return QStringLiteral("sqlite_autoindex_%1_1").arg(table);
}

// The repair run with the tool's connection closed, then the file open again.
RepairOutcome repaired(TestDb& t)
{
    Database::instance().close();
    Session::app().DBpath = t.path();
    const RepairOutcome outcome = maint::repair();
    Database::instance().open(t.path());
    return outcome;
}

QString nothingLost(const RepairOutcome& outcome)
{
    return QStringLiteral("修复完成！\n损坏的数据库文件已保存为“%1”。").arg(outcome.damagedCopy);
}

// Where a row's record stands: its leaf and the cell's place on it.
struct Cell {
    qint64 page = 0;
    int index = 0;
};
Cell cellOfRow(const QString& table, qint64 rowid)
{
    const QString path = Database::instance().path();
    for (const Leaf& leaf : leavesOf(table)) {
        const QByteArray bytes = pageOf(path, leaf.page);
        for (int c = 0; c < leaf.cells; ++c)
            if (cellIn(bytes, c).rowid == rowid)
                return { leaf.page, c };
    }
    qFatal("no row %lld", rowid);
}

// The overflow pages of each row of a table that has some, in their order.
QMap<qint64, QList<qint64>> overflowPages(const QString& table)
{
    // An overflow page's path is its cell's page's path, the cell's place in
    // hex, "+" and its place in the chain.
    QHash<QString, qint64> leafByPath;
    Query leaves(QStringLiteral("SELECT path, pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf'"), { table });
    while (leaves.next())
        leafByPath.insert(leaves.text(0), leaves.integer(1));
    QMap<qint64, QList<qint64>> out;
    Query q(QStringLiteral("SELECT path, pageno FROM dbstat WHERE name = ? AND pagetype = 'overflow' ORDER BY path"),
        { table });
    const QString path = Database::instance().path();
    while (q.next()) {
        const QString at = q.text(0).section(u'+', 0, 0);
        const QString leafPath = at.left(at.lastIndexOf(u'/') + 1);
        const int cell = at.mid(at.lastIndexOf(u'/') + 1).toInt(nullptr, 16);
        const qint64 rowid = cellIn(pageOf(path, leafByPath.value(leafPath)), cell).rowid;
        out[rowid] << q.integer(1);
    }
    return out;
}

qint64 rowidOf(const QString& table, const QString& column, const QString& value)
{
    return db::scalar(
        QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?").arg(db::ident(table), db::ident(column)), { value })
        .toLongLong();
}

// The one-column tables with only their key index, a few rows each.
void fillSimpleTables(TestDb& t)
{
    Transaction write;
    for (const QString& name : { QStringLiteral("甲"), QStringLiteral("乙") })
        t.user(name);
    for (const QString& unit : { QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("件"), QStringLiteral("套"),
             QStringLiteral("盒"), QStringLiteral("包") })
        db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES (?)"), { unit });
    for (const QString& name : { QStringLiteral("原料"), QStringLiteral("成品") })
        db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES (?)"), { name });
    for (const QString& name : { QStringLiteral("销售部"), QStringLiteral("生产部"), QStringLiteral("仓储部") })
        db::exec(QStringLiteral("INSERT INTO 部门资料 VALUES (?)"), { name });
    t.warehouse(QStringLiteral("总仓"));
    t.warehouse(QStringLiteral("分仓"));
    t.partner(QStringLiteral("甲公司"), QStringLiteral("供应商"));
    t.partner(QStringLiteral("乙公司"), QStringLiteral("客户"));
    write.commit();
}

} // namespace

class TestMaintRepairEvidence : public QObject {
    Q_OBJECT

private slots:
    // A write that landed on the wrong page: another table's key index
    // over a table's only index. The foreign page reads, in its order, but
    // it is judged against the table's own rows first, disagrees with all
    // of them, and is made anew: every row comes back, nothing told lost.
    void anotherIndexsPageOverATablesOnlyIndex_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("donor");
        QTest::newRow("用户") << QStringLiteral("用户") << QStringLiteral("计量单位");
        QTest::newRow("计量单位") << QStringLiteral("计量单位") << QStringLiteral("部门资料");
        QTest::newRow("货品类别") << QStringLiteral("货品类别") << QStringLiteral("计量单位");
        QTest::newRow("部门资料") << QStringLiteral("部门资料") << QStringLiteral("计量单位");
        QTest::newRow("仓库资料") << QStringLiteral("仓库资料") << QStringLiteral("计量单位");
        QTest::newRow("来往单位资料") << QStringLiteral("来往单位资料") << QStringLiteral("计量单位");
        QTest::newRow("数据库属性") << QStringLiteral("数据库属性") << QStringLiteral("计量单位");
    }
    void anotherIndexsPageOverATablesOnlyIndex()
    {
        QFETCH(QString, table);
        QFETCH(QString, donor);
        TestDb t;
        fillSimpleTables(t);
        const QString before = snapshot();
        const qint64 target = rootPageOf(keyIndexOf(table));
        QCOMPARE(leavesOf(keyIndexOf(table)).size(), 1);
        writePage(t.path(), target, pageOf(t.path(), rootPageOf(keyIndexOf(donor))));
        t.reopen();
        QVERIFY(!sound());

        const RepairOutcome outcome = repaired(t);
        QCOMPARE(outcome.losses, QList<RepairOutcome::Loss>());
        QCOMPARE(outcome.message(), nothingLost(outcome));
        QVERIFY(sound());
        QCOMPARE(snapshot(), before);
    }

    // A lost write: an index page as it stood before the last change,
    // written back. The rows its table's tree holds stay, those the page
    // disagrees with named; a row renamed since keeps its new name.
    void aStaleIndexPageKeepsTheRowsItLacks_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        QTest::newRow("a unit added") << 2 << QStringLiteral("INSERT INTO 计量单位 VALUES ('件')")
                                      << QStringLiteral("“件”");
        QTest::newRow("a unit renamed among 3000")
            << 3000 << QStringLiteral("UPDATE 计量单位 SET 计量单位 = '单位01500改' WHERE 计量单位 = '单位01500'")
            << QStringLiteral("“单位01500改”");
    }
    void aStaleIndexPageKeepsTheRowsItLacks()
    {
        QFETCH(int, units);
        QFETCH(QString, change);
        QFETCH(QString, named);
        TestDb t;
        {
            Transaction write;
            if (units == 2) {
                db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES ('个'), ('箱')"));
            } else {
                for (int u = 1; u <= units; ++u)
                    db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES (?)"),
                        { QStringLiteral("单位%1").arg(u, 5, 10, QLatin1Char('0')) });
            }
            write.commit();
        }
        // The index page that the change will write, as it stands now.
        const QList<Leaf> before = leavesOf(keyIndexOf(QStringLiteral("计量单位")));
        QHash<qint64, QByteArray> earlier;
        for (const Leaf& leaf : before)
            earlier.insert(leaf.page, pageOf(t.path(), leaf.page));
        db::exec(change);
        const QString expected = snapshot();
        const QStringList rows = rowsOf(QStringLiteral("计量单位"));
        const QList<Leaf> after = leavesOf(keyIndexOf(QStringLiteral("计量单位")));
        int written = 0;
        for (const Leaf& leaf : after)
            if (earlier.contains(leaf.page) && earlier.value(leaf.page) != pageOf(t.path(), leaf.page)) {
                writePage(t.path(), leaf.page, earlier.value(leaf.page));
                ++written;
            }
        QCOMPARE(written, 1);
        t.reopen();
        QVERIFY(!sound());

        const RepairOutcome outcome = repaired(t);
        QCOMPARE(outcome.losses,
            (QList<RepairOutcome::Loss> { { QStringLiteral("计量单位"), 1, Kind::Stale, {}, {}, { named } } }));
        QVERIFY2(outcome.message().contains(
                     QStringLiteral("\n表“计量单位”有1条记录可能不是最新的内容：%1，请核对。\n").arg(named)),
            qPrintable(outcome.message()));
        QVERIFY(sound());
        QCOMPARE(rowsOf(QStringLiteral("计量单位")), rows);
        QCOMPARE(snapshot(), expected);
    }

    // Two tables of one shape, 6000 rows each, neither key index readable,
    // one child pointer of the units' tree sent to a leaf of the
    // categories': the leaf stays with the tree whose parent's bounds its
    // rowids fit, and the units' own leaf, which no tree reaches then, is
    // found as theirs. Every row of both back.
    void aPointerIntoASameShapedTablesLeaf()
    {
        TestDb t;
        {
            Transaction write;
            for (int i = 1; i <= 6000; ++i) {
                db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES (?)"), { QStringLiteral("单位%1").arg(i) });
                db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES (?)"), { QStringLiteral("类别%1").arg(i) });
            }
            write.commit();
        }
        const QStringList units = rowsOf(QStringLiteral("计量单位"));
        const QStringList categories = rowsOf(QStringLiteral("货品类别"));
        for (const QString& table : { QStringLiteral("计量单位"), QStringLiteral("货品类别") })
            for (const Leaf& leaf : leavesOf(keyIndexOf(table)))
                writePage(t.path(), leaf.page, QByteArray(pageSizeOf(t.path()), '\0'));
        // The units' root: the second child's pointer, to the categories'
        // tenth leaf (another rowid range).
        const qint64 root = rootPageOf(QStringLiteral("计量单位"));
        const QByteArray page = pageOf(t.path(), root);
        QCOMPARE(quint8(page.at(0)), quint8(5));
        const int cell = quint8(page.at(14)) << 8 | quint8(page.at(15));
        writeAt(t.path(), (root - 1) * pageSizeOf(t.path()) + cell,
            bigEndian(leavesOf(QStringLiteral("货品类别")).value(10).page));
        t.reopen();

        const RepairOutcome outcome = repaired(t);
        QVERIFY(sound());
        QCOMPARE(rowsOf(QStringLiteral("货品类别")), categories);
        QCOMPARE(rowsOf(QStringLiteral("计量单位")), units);
        for (const RepairOutcome::Loss& loss : outcome.losses)
            QVERIFY2(loss.table != QStringLiteral("货品类别"), qPrintable(outcome.message()));
    }

    // A value is kept only from its own pages: a picture whose chain
    // reaches another's pages (a first overflow page written over by
    // another's, the two chains then crossing), or ends in a leaf of the
    // lines written over its last page, is emptied and named; the other
    // picture keeps its own bytes where its chain alone is sound, and every
    // line stays.
    void aValueOnlyFromItsOwnPages_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("emptied");
        QTest::newRow("a first page over another's, both as long")
            << QStringLiteral("first, same size") << QStringList { "HP0008", "HP0023" };
        QTest::newRow("a first page over a longer one's")
            << QStringLiteral("first, longer") << QStringList { "HP0023" };
        QTest::newRow("a lines leaf over the last page") << QStringLiteral("last") << QStringList { "HP0023" };
    }
    void aValueOnlyFromItsOwnPages()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, emptied);
        TestDb t;
        manyDocuments(300);
        {
            Transaction write;
            for (int g = 0; g < 30; ++g) {
                const QString code = QStringLiteral("HP%1").arg(g, 4, 10, QLatin1Char('0'));
                const int size
                    = code == QLatin1String("HP0023") && damage == QLatin1String("first, longer") ? 13000 : 9000;
                t.goods(code, QStringLiteral("图片货品%1").arg(g));
                db::exec(QStringLiteral("UPDATE 货品资料 SET 图片 = randomblob(?) WHERE 货品编码 = ?"), { size, code });
            }
            write.commit();
        }
        const QString pristine = t.folder() + QStringLiteral("/pristine.db");
        QVERIFY(QFile::copy(t.path(), pristine));
        const QMap<qint64, QList<qint64>> chains = overflowPages(Goods);
        const QList<qint64> victim = chains.value(rowidOf(Goods, QStringLiteral("货品编码"), QStringLiteral("HP0023")));
        const QList<qint64> donor = chains.value(rowidOf(Goods, QStringLiteral("货品编码"), QStringLiteral("HP0008")));
        QVERIFY(victim.size() >= 2 && donor.size() >= 2);
        if (damage == QLatin1String("last"))
            writePage(t.path(), victim.last(), pageOf(t.path(), leavesOf(Lines).value(3).page));
        else
            writePage(t.path(), victim.first(), pageOf(t.path(), donor.first()));
        t.reopen();

        const RepairOutcome outcome = repaired(t);
        QStringList keys;
        for (const QString& code : emptied)
            keys << QStringLiteral("“%1”").arg(code);
        QCOMPARE(outcome.losses,
            (QList<RepairOutcome::Loss> {
                { Goods, emptied.size(), Kind::Emptied, {}, { QStringLiteral("图片") }, keys } }));
        QVERIFY2(outcome.message().contains(
                     QStringLiteral("\n货品资料%1的图片无法读出，已清空\n").arg(keys.join(QStringLiteral("、")))),
            qPrintable(outcome.message()));
        QVERIFY(sound());
        // Everything as it was but the pictures emptied.
        const QString after = snapshot();
        Database::instance().close();
        Database::instance().open(pristine);
        for (const QString& code : emptied)
            db::exec(QStringLiteral("UPDATE 货品资料 SET 图片 = NULL WHERE 货品编码 = ?"), { code });
        QCOMPARE(snapshot(), after);
    }

    // A goods record is put back where something shows it existed: the
    // goods' leaf lost with their key index, each code that lines of two
    // documents name comes back; a code one damaged line alone names is that
    // line's damage: the line is left out and told, nothing invented. Where
    // the goods lost nothing, a code no record has is damage whatever names
    // it: two lines of two documents damaged alike are left out.
    void aCodeNoGoodsItemHasIsTheLinesDamage_data()
    {
        QTest::addColumn<bool>("goodsLost");
        QTest::addColumn<int>("damagedLines");
        QTest::newRow("the goods lost, one line") << true << 1;
        QTest::newRow("the goods whole, lines of two documents") << false << 2;
    }
    void aCodeNoGoodsItemHasIsTheLinesDamage()
    {
        QFETCH(bool, goodsLost);
        QFETCH(int, damagedLines);
        TestDb t;
        manyDocuments(300);
        // Lines whose code becomes one no goods item has: "M007" → "Z007",
        // each of another document.
        const QStringList damaged = db::texts(QStringLiteral(
            "SELECT min(rowid) FROM 库存业务货品明细 WHERE 货品编码 = 'M007' GROUP BY 单号 ORDER BY 1 LIMIT %1")
                                                  .arg(damagedLines));
        QCOMPARE(damaged.size(), damagedLines);
        const QStringList lines = rowsOf(Lines);
        const QStringList codes = db::texts(QStringLiteral("SELECT 货品编码 FROM 货品资料 ORDER BY 1"));
        const QStringList goods = rowsOf(Goods);
        QStringList expected = lines;
        for (const QString& line : damaged) {
            const Cell cell = cellOfRow(Lines, line.toLongLong());
            const QByteArray page = pageOf(t.path(), cell.page);
            const qint64 at = page.indexOf("M007", cellIn(page, cell.index).valuesAt);
            QVERIFY(at > 0);
            writeAt(t.path(), (cell.page - 1) * pageSizeOf(t.path()) + at, "Z");
            expected.removeOne(lines.filter(QRegularExpression(QStringLiteral("^%1\\|").arg(line))).value(0));
        }
        if (goodsLost)
            for (const QString& tree : { Goods, keyIndexOf(Goods) })
                for (const Leaf& leaf : leavesOf(tree))
                    writePage(t.path(), leaf.page, QByteArray(pageSizeOf(t.path()), '\0'));
        else
            damagePage(t.path(), leavesOf(QStringLiteral("库存业务货品明细_单号")).value(2).page);
        t.reopen();

        const RepairOutcome outcome = repaired(t);
        QVERIFY(sound());
        QCOMPARE(db::texts(QStringLiteral("SELECT 货品编码 FROM 货品资料 ORDER BY 1")), codes);
        if (!goodsLost)
            QCOMPARE(rowsOf(Goods), goods);
        QCOMPARE(rowsOf(Lines), expected);
        QVERIFY2(!outcome.message().contains(QStringLiteral("Z007")), qPrintable(outcome.message()));
        const auto putBack = std::find_if(outcome.losses.begin(), outcome.losses.end(),
            [](const RepairOutcome::Loss& l) { return l.kind == Kind::PutBack; });
        QCOMPARE(putBack != outcome.losses.end(), goodsLost);
        if (goodsLost)
            QCOMPARE(putBack->keys, codes);
        const auto left = std::find_if(outcome.losses.begin(), outcome.losses.end(),
            [](const RepairOutcome::Loss& l) { return l.table == Lines; });
        QVERIFY2(left != outcome.losses.end() && left->rows == damagedLines, qPrintable(outcome.message()));
    }

    // A line's rowid damaged into one no row holds: both indexes of the
    // lines name its key under its own, so it goes back there, told.
    void aRowidDamagedIntoAFreeOneGoesBack()
    {
        TestDb t;
        manyDocuments(300);
        const QStringList lines = rowsOf(Lines);
        const QList<Leaf> leaves = leavesOf(Lines);
        const QByteArray page = pageOf(t.path(), leaves.value(4).page);
        const CellBytes cell = cellIn(page, 3);
        QCOMPARE(cell.rowidLength, 2);
        // One more than the last rowid, in two bytes as the cell has room for.
        const qint64 free = db::scalar(QStringLiteral("SELECT max(rowid) + 1 FROM 库存业务货品明细")).toLongLong();
        QVERIFY(free < 16384);
        writeAt(t.path(), (leaves.value(4).page - 1) * pageSizeOf(t.path()) + cell.rowidAt,
            bigEndian((0x80 | free >> 7) << 8 | (free & 0x7f), 2));
        t.reopen();

        const RepairOutcome outcome = repaired(t);
        QVERIFY(sound());
        QCOMPARE(rowsOf(Lines), lines);
        const QString key = QStringLiteral("第%1行").arg(cell.rowid);
        QCOMPARE(outcome.losses, (QList<RepairOutcome::Loss> { { Lines, 1, Kind::Renumbered, {}, {}, { key } } }));
    }

    // A text that is not UTF-8, as the program never writes one: kept and
    // its row named, whether the engine copies the table (a note of a
    // document, another page of the file damaged), its pages are read
    // (another leaf of the documents damaged), or it is a key (a unit's
    // name, which its index disagrees with: the row kept all the same).
    void aTextThatIsNotUtf8IsKeptAndNamed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("alsoDamaged");
        QTest::addColumn<QString>("key");
        QTest::newRow("by the engine: a note")
            << QStringLiteral("库存业务") << QStringLiteral("备注一二三") << QStringLiteral("库存业务货品明细_单号")
            << QStringLiteral("“CG-2024-000007”");
        QTest::newRow("by the pages: a note") << QStringLiteral("库存业务") << QStringLiteral("备注一二三")
                                              << QStringLiteral("库存业务") << QStringLiteral("“CG-2024-000007”");
        QTest::newRow("a key") << QStringLiteral("计量单位") << QStringLiteral("箱子")
                               << QStringLiteral("库存业务货品明细_单号") << QString();
    }
    void aTextThatIsNotUtf8IsKeptAndNamed()
    {
        QFETCH(QString, table);
        QFETCH(QString, text);
        QFETCH(QString, alsoDamaged);
        QFETCH(QString, key);
        TestDb t;
        manyDocuments(300);
        db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES ('箱子')"));
        db::exec(QStringLiteral("UPDATE 库存业务 SET 备注 = '备注一二三' WHERE 单号 = 'CG-2024-000007'"));
        const QString column
            = table == QStringLiteral("库存业务") ? QStringLiteral("备注") : QStringLiteral("计量单位");
        const qint64 rowid = rowidOf(table, column, text);
        const Cell cell = cellOfRow(table, rowid);
        const QByteArray page = pageOf(t.path(), cell.page);
        const qint64 at = page.indexOf(text.toUtf8(), cellIn(page, cell.index).valuesAt);
        QVERIFY(at > 0);
        // The second character's last byte: a lead byte without its end.
        writeAt(t.path(), (cell.page - 1) * pageSizeOf(t.path()) + at + 5, QByteArray(1, '\xe4'));
        // Another page damaged, so the file is rebuilt: of the lines'
        // index, or another leaf of the documents.
        const QList<Leaf> other = leavesOf(alsoDamaged);
        damagePage(t.path(), (other.value(2).page == cell.page ? other.value(3) : other.value(2)).page);
        t.reopen();

        const RepairOutcome outcome = repaired(t);
        QVERIFY(sound());
        const QByteArray stored = db::scalar(
            QStringLiteral("SELECT CAST(%1 AS BLOB) FROM %2 WHERE rowid = ?").arg(db::ident(column), db::ident(table)),
            { rowid })
                                      .toByteArray();
        QVERIFY(!stored.isEmpty());
        QVERIFY(!QByteArrayView(stored).isValidUtf8());
        const auto damaged = std::find_if(outcome.losses.begin(), outcome.losses.end(),
            [&](const RepairOutcome::Loss& l) { return l.table == table && l.kind == Kind::Damaged; });
        QVERIFY2(damaged != outcome.losses.end(), qPrintable(outcome.message()));
        QCOMPARE(damaged->rows, 1);
        if (!key.isEmpty())
            QCOMPARE(damaged->keys, QStringList { key });
        QVERIFY(outcome.message().contains(QStringLiteral("表“%1”有1条记录的内容可能已损坏：").arg(table)));
        // Named once: not also as possibly not the latest.
        QVERIFY2(std::none_of(outcome.losses.begin(), outcome.losses.end(),
                     [&](const RepairOutcome::Loss& l) { return l.table == table && l.kind == Kind::Stale; }),
            qPrintable(outcome.message()));
    }

    // A definition whose text is no UTF-8 (where the engine still takes it:
    // in a name it does not look up until the query is used), or one the
    // engine cannot parse: the program's made anew from its own, told (a
    // table keeping the root its cell names, so that its rows are its
    // tree's, not sought among the leaves of two tables of one shape whose
    // indexes are lost too), the user's own told as lost.
    void aDamagedDefinitionIsMadeAnewOrTold_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("told");
        QTest::newRow("a program's query, a byte no UTF-8")
            << QStringList { QStringLiteral("CREATE VIEW 采购退货金额查询 AS\nSELECT 库存业务") } << 47
            << QStringLiteral("数据库的表目录已损坏，以下定义已按本程序重建：查询“采购退货金额查询”");
        QTest::newRow("the user's query, a byte no UTF-8")
            << QStringList { QStringLiteral("CREATE VIEW 我的查询 AS SELECT 计量单位") } << 35
            << QStringLiteral("数据库的表目录已损坏，以下定义无法读出，没有恢复：查询“我的查询”");
        QTest::newRow("two tables of one shape, their texts unreadable")
            << QStringList { QStringLiteral("CREATE TABLE 计量单位"), QStringLiteral("CREATE TABLE 货品类别") } << 11
            << QStringLiteral("数据库的表目录已损坏，以下定义已按本程序重建：表“计量单位”、表“货品类别”");
    }
    void aDamagedDefinitionIsMadeAnewOrTold()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, byte);
        QFETCH(QString, told);
        TestDb t;
        fillSimpleTables(t);
        {
            Transaction write;
            for (int i = 1; i <= 600; ++i) {
                db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES (?)"), { QStringLiteral("单位%1").arg(i) });
                db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES (?)"), { QStringLiteral("类别%1").arg(i) });
            }
            db::exec(QStringLiteral("CREATE VIEW 我的查询 AS SELECT 计量单位 FROM 计量单位"));
            write.commit();
        }
        const QStringList units = rowsOf(QStringLiteral("计量单位"));
        const QStringList categories = rowsOf(QStringLiteral("货品类别"));
        QVERIFY(leavesOf(QStringLiteral("计量单位")).size() > 2);
        QList<Leaf> indexLeaves;
        if (byte == 11)
            for (const QString& table : { QStringLiteral("计量单位"), QStringLiteral("货品类别") })
                indexLeaves += leavesOf(keyIndexOf(table));
        Database::instance().close();
        for (const Leaf& leaf : indexLeaves)
            writePage(t.path(), leaf.page, QByteArray(pageSizeOf(t.path()), '\0'));
        const QByteArray file = bytesOf(t.path());
        for (const QString& text : texts) {
            const qsizetype at = file.indexOf(text.toUtf8());
            QVERIFY2(at > 0, qPrintable(text));
            // A byte within the text: 0xff is no UTF-8 anywhere; in "TABLE",
            // a word the engine does not know.
            writeAt(t.path(), at + byte, QByteArray(1, byte == 11 ? 'X' : '\xff'));
        }

        Session::app().DBpath = t.path();
        const RepairOutcome outcome = maint::repair();
        Database::instance().open(t.path());
        QVERIFY2(
            outcome.message().startsWith(QStringLiteral("修复完成！\n") + told + u'\n'), qPrintable(outcome.message()));
        QVERIFY(sound());
        QCOMPARE(rowsOf(QStringLiteral("计量单位")), units);
        QCOMPARE(rowsOf(QStringLiteral("货品类别")), categories);
        for (const RepairOutcome::Loss& loss : outcome.losses)
            QVERIFY2(loss.kind == Kind::Remade || loss.kind == Kind::DefinitionLost, qPrintable(outcome.message()));
    }
};

QTEST_GUILESS_MAIN(TestMaintRepairEvidence)
#include "TestMaintRepairEvidence.moc"
