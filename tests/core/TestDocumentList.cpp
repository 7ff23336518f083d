// The documents a window pages through (order, the user's warehouses, a
// number's place) and the typed partners and departments it adds.
#include "core/Database.h"
#include "core/Session.h"
#include "documents/DocumentList.h"
#include "documents/PartnerEntry.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vrmx;
using namespace vrmx::documents;
using namespace Qt::StringLiterals;

namespace {

// The one opening date shared by every document these tests store; each number carries the same
// date.
const QDate Day(2024, 3, 7);

// Reads the number of every row in list order. It dereferences each header without a check, so
// call it only while every listed document still exists.
QStringList numbers(const DocumentList& list)
{
    QStringList n;
    for (int i = 0; i < list.size(); ++i)
        n << list.header(i)->number;
    return n;
}

// Stores a document with no lines. The direction text comes from the kind found by type, so the
// type must be a known one.
void header(test::TestDb& t, const QString& number, const QString& type, const QString& warehouse,
            const QString& partner = QString())
{
    t.document(number, Day, warehouse, type, kinds::byType(type)->directionText(), partner, {});
}

} // namespace

class TestDocumentList : public QObject {
    Q_OBJECT
private slots:
    // Each test starts as the administrator, who sees every warehouse. The tests that switch users
    // are reset here.
    void init() { Session::app().YHname = Session::adminName(); }

    void orderOfEachKind()
    {
        test::TestDb t;
        // Stored out of number order.
        header(t, u"CG-2024-03-07-0002"_s, u"采购收货"_s, u"甲"_s);
        header(t, u"CG-2024-03-07-0001"_s, u"采购收货"_s, u"甲"_s);
        header(t, u"CT-2024-03-07-0002"_s, u"采购退货"_s, u"甲"_s);
        header(t, u"CT-2024-03-07-0001"_s, u"采购退货"_s, u"甲"_s);
        header(t, u"XS-2024-03-07-0001"_s, u"销售出货"_s, u"甲"_s);
        // The purchase receipts page by number, the others as stored.
        QCOMPARE(numbers(DocumentList::read(kinds::purchaseReceipt())),
                 (QStringList{u"CG-2024-03-07-0001"_s, u"CG-2024-03-07-0002"_s}));
        // Returns page in stored order, so 0002 comes before 0001 even though the receipts above
        // were sorted.
        QCOMPARE(numbers(DocumentList::read(*kinds::byType(u"采购退货"_s))),
                 (QStringList{u"CT-2024-03-07-0002"_s, u"CT-2024-03-07-0001"_s}));
        // No stock count was stored, so the list for that kind is empty rather than failing.
        QVERIFY(DocumentList::read(kinds::stockCount()).isEmpty());

        // A renumbered document keeps its place.
        db::exec(u"UPDATE 库存业务 SET 单号 = 'CT-2024-03-08-0001' WHERE 单号 = 'CT-2024-03-07-0002'"_s);
        // The list is read again after the renumbering. The new number takes index 0, where 0002
        // stood. The old number is gone (-1). A sales number is also -1, because a list holds only
        // its own kind.
        const DocumentList returns = DocumentList::read(*kinds::byType(u"采购退货"_s));
        QCOMPARE(returns.indexOf(u"CT-2024-03-08-0001"_s), 0);
        QCOMPARE(returns.indexOf(u"CT-2024-03-07-0002"_s), -1);
        QCOMPARE(returns.indexOf(u"XS-2024-03-07-0001"_s), -1);  // another kind's
    }

    void headerAsStored()
    {
        test::TestDb t;
        header(t, u"JB-2024-03-07-0001"_s, u"仓库调拨"_s, u"甲"_s, u"乙"_s);
        // With no WHERE clause this touches the single row stored above.
        db::exec(u"UPDATE 库存业务 SET 备注 = 'r', 原始单号 = 'o' "_s);
        const DocumentList list = DocumentList::read(kinds::transfer());
        const auto h = list.header(0);
        QVERIFY(h);
        QCOMPARE(h->number, u"JB-2024-03-07-0001"_s);
        QCOMPARE(h->date, Day);
        QCOMPARE(h->warehouse, u"甲"_s);
        QCOMPARE(h->partner, u"乙"_s);
        QCOMPARE(h->issuer, u"管理员"_s);
        QCOMPARE(h->remark, u"r"_s);
        QCOMPARE(h->originalNumber, u"o"_s);
        // An index past the end gives a null header instead of failing.
        QVERIFY(!list.header(1));
        // Deleted by another program after the list was read.
        db::exec(u"DELETE FROM 库存业务"_s);
        // Headers are fetched when asked for, not kept from read(), so a row removed since the
        // read comes back null.
        QVERIFY(!list.header(0));
    }

    void usersSeeTheirWarehouses()
    {
        test::TestDb t;
        t.user(u"张三"_s, {}, {u"甲"_s});
        header(t, u"LL-2024-03-07-0001"_s, u"领用出库"_s, u"甲"_s, u"车间"_s);
        header(t, u"LL-2024-03-07-0002"_s, u"领用出库"_s, u"乙"_s, u"车间"_s);
        header(t, u"JB-2024-03-07-0001"_s, u"仓库调拨"_s, u"甲"_s, u"乙"_s);
        header(t, u"JB-2024-03-07-0002"_s, u"仓库调拨"_s, u"乙"_s, u"甲"_s);
        header(t, u"JB-2024-03-07-0003"_s, u"仓库调拨"_s, u"乙"_s, u"丙"_s);
        const BusinessKind& issue = *kinds::byType(u"领用出库"_s);
        // As administrator, every document of each kind is listed: both issues and all three
        // transfers.
        QCOMPARE(DocumentList::read(issue).size(), 2);
        QCOMPARE(DocumentList::read(kinds::transfer()).size(), 3);
        QVERIFY(mayChange(u"乙"_s));

        Session::app().YHname = u"张三"_s;
        // 张三 holds only 甲, so the issue stored at 乙 is hidden.
        QCOMPARE(numbers(DocumentList::read(issue)), QStringList{u"LL-2024-03-07-0001"_s});
        // A transfer into one of the user's warehouses is seen, not changed.
        QCOMPARE(numbers(DocumentList::read(kinds::transfer())),
                 (QStringList{u"JB-2024-03-07-0001"_s, u"JB-2024-03-07-0002"_s}));
        // Change rights follow the document's own warehouse. JB-0002 is seen through its partner 甲
        // but lives in 乙, which 张三 may not change.
        QVERIFY(mayChange(u"甲"_s));
        QVERIFY(!mayChange(u"乙"_s));

        Session::app().YHname = u"李四"_s;  // no warehouse at all
        QVERIFY(DocumentList::read(issue).isEmpty());
    }

    void typedPartnersAndDepartments()
    {
        test::TestDb t;
        t.partner(u"甲公司"_s, u"客户"_s);
        QVERIFY(partnerKnown(u"甲公司"_s));
        // Names are compared exactly, with no trimming.
        QVERIFY(!partnerKnown(u" 甲公司"_s));  // a leading blank is part of the name
        // The quote, percent sign and underscore show the name is stored and looked up as a plain
        // value, not as an SQL pattern.
        addPartner(u"O'Neil 100%_"_s, u"供应商"_s);
        QVERIFY(partnerKnown(u"O'Neil 100%_"_s));
        QCOMPARE(db::scalar(u"SELECT 单位类别 FROM 来往单位资料 WHERE 单位名称 = ?"_s, {u"O'Neil 100%_"_s}).toString(),
                 u"供应商"_s);
        // Only the name and category are written; the address stays Null.
        QVERIFY(db::scalar(u"SELECT 地址 FROM 来往单位资料 WHERE 单位名称 = ?"_s, {u"O'Neil 100%_"_s}).isNull());

        QVERIFY(departments().isEmpty());
        addDepartment(u"二车间"_s);
        addDepartment(u"一车间"_s);
        QVERIFY(departmentKnown(u"一车间"_s));
        QVERIFY(!departmentKnown(u"三车间"_s));
        // Departments come back in the order they were added, not sorted: 二 before 一.
        QCOMPARE(departments(), (QStringList{u"二车间"_s, u"一车间"_s}));
        // A name the table cannot take is refused by the database.
        QVERIFY_THROWS_EXCEPTION(DbError, addDepartment(QString(51, u'x')));
    }
};

QTEST_GUILESS_MAIN(TestDocumentList)
#include "TestDocumentList.moc"
