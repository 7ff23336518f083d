/*
 * Implements the stock summary member of the stock report family. fill runs FillData into the work
 * table and reads temp库存汇总表 back into a grid shaped by emptyGrid, all inside one transaction.
 * layout titles RP库存汇总表 for a run, and workTableRows gives print and export the same select over
 * the work table.
 */
#include "stock/StockSummary.h"

#include "core/Database.h"
#include "core/Session.h"
#include "stock/PeriodStock.h"
#include "stock/report/StockLayouts.h"

namespace vrmx::stock::summary {

namespace {

const QString kWorkTable = QStringLiteral("SELECT * FROM temp库存汇总表");

} // namespace

report::ReportGrid emptyGrid()
{
    // Eleven columns: code, name and unit, then quantity and amount for each of four groups at 3 +
    // 2i and 4 + 2i, so group i = 3 takes columns 9 and 10. The grid has two header rows.
    report::ReportGrid g(11, 2);
    const auto pair = [&g](int c, int width, const QString& group, const QString& item) {
        g.setColumn(c, width, {group, item});
    };
    g.setColumn(0, 1000, {QStringLiteral(" 货品编码"), QStringLiteral(" 货品编码")}, true);
    g.setColumn(1, 1700, {QStringLiteral("     品名规格"), QStringLiteral("     品名规格")}, true);
    g.setColumn(2, 500, {QStringLiteral("单位"), QStringLiteral("单位")}, true);
    const QString groups[] = {QStringLiteral("   期初结存"), QStringLiteral("      本期收入"),
                              QStringLiteral("      本期发出"), QStringLiteral("期末结存")};
    for (int i = 0; i < 4; ++i) {
        pair(3 + 2 * i, report::GridColumn::DefaultWidth, groups[i], QStringLiteral("  数量"));
        pair(4 + 2 * i, 1200, groups[i], QStringLiteral("   金额"));
    }
    // The first three heads repeat their text on both rows, and each group name repeats over its
    // two columns; that is what the merge of row 0 has to work with.
    g.setMergeRow(0);
    return g;
}

StockReportResult fill(const StockReportRun& run, qint64& JLpos)
{
    Transaction t(Transaction::Begin::Deferred);
    // FillData advances a copy of the offset. JLpos changes only after the commit succeeds, so a
    // throw before then leaves it as it was.
    qint64 next = JLpos;
    FillData(run.from, run.to, run.warehouse, run.category, next);
    StockReportResult result { emptyGrid(), QString(), {} };
    report::appendQueryRows(result.grid, kWorkTable);
    t.commit();
    JLpos = next;
    return result;
}

report::Layout layout(const StockReportRun& run)
{
    report::Layout rp = RP库存汇总表();
    rp.control(QStringLiteral("Label1")).setCaption(Session::app().GSname);
    rp.control(QStringLiteral("Label21")).setCaption(run.warehouse + QStringLiteral("库存汇总表"));
    rp.control(QStringLiteral("Label2")).setCaption(run.from);
    rp.control(QStringLiteral("Label3")).setCaption(run.to);
    return rp;
}

BoundSelect workTableRows(const StockReportRun&)
{
    return {kWorkTable, {}};
}

} // namespace vrmx::stock::summary
