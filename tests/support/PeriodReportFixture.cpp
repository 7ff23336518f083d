/*
 * Fills a TestDb with the period reports' data: one warehouse, three goods, supplier and customer
 * partners, departments, and twenty documents added in date order. Each document's number, stored
 * type and direction text come from the business kind its type text names, and its lines come from
 * one of two small builders, for lines with one price and amount or sales lines with cost and sale
 * figures. Departments go straight into 部门资料 by SQL.
 */
#include "support/PeriodReportFixture.h"

#include "core/BusinessKind.h"

namespace vrmx::test {

void department(const QString& name)
{
    // The name is bound as a parameter, so a name holding a quote, such as O'Hara部, goes in as it
    // stands.
    db::exec(QStringLiteral("INSERT INTO 部门资料 (部门名称) VALUES (?)"), {name});
}

void periodReportFixture(TestDb& t)
{
    const QString store = QStringLiteral("总仓");
    t.warehouse(store);
    t.goods(QStringLiteral("G1"), QStringLiteral("螺丝 M6"), QStringLiteral("个"), 2.5, 4, QStringLiteral("五金"));
    t.goods(QStringLiteral("G2"), QStringLiteral("电机"), QStringLiteral("台"), 300, 450, QStringLiteral("机电"));
    t.goods(QStringLiteral("G3"), QStringLiteral("O'Brien 扳手 50%_"), QStringLiteral("把"), 10, 15,
        QStringLiteral("五金"));
    // Names with ', % and _ sit among ordinary ones, so the reports meet them beside plain names.
    for (const char16_t* name : {u"甲供应商", u"乙供应商", u"丁供应商", u"O'Neil 100%_供应"})
        t.partner(QString::fromUtf16(name), QStringLiteral("供应商"));
    for (const char16_t* name : {u"丙客户", u"丁客户", u"华联商行"})
        t.partner(QString::fromUtf16(name), QStringLiteral("客户"));
    for (const char16_t* name : {u"生产部", u"维修部", u"O'Hara部"})
        department(QString::fromUtf16(name));

    using Line = TestDb::Line;
    // The type text must name a known kind, since the kind found is used without a check. The
    // number is the kind's prefix, the ISO date and 0001: a kind with prefix P on 2024-03-01 gives
    // "P-2024-03-01-0001".
    const auto doc = [&](const char* date, const char16_t* type, const char16_t* partner, std::vector<Line> lines) {
        const BusinessKind* kind = kinds::byType(QString::fromUtf16(type));
        const QDate d = QDate::fromString(QString::fromLatin1(date), Qt::ISODate);
        const QString number = QStringLiteral("%1-%2-0001").arg(kind->prefix(), d.toString(Qt::ISODate));
        t.document(number, d, store, kind->type(), kind->directionText(), QString::fromUtf16(partner), lines);
    };
    // A line with one price, quantity and amount; its last two figures, the sale price and sale
    // amount, stay 0.
    const auto line = [](const char* code, double price, double quantity, double amount) {
        return Line {QString::fromLatin1(code), price, quantity, amount, 0, 0};
    };
    // A sales line: cost, quantity and cost amount, then the sale price and sale amount.
    const auto sale
        = [](const char* code, double cost, double quantity, double costAmount, double price, double amount) {
              return Line {QString::fromLatin1(code), cost, quantity, costAmount, price, amount};
          };

    // Dated the day before the March period starts, on a leap day.
    doc("2024-02-29", u"采购收货", u"甲供应商", {line("G1", 2.5, 1, 2.5)});
    // The stored amount, 100.005, is not quantity × price (100), so a report summing amounts sees
    // the extra 0.005.
    doc("2024-03-01", u"采购收货", u"乙供应商", {line("G1", 2.5, 40, 100.005)});
    doc("2024-03-05", u"采购收货", u"甲供应商", {line("G1", 2.5, 100, 250), line("G2", 300, 2, 600)});
    doc("2024-03-08", u"销售出货", u"丙客户", {sale("G1", 2.5, 20, 50, 4, 80), sale("G2", 300, 1, 300, 450, 450)});
    doc("2024-03-10", u"领用出库", u"生产部", {line("G1", 2.5, 30, 75)});
    doc("2024-03-12", u"采购退货", u"甲供应商", {line("G1", 2.5, 10, 25)});
    doc("2024-03-15", u"采购退货", u"丁供应商", {line("G2", 300, 1, 300)});
    doc("2024-03-16", u"领用退回", u"生产部", {line("G1", 2.5, 4, 10)});
    doc("2024-03-18", u"采购收货", u"O'Neil 100%_供应", {line("G3", 12.345, 1, 12.345)});
    doc("2024-03-20", u"采购收货", u"华联商行", {line("G3", 8, 2.5, 20)});
    doc("2024-03-20", u"销售退货", u"丙客户", {sale("G1", 2.5, 5, 12.5, 4, 20)});
    doc("2024-03-22", u"销售退货", u"丁客户", {sale("G2", 300, 1, 300, 450, 450)});
    // Two lines of the same goods, one sold at price 0, the other at 15.
    doc("2024-03-25", u"销售出货", u"华联商行", {sale("G3", 10, 1, 10, 0, 0), sale("G3", 10, 1, 10, 15, 15)});
    doc("2024-03-26", u"借货入库", u"华联商行", {line("G1", 2.5, 3, 7.5)});
    doc("2024-03-28", u"产品入库", u"生产部", {line("G2", 280, 3, 840)});
    // A fractional quantity: 2.5 × 2.5 = 6.25.
    doc("2024-03-31", u"领用出库", u"维修部", {line("G1", 2.5, 2.5, 6.25)});
    doc("2024-04-01", u"领用出库", u"O'Hara部", {line("G3", 12, 1, 12)});
    doc("2024-04-02", u"采购收货", u"甲供应商", {line("G2", 310, 1, 310)});
    doc("2024-04-03", u"销售出货", u"丙客户", {sale("G2", 305, 1, 305, 500, 500)});
    doc("2024-04-10", u"产品入库", u"维修部", {line("G2", 290, 1, 290)});
}

} // namespace vrmx::test
