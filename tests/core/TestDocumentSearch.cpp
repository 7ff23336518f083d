// The document search: the types a user may search, every criterion exact
// and bound, the date range, one row per document, the user's warehouses.
#include "core/Database.h"
#include "core/Session.h"
#include "stock/DocumentSearch.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::stock;
using namespace Qt::StringLiterals;

namespace {

// Sale1 is dated 3-5 at 甲 by 张三, Sale2 3-7 at 乙 by 李四, and the transfer goes from 甲 to 乙 on 3-6.
const QString Sale1 = u"XS-2024-03-05-0001"_s;
const QString Sale2 = u"XS-2024-03-07-0001"_s;
const QString Transfer = u"JB-2024-03-06-0001"_s;

// The kind is looked up by its type and dereferenced, so the type must exist.
const BusinessKind& sales()
{
    return *kinds::byType(u"销售出货"_s);
}

QStringList types(const std::vector<const BusinessKind*>& kinds)
{
    QStringList t;
    for (const BusinessKind* k : kinds)
        t << k->type();
    return t;
}

QStringList numbers(const std::vector<FoundDocument>& found)
{
    QStringList n;
    for (const FoundDocument& d : found)
        n << d.number;
    return n;
}

// 查找 with one box filled, over the whole year.
SearchCriteria only(int box, const QString& text)
{
    SearchCriteria c;
    c.texts[size_t(box)] = text;
    c.from = QDate(2024, 1, 1);
    c.to = QDate(2024, 12, 31);
    return c;
}

// std::nullopt means no criteria at all, which searches every date. A SearchCriteria always
// carries its from/to range.
QStringList found(const BusinessKind& kind, const std::optional<SearchCriteria>& criteria)
{
    return numbers(findDocuments(DocumentSearch{&kind, criteria}));
}

} // namespace

class TestDocumentSearch : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a fresh database, built after the administrator is set so the stored issuers
    // and rights are the administrator's.
    void init()
    {
        Session::app().YHname = Session::adminName();
        m_db = std::make_unique<test::TestDb>();
        test::TestDb& t = *m_db;
        t.warehouse(u"甲"_s);
        t.warehouse(u"乙"_s);
        t.goods(u"A1"_s, u"螺丝 M3"_s);
        t.goods(u"A2"_s, u"螺母"_s);
        // Stored out of date order; the first has two lines.
        t.document(
            Sale2, QDate(2024, 3, 7), u"乙"_s, u"销售出货"_s, u"出库"_s, u"客户乙"_s, {{u"A2"_s, 1, 1, 1}}, u"李四"_s);
        // Sale1 carries A2 on two of its lines, so a search by A2 must still yield it only once.
        t.document(Sale1, QDate(2024, 3, 5), u"甲"_s, u"销售出货"_s, u"出库"_s, u"客户甲"_s,
            {{u"A1"_s, 1, 2, 2}, {u"A2"_s, 1, 3, 3}, {u"A2"_s, 1, 1, 1}}, u"张三"_s);
        // Only Sale1 gets a remark and an original number, which are the targets of boxes 6 and 7.
        db::exec(u"UPDATE 库存业务 SET 备注 = '加急', 原始单号 = 'PO-1' WHERE 单号 = ?"_s, {Sale1});
        // Without lines: never found.
        t.document(u"XS-2024-03-09-0001"_s, QDate(2024, 3, 9), u"甲"_s, u"销售出货"_s, u"出库"_s, u"客户甲"_s, {});
        // A receipt of the same date in another kind, which a sales search must never return.
        t.document(u"CG-2024-03-05-0001"_s, QDate(2024, 3, 5), u"甲"_s, u"采购收货"_s, u"入库"_s, u"供应商"_s,
            {{u"A1"_s, 1, 1, 1}});
        // For a transfer, the warehouse 甲 is the source and the partner 乙 is the destination.
        t.document(Transfer, QDate(2024, 3, 6), u"甲"_s, u"仓库调拨"_s, u"出库"_s, u"乙"_s, {{u"A1"_s, 1, 1, 1}});
    }
    void cleanup()
    {
        // The database goes first; the user name is cleared only after it.
        m_db.reset();
        Session::app().YHname.clear();
    }

    void typesComeFromTheRightsInTheirOrder()
    {
        Session::app().YHname = u"张三"_s;
        QVERIFY(searchableKinds().empty()); // no row for the user yet
        m_db->user(u"张三"_s, {u"产品入库"_s, u"销售出货"_s, u"采购收货"_s, u"库存汇总报表"_s});
        // The rights were given out of order and include a report right. The result follows the
        // kinds' own order (receipt, sale, product receipt) and drops the right that is no
        // document kind.
        QCOMPARE(types(searchableKinds()), (QStringList{u"采购收货"_s, u"销售出货"_s, u"产品入库"_s}));

        // The administrator holds what the row says, no more.
        Session::app().YHname = Session::adminName();
        // The administrator row holds all 15 document kinds. The first is 采购收货 and the last is
        // 产品入库.
        QCOMPARE(searchableKinds().size(), size_t(15));
        QCOMPARE(searchableKinds().front()->type(), u"采购收货"_s);
        QCOMPARE(searchableKinds().back()->type(), u"产品入库"_s);
        db::exec(u"UPDATE 用户 SET 采购收货 = 0 WHERE 用户名 = '管理员'"_s);
        // Clearing one column removes that kind, so the next kind, 采购退货, moves to the front.
        QCOMPARE(searchableKinds().front()->type(), u"采购退货"_s);
    }

    void aNullRightIsNotHeld()
    {
        // An older database whose column allows Null.
        db::exec(u"ALTER TABLE 用户 DROP COLUMN 销售出货"_s);
        db::exec(u"ALTER TABLE 用户 ADD COLUMN 销售出货 INTEGER"_s);
        QVERIFY(db::scalar(u"SELECT 销售出货 FROM 用户 WHERE 用户名 = '管理员'"_s).isNull());
        QVERIFY(!types(searchableKinds()).contains(u"销售出货"_s));
        // A Null right counts as not held: 15 kinds become 14.
        QCOMPARE(searchableKinds().size(), size_t(14));
    }

    void everyDocumentOfTheKindOnce()
    {
        // Without criteria: every date, one row per document, in date order;
        // the document without lines is not found.
        const auto all = findDocuments(DocumentSearch{&sales(), std::nullopt});
        // Sale2 was stored first, yet Sale1 comes first because results follow date order.
        QCOMPARE(numbers(all), (QStringList{Sale1, Sale2}));
        const FoundDocument& d = all.front();
        QCOMPARE(d.date, QDate(2024, 3, 5));
        QCOMPARE(d.issuer, u"张三"_s);
        QCOMPARE(d.warehouse, u"甲"_s);
        QCOMPARE(d.partner, u"客户甲"_s);
        QCOMPARE(d.remark, u"加急"_s);
        // Stock counts have no stored documents, so the search gives an empty list.
        QCOMPARE(found(*kinds::byType(u"库存盘点"_s), std::nullopt), QStringList());
        // No kind (the user holds none): nothing.
        QVERIFY(findDocuments(DocumentSearch{}).empty());
    }

    void eachCriterionIsExact_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        QTest::newRow("单号") << 0 << Sale2 << QStringList{Sale2};
        // Criteria are compared with equality, so a prefix of a number finds nothing.
        QTest::newRow("单号 prefix") << 0 << u"XS-2024-03-07"_s << none;
        QTest::newRow("经办人 is the issuer") << 1 << u"张三"_s << QStringList{Sale1};
        // A2 is on lines of both sales and matches each of them once.
        QTest::newRow("货品编码 on any line, once") << 2 << u"A2"_s << QStringList{Sale1, Sale2};
        QTest::newRow("货品编码 part") << 2 << u"A"_s << none;
        QTest::newRow("品名规格") << 3 << u"螺丝 M3"_s << QStringList{Sale1};
        QTest::newRow("品名规格 part") << 3 << u"螺丝"_s << none;
        QTest::newRow("相关仓库") << 4 << u"乙"_s << QStringList{Sale2};
        QTest::newRow("对方单位") << 5 << u"客户甲"_s << QStringList{Sale1};
        QTest::newRow("备注") << 6 << u"加急"_s << QStringList{Sale1};
        // Blanks are searched as given, not trimmed to an empty box; an empty box would have found
        // both sales.
        QTest::newRow("备注 blanks only") << 6 << u"  "_s << none;
        QTest::newRow("原始单号") << 7 << u"PO-1"_s << QStringList{Sale1};
        // The percent sign is matched as a plain character, not as a LIKE wildcard.
        QTest::newRow("a wildcard is a character") << 7 << u"PO-%"_s << none;
        // The quote text goes into every box in turn. Finding nothing shows that each box's text
        // is bound as a value, never spliced into the statement.
        for (int box = 0; box < CriterionCount; ++box)
            QTest::addRow("quote in box %d", box) << box << u"x' or '1'='1"_s << none;
    }
    void eachCriterionIsExact()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(found(sales(), only(box, text)), expected);
    }

    void criteriaCombine()
    {
        SearchCriteria c = only(2, u"A2"_s);
        // Filled boxes must all hold together: A2 alone matches both sales, but adding 李四 leaves
        // only Sale2.
        c.texts[1] = u"李四"_s;
        QCOMPARE(found(sales(), c), QStringList{Sale2});
        c.texts[3] = u"螺丝 M3"_s; // no line of that document
        QCOMPARE(found(sales(), c), QStringList());
    }

    void theDatesAlwaysLimit_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one day") << QDate(2024, 3, 5) << QDate(2024, 3, 5) << QStringList{Sale1};
        // Both ends of the range are included, 3-5 through 3-7.
        QTest::newRow("both ends included") << QDate(2024, 3, 5) << QDate(2024, 3, 7) << QStringList{Sale1, Sale2};
        QTest::newRow("the last day") << QDate(2024, 3, 6) << QDate(2024, 3, 7) << QStringList{Sale2};
        QTest::newRow("today's only") << QDate(2024, 3, 8) << QDate(2024, 3, 8) << QStringList();
        // A reversed range is not swapped; it finds nothing.
        QTest::newRow("reversed") << QDate(2024, 3, 7) << QDate(2024, 3, 5) << QStringList();
    }
    void theDatesAlwaysLimit()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        SearchCriteria c; // every box empty
        c.from = from;
        c.to = to;
        QCOMPARE(found(sales(), c), expected);
        // A criterion does not lift the date bound. Expectations stay the same because A2 is on
        // both sales.
        c.texts[2] = u"A2"_s;
        QCOMPARE(found(sales(), c), expected);
    }

    void aTransferBySourceAndDestination()
    {
        // For a transfer, box 4 matches only the source 甲 and box 5 matches the destination 乙.
        QCOMPARE(found(kinds::transfer(), only(4, u"甲"_s)), QStringList{Transfer});
        QCOMPARE(found(kinds::transfer(), only(4, u"乙"_s)), QStringList());
        QCOMPARE(found(kinds::transfer(), only(5, u"乙"_s)), QStringList{Transfer});
    }

    void usersFindTheDocumentsOfTheirWarehouses()
    {
        // 王五 may search sales and transfers and holds only warehouse 乙.
        m_db->user(u"王五"_s, {u"销售出货"_s, u"仓库调拨"_s}, {u"乙"_s});
        Session::app().YHname = u"王五"_s;
        QCOMPARE(found(sales(), std::nullopt), QStringList{Sale2});
        QCOMPARE(found(sales(), only(2, u"A2"_s)), QStringList{Sale2});
        // Sale1 is at 甲, which 王五 does not hold, so even an exact warehouse criterion finds
        // nothing.
        QCOMPARE(found(sales(), only(4, u"甲"_s)), QStringList());
        // A transfer into one of the user's warehouses, as the document window shows it.
        QCOMPARE(found(kinds::transfer(), std::nullopt), QStringList{Transfer});
        Session::app().YHname = u"赵六"_s; // no warehouse
        QCOMPARE(found(sales(), std::nullopt), QStringList());
    }

private:
    // Created in init and reset in cleanup, so each test function has its own database.
    std::unique_ptr<test::TestDb> m_db;
};

QTEST_GUILESS_MAIN(TestDocumentSearch)
#include "TestDocumentSearch.moc"
