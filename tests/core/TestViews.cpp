/*
 * Checks the database's views against one fixed set of rows. Each test builds a fresh TestDb and
 * fills it with `fixture`, then queries a view by name and compares its totals, joined columns,
 * column positions or per-partner sums with numbers worked out from that fixture. The data-driven
 * `totals` test names a view and a goods code in each row, and `row()` fetches the first matching
 * result. Two lines stored without their header or goods check that the views leave such rows out.
 */
#include "core/Database.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::test;

namespace {

// Two warehouses, goods with stock rows, and one document of each shape the
// totals treat apart; two orphan lines written with foreign keys off.
void fixture(TestDb& t)
{
    const QDate d(2024, 5, 1);
    t.warehouse(QStringLiteral("东仓"));
    t.warehouse(QStringLiteral("西仓"));
    for (const char* code : {"A", "B", "P", "C1", "C2", "N"})
        t.goods(QString::fromUtf8(code), QStringLiteral("货品") + QString::fromUtf8(code));
    // A's two stock rows give the opening total expected below: 15 = 10 + 5 and 35 = 10×2 + 5×3.
    t.stock(QStringLiteral("东仓"), QStringLiteral("A"), 10, 2, 0);
    t.stock(QStringLiteral("西仓"), QStringLiteral("A"), 5, 3, 0);
    // N gets a stock row but no document line, so only the opening totals have a row for it and
    // every movement view has none.
    t.stock(QStringLiteral("东仓"), QStringLiteral("N"), 1, 1, 0);
    // This purchase line (4, 8) and the count line below (−2, −4) give A's in-totals of 2 and 4.
    t.document(QStringLiteral("CG-2024-05-01-0001"), d, QStringLiteral("东仓"), QStringLiteral("采购收货"),
               QStringLiteral("入库"), QStringLiteral("供应商甲"), {{QStringLiteral("A"), 2, 4, 8}});
    t.document(QStringLiteral("XS-2024-05-01-0001"), d, QStringLiteral("东仓"), QStringLiteral("销售出货"),
               QStringLiteral("出库"), QStringLiteral("客户乙"), {{QStringLiteral("A"), 2, 3, 6, 5, 15}});
    // The transfer line is counted in neither A's in-totals nor its out-totals, so A's out-totals
    // come from the sale alone (3, 6).
    t.document(QStringLiteral("JB-2024-05-01-0001"), d, QStringLiteral("东仓"), QStringLiteral("仓库调拨"),
               QStringLiteral("出库"), QStringLiteral("西仓"), {{QStringLiteral("A"), 2, 2, 4}});
    t.document(QStringLiteral("PD-2024-05-01-0001"), d, QStringLiteral("东仓"), QStringLiteral("库存盘点"),
               QStringLiteral("入库"), QString(), {{QStringLiteral("A"), 2, -2, -4}});
    t.document(QStringLiteral("ZZ-2024-05-01-0001"), d, QStringLiteral("东仓"), QStringLiteral("货品组装"),
               QStringLiteral("出库"), QString(), {{QStringLiteral("C1"), 1, 2, 2}});
    // The product row carries its own direction, 入库, opposite to its header's 出库; the disassembly
    // below does the same the other way round.
    t.productRow(QStringLiteral("ZZ-2024-05-01-0001"), QStringLiteral("P"), 2, 1, 2, QStringLiteral("入库"));
    t.document(QStringLiteral("CX-2024-05-01-0001"), d, QStringLiteral("东仓"), QStringLiteral("货品拆卸"),
               QStringLiteral("入库"), QString(), {{QStringLiteral("C2"), 1, 3, 3}});
    t.productRow(QStringLiteral("CX-2024-05-01-0001"), QStringLiteral("P"), 3, 1, 3, QStringLiteral("出库"));
    t.document(QStringLiteral("LL-2024-05-01-0001"), d, QStringLiteral("东仓"), QStringLiteral("领用出库"),
               QStringLiteral("出库"), QStringLiteral("车间"), {{QStringLiteral("B"), 1, 1, 1.5}});

    // Foreign keys are off only around the two raw inserts, so that a line with no header and a
    // line with unknown goods can be stored. They are switched back on before any test query runs.
    Database::instance().execScript(QStringLiteral("PRAGMA foreign_keys = OFF;"));
    // No document has this number, so its amount of 100 must not reach the supplier's purchase sum
    // of 8.
    db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES ('CG-2024-05-01-0099', 'A', 1, 100, 100, 0, 0)"));
    db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES ('PD-2024-05-01-0001', 'GHOST', 1, 100, 100, 0, 0)"));
    Database::instance().execScript(QStringLiteral("PRAGMA foreign_keys = ON;"));
}

// Binds `code` as the query's one parameter and returns the first result row's columns, or an
// empty list when nothing matches; any later rows are ignored.
QVariantList row(const QString& sql, const QString& code)
{
    Query q(sql, {code});
    QVariantList values;
    if (q.next())
        for (int i = 0; i < q.columnCount(); ++i)
            values << q.value(i);
    return values;
}

} // namespace

class TestViews : public QObject {
    Q_OBJECT
private slots:
    void totals_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariantList>("expected");  // empty: no row
        // A count line of −2 lowers what came in; the transfer counts on neither side.
        QTest::newRow("in A") << "入库合计查询" << "A" << QVariantList{4.0 - 2.0, 8.0 - 4.0};
        QTest::newRow("out A without transfer") << "出库合计查询" << "A" << QVariantList{3.0, 6.0};
        // Assembly: product in, components out; disassembly: product out, components in.
        QTest::newRow("assembled product") << "组装合计查询" << "P" << QVariantList{1.0, 2.0};
        QTest::newRow("disassembled product") << "拆卸合计查询" << "P" << QVariantList{1.0, 3.0};
        QTest::newRow("component leaves") << "出库合计查询" << "C1" << QVariantList{2.0, 2.0};
        QTest::newRow("component arrives") << "入库合计查询" << "C2" << QVariantList{3.0, 3.0};
        QTest::newRow("product not among lines") << "入库合计查询" << "P" << QVariantList{};
        QTest::newRow("no movements: in") << "入库合计查询" << "N" << QVariantList{};
        QTest::newRow("no movements: out") << "出库合计查询" << "N" << QVariantList{};
        QTest::newRow("no movements: assembled") << "组装合计查询" << "N" << QVariantList{};
        QTest::newRow("no movements: disassembled") << "拆卸合计查询" << "N" << QVariantList{};
        QTest::newRow("opening over warehouses") << "期初合计查询" << "A" << QVariantList{15.0, 35.0};
        QTest::newRow("opening of goods without stock rows") << "期初合计查询" << "B" << QVariantList{0, 0};
        QTest::newRow("ghost goods count nowhere") << "入库合计查询" << "GHOST" << QVariantList{};
    }
    void totals()
    {
        QFETCH(QString, view);
        QFETCH(QString, code);
        QFETCH(QVariantList, expected);
        TestDb t;
        fixture(t);
        // A view name cannot be bound as a parameter, so it is quoted with `db::ident` and put
        // into the text.
        const QVariantList got = row(QStringLiteral("SELECT * FROM %1 WHERE 货品编码 = ?").arg(db::ident(view)), code);
        if (expected.isEmpty()) {
            QVERIFY2(got.isEmpty(), qPrintable(view));
            return;
        }
        // The row holds the code, then two totals. Only the totals are compared, as doubles, so
        // B's integer zeros equal 0.0.
        QCOMPARE(got.size(), 3);
        QCOMPARE(got.at(1).toDouble(), expected.at(0).toDouble());
        QCOMPARE(got.at(2).toDouble(), expected.at(1).toDouble());
    }

    void everyGoodsItemHasAnOpeningRow()
    {
        TestDb t;
        fixture(t);
        // B has no stock rows, yet it must still have an opening row for the counts to match.
        QCOMPARE(rowCount(QStringLiteral("期初合计查询")), rowCount(QStringLiteral("货品资料")));
    }

    void linesJoinHeaderAndGoods()
    {
        TestDb t;
        fixture(t);
        // Nine stored lines, two of them orphans.
        QCOMPARE(rowCount(QStringLiteral("库存业务货品明细")), 9);
        QCOMPARE(rowCount(QStringLiteral("库存业务货品明细查询")), 7);
        Query q(QStringLiteral("SELECT * FROM 库存业务货品明细查询 WHERE 单号 = 'XS-2024-05-01-0001'"));
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("A"));
        QCOMPARE(q.text(1), QStringLiteral("货品A"));
        QCOMPARE(q.text(7), QStringLiteral("东仓"));
        QCOMPARE(q.text(8), QStringLiteral("销售出货"));
        QCOMPARE(q.text(9), QStringLiteral("出库"));
        QCOMPARE(q.text(10), QStringLiteral("客户乙"));
        QCOMPARE(q.date(11), QDate(2024, 5, 1));
        // 5 and 15 are the fifth and sixth numbers of the sale line in the fixture.
        QCOMPARE(q.real(14), 5.0);
        QCOMPARE(q.real(15), 15.0);
    }

    void productRowsCarryTheirOwnDirection()
    {
        TestDb t;
        fixture(t);
        // CX sorts before ZZ. In each document the header's direction is the opposite of its
        // product row's, so the expected values show that the view takes the row's own direction.
        Query q(QStringLiteral("SELECT 单号, 出入库类型, 业务类型, 仓库名称 FROM 组装货品明细查询 ORDER BY 单号"));
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("CX-2024-05-01-0001"));
        QCOMPARE(q.text(1), QStringLiteral("出库"));
        QVERIFY(q.next());
        QCOMPARE(q.text(1), QStringLiteral("入库"));
        QCOMPARE(q.text(2), QStringLiteral("货品组装"));
        QVERIFY(!q.next());
    }

    void stockRowPositions()
    {
        TestDb t;
        fixture(t);
        Query q(QStringLiteral("SELECT * FROM 分仓期初查询 WHERE 仓库名称 = '西仓' AND 货品编码 = 'A'"));
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("西仓"));
        QCOMPARE(q.text(1), QStringLiteral("A"));
        // Column 5 holds 5, the quantity of 西仓's stock row for A.
        QCOMPARE(q.real(5), 5.0);
        QCOMPARE(q.text(QStringLiteral("品名规格")), QStringLiteral("货品A"));
        Query o(QStringLiteral("SELECT * FROM 期初合计查询 WHERE 货品编码 = 'A'"));
        QVERIFY(o.next());
        QCOMPARE(o.columnName(0), QStringLiteral("货品编码"));
        QCOMPARE(o.columnName(1), QStringLiteral("期初总库存"));
        QCOMPARE(o.columnName(2), QStringLiteral("期初总金额"));
    }

    void amountsPerPartner_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<double>("amount");
        QTest::newRow("purchases") << "采购进货金额查询" << "供应商甲" << 8.0;
        QTest::newRow("requisitions") << "领料金额查询" << "车间" << 1.5;
        QTest::newRow("sales") << "销售出货金额查询" << "客户乙" << 6.0;
    }
    void amountsPerPartner()
    {
        QFETCH(QString, view);
        QFETCH(QString, partner);
        QFETCH(double, amount);
        TestDb t;
        fixture(t);
        // Sums every row for the partner. The sale counts as 6, the line's fourth number, not 15,
        // and the orphan line adds nothing to the supplier's 8.
        QCOMPARE(db::scalar(QStringLiteral("SELECT sum(金额) FROM %1 WHERE 对方单位 = ?").arg(db::ident(view)), {partner}).toDouble(),
                 amount);
    }

    void bomWithComponentData()
    {
        TestDb t;
        fixture(t);
        // The goods price is changed after the fixture is built, so the view must read the current
        // goods data.
        db::exec(QStringLiteral("UPDATE 货品资料 SET 库存均价 = 4.5 WHERE 货品编码 = 'C1'"));
        db::exec(QStringLiteral("INSERT INTO 货品组成 VALUES ('P', 'C1', 2)"));
        Query q(QStringLiteral("SELECT 组成货品, 品名规格, 组成数量, 库存均价 FROM 组成货品查询 WHERE 组装货品 = 'P'"));
        QVERIFY(q.next());
        QCOMPARE(q.text(1), QStringLiteral("货品C1"));
        QCOMPARE(q.real(2), 2.0);
        QCOMPARE(q.money(3), Money::fromDouble(4.5));
    }
};

QTEST_GUILESS_MAIN(TestViews)
#include "TestViews.moc"
