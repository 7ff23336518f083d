#include "core/Database.h"
#include "core/Rights.h"
#include "core/Schema.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::test;

namespace {

QStringList columnsOf(const QString& table)
{
    return db::texts(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
}

QStringList split(const char* spaced)
{
    // Runs of spaces collapse, but a name containing or ending in a blank cannot be written this
    // way.
    return QString::fromUtf8(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Runs a statement and tells whether the database refused it.
bool refused(const QString& sql, std::initializer_list<SqlValue> params = {})
{
    // Only DbError counts as a refusal; any other exception still propagates and fails the test.
    try {
        db::exec(sql, params);
        return false;
    } catch (const DbError&) {
        return true;
    }
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void goldenColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("库存业务") << "库存业务" << split("单号 日期 仓库名称 对方单位 开单人 业务类型 出入库类型 备注 原始单号 相关部门");
        QTest::newRow("库存业务货品明细") << "库存业务货品明细" << split("单号 货品编码 单价 数量 金额 售价 销售金额");
        QTest::newRow("组装货品明细") << "组装货品明细" << split("单号 货品编码 单价 数量 金额 出入库类型");
        QTest::newRow("货品资料") << "货品资料" << split("货品编码 货品条码 品名规格 货品类别 计量单位 参考进价 参考售价 库存均价 总库存量 库存上限 库存下限 组装 图片 默认仓库");
        QTest::newRow("分仓期初") << "分仓期初" << split("仓库名称 货品编码 期初库存 期初库存均价 当前库存量");
        QTest::newRow("仓库资料") << "仓库资料" << split("仓库名称 仓库位置");
        QStringList partner = split("单位名称 单位类别 联系人 传呼机 电话");
        // "手机号码 " really ends in a blank, which split would drop, so it is appended whole between
        // the two split halves.
        partner << QStringLiteral("手机号码 ") << split("传真 地址 邮编 开户银行 银行帐号 纳税号 Email 网址 仓库名称");
        QTest::newRow("来往单位资料") << "来往单位资料" << partner;
        QTest::newRow("计量单位") << "计量单位" << split("计量单位");
        QTest::newRow("货品类别") << "货品类别" << split("类别名称");
        QTest::newRow("部门资料") << "部门资料" << split("部门名称");
        QTest::newRow("货品组成") << "货品组成" << split("组装货品 组成货品 组成数量");
        QStringList user = split("用户名 密码");
        // After name and password, the user table has one column per entry of kRights, in kRights
        // order.
        for (const RightInfo& r : kRights)
            user << r.name();
        QTest::newRow("用户") << "用户" << user;
        QTest::newRow("用户仓库") << "用户仓库" << split("用户名 仓库名");
        QTest::newRow("公司资料") << "公司资料" << split("公司名称");
        QTest::newRow("数据库属性") << "数据库属性" << split("属性名 属性值");
        QTest::newRow("记录锁") << "记录锁" << split("表名 键值 用户名 主机 进程 时间");
        // Stored queries.
        QTest::newRow("库存业务货品明细查询") << "库存业务货品明细查询"
            << split("货品编码 品名规格 计量单位 单价 数量 金额 单号 仓库名称 业务类型 出入库类型 对方单位 日期 备注 开单人 售价 销售金额 原始单号 货品类别 相关部门");
        QTest::newRow("领料金额查询") << "领料金额查询" << split("对方单位 日期 金额");
        QTest::newRow("退料金额查询") << "退料金额查询" << split("对方单位 日期 金额");
        QTest::newRow("销售出货金额查询") << "销售出货金额查询" << split("对方单位 日期 销售金额 金额 相关部门");
        QTest::newRow("销售退货金额查询") << "销售退货金额查询" << split("对方单位 日期 销售金额 金额 相关部门");
        QTest::newRow("采购进货金额查询") << "采购进货金额查询" << split("对方单位 日期 金额");
        QTest::newRow("采购退货金额查询") << "采购退货金额查询" << split("对方单位 日期 金额");
        QTest::newRow("生产金额查询") << "生产金额查询" << split("对方单位 日期 金额");
        QTest::newRow("组装货品明细查询") << "组装货品明细查询"
            << split("货品编码 品名规格 计量单位 单价 数量 金额 单号 仓库名称 业务类型 出入库类型 对方单位 日期 货品类别 备注 开单人");
        QTest::newRow("分仓期初查询") << "分仓期初查询"
            << split("仓库名称 货品编码 货品条码 品名规格 计量单位 期初库存 期初库存均价 当前库存量 货品类别 库存均价");
        QTest::newRow("期初合计查询") << "期初合计查询" << split("货品编码 期初总库存 期初总金额");
        QTest::newRow("入库合计查询") << "入库合计查询" << split("货品编码 入库总数量 入库总金额");
        QTest::newRow("出库合计查询") << "出库合计查询" << split("货品编码 出库总数量 出库总金额");
        QTest::newRow("组装合计查询") << "组装合计查询" << split("货品编码 入库总数量 入库总金额");
        QTest::newRow("拆卸合计查询") << "拆卸合计查询" << split("货品编码 出库总数量 出库总金额");
        QTest::newRow("组成货品查询") << "组成货品查询" << split("组装货品 组成货品 品名规格 计量单位 组成数量 库存均价");
        // Work tables (TEMP on this connection).
        QTest::newRow("temp单位汇总表") << "temp单位汇总表" << split("单位名称 金额");
        QTest::newRow("temp货品汇总表") << "temp货品汇总表" << split("货品编码 品名规格 计量单位 数量 金额");
        QTest::newRow("temp库存汇总表") << "temp库存汇总表"
            << split("货品编码 品名规格 计量单位 期初数量 期初金额 收入数量 收入金额 发出数量 发出金额 期未数量 期未金额");
        QTest::newRow("temp库存明细表") << "temp库存明细表" << split("货品编码 品名规格 单位 业务类型 开单日期 单号 对方单位 单价 数量 金额");
        QTest::newRow("temp三栏明细表") << "temp三栏明细表"
            << split("货品编码 品名规格 单位 开单日期 单号 摘要 收入单价 收入数量 收入金额 发出单价 发出数量 发出金额 结存单价 结存数量 结存金额");
        QTest::newRow("temp客户毛利汇总表") << "temp客户毛利汇总表" << split("单位名称 销售金额 销售成本 销售毛利");
        QTest::newRow("temp商品毛利汇总表") << "temp商品毛利汇总表" << split("货品编码 品名规格 单位 销售金额 销售成本 销售毛利");
        QTest::newRow("temp销售年报表") << "temp销售年报表" << split("月份 销售金额 销售成本 销售毛利");
    }
    void goldenColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        TestDb t;
        // A fresh TestDb per row means each golden list is checked against a newly created schema.
        QCOMPARE(columnsOf(table), columns);
    }

    void everyObjectIsThere()
    {
        TestDb t;
        QCOMPARE(schema::tableNames().size(), 14);
        QCOMPARE(schema::viewNames().size(), 16);
        QCOMPARE(schema::workTableNames().size(), 8);
        // Existence is checked by name in sqlite_schema, so a table under a view's name would fail
        // this check.
        for (const QString& v : schema::viewNames())
            QVERIFY2(db::exists(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'view' AND name = ?"), {v}),
                     qPrintable(v));
        // The work tables are in the main schema and, per connection, in TEMP.
        for (const QString& w : schema::workTableNames()) {
            // Each work table name must appear in both the main and the TEMP schema. Unqualified
            // names resolve to TEMP first in SQLite.
            QVERIFY(db::exists(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = ?"), {w}));
            QVERIFY(db::exists(QStringLiteral("SELECT 1 FROM sqlite_temp_schema WHERE name = ?"), {w}));
        }
        QCOMPARE(schema::userVersion(), schema::Version);
        QVERIFY(db::scalar(QStringLiteral("PRAGMA foreign_keys")).toBool());
        QCOMPARE(db::scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        // synchronous 2 is SQLite's FULL level.
        QCOMPARE(db::scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    }

    // Each case prepares a small state and names a statement that the
    // database must refuse or accept.
    void constraints_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("refusedExpected");

        const QStringList goodsA{QStringLiteral("INSERT INTO 货品资料 (货品编码, 品名规格) VALUES ('A1', '螺丝')")};
        // docWithLine is a goods item, one header and one line. The seven line values follow the
        // golden order: number, code, price, quantity, amount and two sale fields.
        const QStringList docWithLine = goodsA + QStringList{
            QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 业务类型, 出入库类型) VALUES ('CG-2024-01-01-0001', '2024-01-01', '采购收货', '入库')"),
            QStringLiteral("INSERT INTO 库存业务货品明细 VALUES ('CG-2024-01-01-0001', 'A1', 1, 2, 2, 0, 0)")};

        const char* uniques[][2] = {{"仓库资料", "仓库名称"}, {"计量单位", "计量单位"}, {"货品类别", "类别名称"},
                                    {"部门资料", "部门名称"}, {"来往单位资料", "单位名称"}};
        for (auto& u : uniques) {
            // The two-argument arg fills %1 and %2 and leaves %3, which each later insert.arg
            // fills with a name.
            const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES ('%3')").arg(QString::fromUtf8(u[0]), QString::fromUtf8(u[1]));
            QTest::newRow(QByteArray(u[0]) + " duplicate") << QStringList{insert.arg(QStringLiteral("Main"))} << insert.arg(QStringLiteral("Main")) << true;
            // Name keys compare case-insensitively: 'Main' and 'MAIN' collide.
            QTest::newRow(QByteArray(u[0]) + " duplicate in another case") << QStringList{insert.arg(QStringLiteral("Main"))} << insert.arg(QStringLiteral("MAIN")) << true;
            QTest::newRow(QByteArray(u[0]) + " distinct") << QStringList{insert.arg(QStringLiteral("Main"))} << insert.arg(QStringLiteral("Other")) << false;
        }
        // The setup is empty yet the insert is refused, so a fresh TestDb already holds this user.
        QTest::newRow("user duplicate") << QStringList{} << QStringLiteral("INSERT INTO 用户 (用户名) VALUES ('管理员')") << true;
        QTest::newRow("goods code duplicate in another case") << goodsA << QStringLiteral("INSERT INTO 货品资料 (货品编码) VALUES ('a1')") << true;
        QTest::newRow("goods name may repeat") << goodsA << QStringLiteral("INSERT INTO 货品资料 (货品编码, 品名规格) VALUES ('A2', '螺丝')") << false;
        // A goods code referenced by a document line cannot be deleted.
        QTest::newRow("goods with lines not deletable") << docWithLine << QStringLiteral("DELETE FROM 货品资料 WHERE 货品编码 = 'A1'") << true;
        QTest::newRow("goods without lines deletable") << goodsA << QStringLiteral("DELETE FROM 货品资料 WHERE 货品编码 = 'A1'") << false;
        QTest::newRow("line for unknown goods") << docWithLine << QStringLiteral("INSERT INTO 库存业务货品明细 VALUES ('CG-2024-01-01-0001', 'ZZZ', 1, 1, 1, 0, 0)") << true;
        QTest::newRow("line without header") << goodsA << QStringLiteral("INSERT INTO 库存业务货品明细 VALUES ('CG-2024-01-01-0009', 'A1', 1, 1, 1, 0, 0)") << true;
        // Document numbers also collide regardless of case.
        QTest::newRow("document number unique") << docWithLine << QStringLiteral("INSERT INTO 库存业务 (单号) VALUES ('cg-2024-01-01-0001')") << true;
        // The setup already holds a product row for this document, so the identical second one
        // must be refused.
        QTest::newRow("second product row") << docWithLine + QStringList{QStringLiteral("INSERT INTO 组装货品明细 VALUES ('CG-2024-01-01-0001', 'A1', 1, 1, 1, '入库')")}
            << QStringLiteral("INSERT INTO 组装货品明细 VALUES ('CG-2024-01-01-0001', 'A1', 1, 1, 1, '入库')") << true;
        QTest::newRow("stock row unique per pair") << goodsA + QStringList{QStringLiteral("INSERT INTO 分仓期初 VALUES ('东仓', 'A1', 0, 0, 0)")}
            << QStringLiteral("INSERT INTO 分仓期初 VALUES ('东仓', 'a1', 0, 0, 0)") << true;
        // Numeric text such as '12.5' is accepted, while text that is not a number is refused in
        // the next case.
        QTest::newRow("quoted number stored") << docWithLine << QStringLiteral("INSERT INTO 库存业务货品明细 VALUES ('CG-2024-01-01-0001', 'A1', '12.5', '3', '37.50', 0, 0)") << false;
        QTest::newRow("text in a number column") << docWithLine << QStringLiteral("INSERT INTO 库存业务货品明细 VALUES ('CG-2024-01-01-0001', 'A1', 'abc', 1, 1, 0, 0)") << true;
        // The limit is 50 characters, not bytes, since each 仓 is several bytes in UTF-8.
        QTest::newRow("warehouse name of 50") << QStringList{} << QStringLiteral("INSERT INTO 仓库资料 (仓库名称) VALUES ('%1')").arg(QString(50, QChar(u'仓'))) << false;
        QTest::newRow("warehouse name of 51") << QStringList{} << QStringLiteral("INSERT INTO 仓库资料 (仓库名称) VALUES ('%1')").arg(QString(51, QChar(u'仓'))) << true;
        // The stock row's warehouse column enforces the same 51-character refusal as the warehouse
        // table.
        QTest::newRow("stock row warehouse of 51") << goodsA << QStringLiteral("INSERT INTO 分仓期初 VALUES ('%1', 'A1', 0, 0, 0)").arg(QString(51, QChar(u'仓'))) << true;
        // Dates must name a real calendar day and hold no time part.
        QTest::newRow("no such day") << QStringList{} << QStringLiteral("INSERT INTO 库存业务 (单号, 日期) VALUES ('X', '2024-02-30')") << true;
        QTest::newRow("date with time") << QStringList{} << QStringLiteral("INSERT INTO 库存业务 (单号, 日期) VALUES ('X', '2024-02-03 10:00')") << true;
        QTest::newRow("direction other than in or out") << QStringList{} << QStringLiteral("INSERT INTO 库存业务 (单号, 出入库类型) VALUES ('X', '调拨')") << true;
        // Yes/no columns and right columns accept only 0 or 1. 货品资料 here is the user table's right
        // column of that name.
        QTest::newRow("yes/no other than 0 or 1") << goodsA << QStringLiteral("UPDATE 货品资料 SET 组装 = 2") << true;
        QTest::newRow("right other than 0 or 1") << QStringList{} << QStringLiteral("UPDATE 用户 SET 货品资料 = 5") << true;
    }
    void constraints()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, statement);
        QFETCH(bool, refusedExpected);
        TestDb t;
        for (const QString& s : setup)
            db::exec(s);
        QCOMPARE(refused(statement), refusedExpected);
    }

    void quotedNumbersAreNumbers()
    {
        TestDb t;
        t.goods(QStringLiteral("A1"), QStringLiteral("螺丝"));
        t.document(QStringLiteral("CG-2024-01-01-0001"), QDate(2024, 1, 1), QStringLiteral("东仓"),
                   QStringLiteral("采购收货"), QStringLiteral("入库"), QString(), {});
        // Price, quantity and amount are bound as text to show they are converted on storage.
        db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, 'A1', '12.5', '3', '37.50', 0, 0)"),
                 {QStringLiteral("CG-2024-01-01-0001")});
        Query q(QStringLiteral("SELECT typeof(单价), 单价, 数量, 金额 FROM 库存业务货品明细"));
        QVERIFY(q.next());
        // typeof reports 'real', so the stored value is a number, not the quoted text.
        QCOMPARE(q.text(0), QStringLiteral("real"));
        QCOMPARE(q.real(1), 12.5);
        QCOMPARE(q.real(2), 3.0);
        QCOMPARE(q.real(3), 37.5);
    }

    void cascades()
    {
        TestDb t;
        t.goods(QStringLiteral("P"), QStringLiteral("成品"));
        t.goods(QStringLiteral("C"), QStringLiteral("部件"));
        t.document(QStringLiteral("ZZ-2024-01-01-0001"), QDate(2024, 1, 1), QStringLiteral("东仓"),
                   QStringLiteral("货品组装"), QStringLiteral("出库"), QString(), {{QStringLiteral("C"), 1, 2, 2}});
        t.productRow(QStringLiteral("ZZ-2024-01-01-0001"), QStringLiteral("P"), 2, 1, 2, QStringLiteral("入库"));
        // A renumbered header carries its lines and product row.
        db::exec(QStringLiteral("UPDATE 库存业务 SET 单号 = 'ZZ-2024-01-02-0001'"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细 WHERE 单号 = 'ZZ-2024-01-02-0001'")).toInt(), 1);
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 组装货品明细 WHERE 单号 = 'ZZ-2024-01-02-0001'")).toInt(), 1);
        // Deleting the headers deletes every line and product row.
        db::exec(QStringLiteral("DELETE FROM 库存业务"));
        QCOMPARE(rowCount(QStringLiteral("库存业务货品明细")), 0);
        QCOMPARE(rowCount(QStringLiteral("组装货品明细")), 0);
        // Deleting goods takes their stock rows and bills of materials along;
        // a goods item that is a component of another stays.
        db::exec(QStringLiteral("INSERT INTO 分仓期初 VALUES ('东仓', 'P', 1, 1, 1)"));
        db::exec(QStringLiteral("INSERT INTO 货品组成 VALUES ('P', 'C', 2)"));
        QVERIFY(refused(QStringLiteral("DELETE FROM 货品资料 WHERE 货品编码 = 'C'")));
        // Deleting P, the assembled item, removes its stock row and its bill-of-materials row.
        db::exec(QStringLiteral("DELETE FROM 货品资料 WHERE 货品编码 = 'P'"));
        QCOMPARE(rowCount(QStringLiteral("分仓期初")), 0);
        QCOMPARE(rowCount(QStringLiteral("货品组成")), 0);
    }

    void valuesAreStoredExactly()
    {
        TestDb t;
        t.goods(QStringLiteral("A1"), QStringLiteral("螺丝"));
        t.document(QStringLiteral("CG-2024-01-01-0001"), QDate(2024, 1, 1), QStringLiteral("东仓"),
                   QStringLiteral("采购收货"), QStringLiteral("入库"), QString(), {{QStringLiteral("A1"), 1, 1, 1}});
        // "CG-2024-01-01-0001" is 18 characters, so the number is stored without padding.
        QCOMPARE(db::scalar(QStringLiteral("SELECT length(单号) FROM 库存业务货品明细")).toInt(), 18);
        // The trailing blank of "手机号码 " is part of the name.
        db::exec(QStringLiteral("INSERT INTO 来往单位资料 (单位名称, \"手机号码 \") VALUES ('甲', '139')"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT \"手机号码 \" FROM 来往单位资料")).toString(), QStringLiteral("139"));
        // The name without its trailing blank must not resolve to the column.
        QVERIFY(refused(QStringLiteral("SELECT \"手机号码\" FROM 来往单位资料")));
    }

    void property()
    {
        TestDb t;
        // A fresh database reads the property as false.
        QVERIFY(!dbprop::get(dbprop::AllowNegativeStock));
        dbprop::set(dbprop::AllowNegativeStock, true);
        QVERIFY(dbprop::get(dbprop::AllowNegativeStock));
        db::exec(QStringLiteral("DELETE FROM 数据库属性"));
        // With the property rows gone the read falls back to false instead of failing.
        QVERIFY(!dbprop::get(dbprop::AllowNegativeStock));
    }

    void workTablesBelongToTheConnection()
    {
        TestDb t;
        // Work-table names compare case-insensitively in their ASCII part, so temp, TEMP and Temp
        // spellings reach the same table.
        db::exec(QStringLiteral("INSERT INTO temp单位汇总表 VALUES ('甲', 1.5)"));
        // Read back under another spelling of the name.
        QCOMPARE(db::scalar(QStringLiteral("SELECT 金额 FROM TEMP单位汇总表")).toDouble(), 1.5);
        db::exec(QStringLiteral("INSERT INTO Temp三栏明细表 (货品编码, 收入数量) VALUES ('A', '2')"));
        // The text '2' comes back as the number 2.0.
        QCOMPARE(db::scalar(QStringLiteral("SELECT 收入数量 FROM temp三栏明细表")).toDouble(), 2.0);
        // Nothing reached the file: another connection sees empty tables.
        t.reopen();
        QCOMPARE(rowCount(QStringLiteral("temp单位汇总表")), 0);
        QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM main.temp单位汇总表")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "TestSchema.moc"
