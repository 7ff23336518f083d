/*
 * Builds the goods reports' data on top of the period reports' fixture: a second warehouse, two
 * categories, and five assembly or disassembly documents.
 */
#include "support/GoodsReportFixture.h"

#include "core/BusinessKind.h"

namespace vrmx::test {

void goodsCategory(const QString& name)
{
    db::exec(QStringLiteral("INSERT INTO 货品类别 (类别名称) VALUES (?)"), { name });
}

void goodsReportFixture(TestDb& t)
{
    periodReportFixture(t);
    t.warehouse(QStringLiteral("分仓"));
    for (const char16_t* name : { u"五金", u"机电" })
        goodsCategory(QString::fromUtf16(name));
    // Each call writes one document with its component lines, then that document's product row,
    // both under the same number.
    const auto assembly = [&](const char* date, const char16_t* type, const char16_t* store, const char* product,
                              double price, double quantity, double amount, std::vector<TestDb::Line> components) {
        const BusinessKind* kind = kinds::byType(QString::fromUtf16(type));
        const QDate d = QDate::fromString(QString::fromLatin1(date), Qt::ISODate);
        // The number is the kind's prefix, the ISO date and a fixed "0001", e.g.
        // "<prefix>-2024-03-06-0001"; the sequence never changes, so only one document of a kind
        // may fall on one day.
        const QString number = QStringLiteral("%1-%2-0001").arg(kind->prefix(), d.toString(Qt::ISODate));
        t.document(number, d, QString::fromUtf16(store), kind->type(), kind->directionText(), QString(), components);
        // The product row goes the other way from the components.
        const bool assembling = kind->type() == QStringLiteral("货品组装");
        t.productRow(number, QString::fromLatin1(product), price, quantity, amount,
            assembling ? QStringLiteral("入库") : QStringLiteral("出库"));
    };
    const auto component = [](const char* code, double price, double quantity) {
        // The amount is derived from price times quantity, e.g. G1 at 2.5 × 20 = 50; the two
        // trailing values are 0.
        return TestDb::Line { QString::fromLatin1(code), price, quantity, price * quantity, 0, 0 };
    };
    assembly("2024-03-06", u"货品组装", u"总仓", "G2", 280, 2, 560, { component("G1", 2.5, 20) });
    // An empty component list leaves the document with its product row alone.
    assembly("2024-03-14", u"货品组装", u"分仓", "G3", 8, 2.5, 20, {});
    assembly("2024-03-21", u"货品拆卸", u"总仓", "G2", 280, 1, 280, { component("G1", 2.5, 10) });
    assembly("2024-03-23", u"货品拆卸", u"分仓", "G1", 2.5, 3, 7.5, {});
    assembly("2024-04-05", u"货品组装", u"总仓", "G2", 290, 1, 290, {});
}

} // namespace vrmx::test
