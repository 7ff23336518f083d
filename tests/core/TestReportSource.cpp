/*
 * Tests the report data source against TestDb databases seeded by documents(). groupRows splits a
 * Rowset into groups by key columns. commands() lists the stored commands, and run() executes one
 * and groups its rows by the command's keys. DE1() and DE2() open a command as a Recordset,
 * optionally replacing its SELECT with one that takes bound values. A Recordset closes its command
 * when it is destroyed, closed, replaced by a later open of the same command, or when Set报表连接()
 * runs.
 */
#include "core/report/ReportSource.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::report;
using namespace vrmx::test;

// Registering the type lets a QTest data column carry whole rowsets.
Q_DECLARE_METATYPE(std::vector<QVariantList>)

namespace {

// Two purchase receipts and a sales delivery, so a grouped print can pick one.
void documents(TestDb& t)
{
    t.warehouse(QStringLiteral("东仓"));
    t.goods(QStringLiteral("A"), QStringLiteral("螺丝"), QStringLiteral("个"), 0, 0, QStringLiteral("五金"));
    t.goods(QStringLiteral("B"), QStringLiteral("螺母"), QStringLiteral("个"), 0, 0, QStringLiteral("五金"));
    // Receipt 1 has two lines (A and B), receipt 2 has one and the delivery one, giving four lines
    // over three documents.
    t.document(QStringLiteral("CG-2024-05-01-0001"), QDate(2024, 5, 1), QStringLiteral("东仓"),
               QStringLiteral("采购收货"), QStringLiteral("入库"), QStringLiteral("供应商甲"),
               {{QStringLiteral("A"), 2, 4, 8}, {QStringLiteral("B"), 1, 10, 10}});
    t.document(QStringLiteral("CG-2024-05-02-0001"), QDate(2024, 5, 2), QStringLiteral("东仓"),
               QStringLiteral("采购收货"), QStringLiteral("入库"), QStringLiteral("供应商乙"),
               {{QStringLiteral("A"), 2, 1, 2}});
    t.document(QStringLiteral("XS-2024-05-03-0001"), QDate(2024, 5, 3), QStringLiteral("东仓"),
               QStringLiteral("销售出货"), QStringLiteral("出库"), QStringLiteral("客户丙"),
               {{QStringLiteral("A"), 2, 3, 6, 5, 15}});
}

// The single ? is bound to a document number, so the print reads only that document's rows.
const QString kOneDocument = QStringLiteral("SELECT * FROM 库存业务货品明细查询 WHERE 单号 = ?");

} // namespace

class TestReportSource : public QObject {
    Q_OBJECT
private slots:
    void grouping_data()
    {
        QTest::addColumn<std::vector<QVariantList>>("rows");  // column k, then v
        QTest::addColumn<QStringList>("by");
        // For example "b:0,2" means key b holds rows 0 and 2.
        QTest::addColumn<QString>("expected");  // groups as "key:rows" joined by " | "
        const QVariant null;
        QTest::newRow("one key, order of first appearance")
            << std::vector<QVariantList>{{"b", 1}, {"a", 2}, {"b", 3}, {"c", 4}, {"a", 5}} << QStringList{"k"}
            << "b:0,2 | a:1,4 | c:3";
        QTest::newRow("several keys")
            << std::vector<QVariantList>{{"x", 1}, {"x", 2}, {"y", 1}, {"x", 1}} << QStringList{"k", "v"}
            << "x/1:0,3 | x/2:1 | y/1:2";
        QTest::newRow("null is a key of its own")
            << std::vector<QVariantList>{{null, 1}, {"", 2}, {null, 3}, {"a", 4}} << QStringList{"k"}
            << "(null):0,2 | :1 | a:3";
        QTest::newRow("numbers by value")
            << std::vector<QVariantList>{{qint64(1), 1}, {1.0, 2}, {2.5, 3}} << QStringList{"k"}
            << "1:0,1 | 2.5:2";
        QTest::newRow("key names without regard to case")
            << std::vector<QVariantList>{{"a", 1}} << QStringList{"K"} << "a:0";
        QTest::newRow("no rows") << std::vector<QVariantList>{} << QStringList{"k"} << "";
    }
    void grouping()
    {
        QFETCH(std::vector<QVariantList>, rows);
        QFETCH(QStringList, by);
        QFETCH(QString, expected);
        Rowset rs;
        rs.columns = {QStringLiteral("k"), QStringLiteral("v")};
        rs.rows = rows;
        QStringList groups;
        // Groups come in order of each key's first appearance, and each holds its key values and
        // row indices.
        for (const Group& g : groupRows(rs, by)) {
            QStringList key, members;
            for (const QVariant& v : g.key)
                key << (v.isValid() ? v.toString() : QStringLiteral("(null)"));
            for (int r : g.rows)
                members << QString::number(r);
            groups << key.join(u'/') + u':' + members.join(u',');
        }
        QCOMPARE(groups.join(QStringLiteral(" | ")), expected);
    }

    void groupingByMissingFieldFails()
    {
        Rowset rs;
        rs.columns = {QStringLiteral("k")};
        // A key column that is not in the rowset throws rather than grouping everything together.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, groupRows(rs, {QStringLiteral("nope")}));
    }

    // Every command runs on a delivered database and groups by its keys.
    void commandsRun_data()
    {
        QTest::addColumn<QString>("name");
        for (const Command& c : commands())
            QTest::newRow(c.name.toUtf8().constData()) << c.name;
    }
    void commandsRun()
    {
        QFETCH(QString, name);
        TestDb t;
        documents(t);
        const Command& c = command(name);
        const auto data = run(c);
        QCOMPARE(data->grouped(), c.grouped());
        for (const QString& key : c.by)
            QVERIFY2(data->rows.columnIndex(key) >= 0, qPrintable(key));
        if (name == QStringLiteral("入库单_分组")) {
            // Over all three documents this command gives the four lines in three groups.
            QCOMPARE(int(data->rows.rows.size()), 4);
            QCOMPARE(int(data->groups.size()), 3);
        }
    }

    void eighteenCommandsInStoredOrder()
    {
        QCOMPARE(int(commands().size()), 18);
        QCOMPARE(commands().front().name, QStringLiteral("CMB来往单位_分组"));
        QCOMPARE(commands().back().name, QStringLiteral("三栏明细表_分组"));
        // Lookup is by the exact stored name; an unknown name throws.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, command(QStringLiteral("rs入库单_分组")));
    }

    // A document print selects one number: one parent row, its lines, its header values.
    void replacementSelectsOneDocument()
    {
        TestDb t;
        documents(t);
        // The replacement SELECT takes the place of the command's own text, but grouping still
        // uses the command's keys.
        Recordset rs = DE1().open(QStringLiteral("入库单_分组"), kOneDocument, {QStringLiteral("CG-2024-05-01-0001")});
        const ReportData& d = rs.data();
        QCOMPARE(int(d.groups.size()), 1);
        QCOMPARE(d.groups[0].key.at(0).toString(), QStringLiteral("CG-2024-05-01-0001"));
        // Key 0 is the document number and key 4 its partner, here 供应商甲.
        QCOMPARE(d.groups[0].key.at(4).toString(), QStringLiteral("供应商甲"));
        QCOMPARE(int(d.groups[0].rows.size()), 2);
        QCOMPARE(d.alias, QStringLiteral("入库单"));
    }

    void replacementValuesAreNeverSql()
    {
        TestDb t;
        documents(t);
        // The quote-laden text is bound as a value, so it matches no number and yields no groups.
        Recordset rs = DE1().open(QStringLiteral("入库单_分组"), kOneDocument, {QStringLiteral("x' OR '1'='1")});
        QVERIFY(rs.data().groups.empty());
        // A trailing second statement is refused with DbError, and 库存业务 keeps its three rows.
        QVERIFY_THROWS_EXCEPTION(DbError, DE1().open(QStringLiteral("入库单_分组"),
                                                     kOneDocument + QStringLiteral("; DELETE FROM 库存业务"),
                                                     {QStringLiteral("x")}));
        QCOMPARE(rowCount(QStringLiteral("库存业务")), qint64(3));
    }

    void periodParametersOfTheDesignText()
    {
        TestDb t;
        documents(t);
        const QString name = QStringLiteral("商品销售毛利明细表_分组");
        // Run with no values, the command's period finds nothing; with 1–31 May, the one sale of A
        // gives a single group.
        QVERIFY(run(command(name))->groups.empty());
        const auto data = run(command(name), QString(), {QDate(2024, 5, 1), QDate(2024, 5, 31)});
        QCOMPARE(int(data->groups.size()), 1);
        QCOMPARE(data->groups[0].key.at(0).toString(), QStringLiteral("A"));
    }

    void recordsetLifecycle()
    {
        TestDb t;
        documents(t);
        const QString name = QStringLiteral("入库单_分组");
        {
            // The Recordset's destructor at the end of this scope closes the command.
            Recordset rs = DE1().open(name, kOneDocument, {QStringLiteral("CG-2024-05-02-0001")});
            QVERIFY(DE1().isOpen(name));
            QCOMPARE(int(DE1().dataFor(name)->groups.size()), 1);
        }
        QVERIFY(!DE1().isOpen(name));
        // Two prints in a row, and a layout reading the command unopened: its own text.
        Recordset first = DE1().open(name, kOneDocument, {QStringLiteral("CG-2024-05-01-0001")});
        first.close();
        Recordset second = DE1().open(name, kOneDocument, {QStringLiteral("CG-2024-05-02-0001")});
        QCOMPARE(second.data().groups[0].key.at(0).toString(), QStringLiteral("CG-2024-05-02-0001"));
        // DE2 reads the command's own text while DE1 holds it open with a replacement, so it sees
        // all three documents.
        QCOMPARE(int(DE2().dataFor(name)->groups.size()), 3);
        // A second open replaces the first; closing the stale one leaves the new one open.
        Recordset third = DE1().open(name);
        second.close();
        QVERIFY(third.isOpen());
        QCOMPARE(int(DE1().dataFor(name)->groups.size()), 3);
        // Set报表连接() closes the recordset still open.
        Set报表连接();
        QVERIFY(!third.isOpen());
    }

    // Print and export read the work table of this connection.
    void workTableJustFilled()
    {
        TestDb t;
        // The TEMP table lives on this connection, so DE2 sees exactly these two rows in the order
        // they were inserted.
        db::exec(QStringLiteral("INSERT INTO temp单位汇总表 VALUES ('供应商甲', 12.5), ('供应商乙', 7)"));
        Recordset rs = DE2().open(QStringLiteral("单位汇总表"));
        QCOMPARE(int(rs.data().rows.rows.size()), 2);
        QCOMPARE(rs.data().rows.rows[0].at(1).toDouble(), 12.5);
    }
};

QTEST_GUILESS_MAIN(TestReportSource)
#include "TestReportSource.moc"
