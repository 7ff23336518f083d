/*
 * Builds one SQL statement per summary and turns its rows into grid rows, work-table rows and a
 * closing total row. summarySelect() writes a forward CTE f and, when the spec names a return
 * source, a CTE r. Each one groups its view's lines within the run's dates by the key, with one
 * exact-decimal sum per summed value; for a year summary, a list of months drives the join.
 * Parameters are pushed in the order their placeholders appear in the text, f's before r's, so
 * they bind in that order. computeSummary() nets each row's forward and return sums per value,
 * formats and totals them, and ends with the total row.
 */
#include "reports/SummaryEngine.h"

#include "core/report/Busy.h"
#include "reports/ReportCells.h"

namespace vrmx::reports {

namespace {

// The months are the key of the year summary: the month of the stored
// 'YYYY-MM-DD' date, as a number.
const QString kMonthOfDate = QStringLiteral("CAST(substr(日期, 6, 2) AS INTEGER)");

// Counts the values that have a summed column, which is also the number of s-columns each side
// selects; computed values are left out.
int sumCount(const SummarySpec& spec)
{
    int n = 0;
    for (const SummaryValue& v : spec.values)
        n += v.sum.isEmpty() ? 0 : 1;
    return n;
}

// One side's grouped select: the key and a sum per summed column.
QString side(
    const SummarySpec& spec, const LineSource& source, bool forward, const ReportRun& run, report::Params* params)
{
    // The CTE's outputs are named k, s0, s1, … and numbered over summed values only, so the
    // forward and return sides have columns that match.
    QStringList columns {QStringLiteral("k")};
    QStringList sums;
    for (const SummaryValue& v : spec.values) {
        if (v.sum.isEmpty())
            continue;
        columns << QStringLiteral("s%1").arg(sums.size());
        // The exact decimal sum: a side's figures add up to the decimal they show.
        sums << QStringLiteral("vrmx_dsum(%1)").arg(db::ident(v.sum));
    }
    // The key is either the month taken from the date or the spec's key column. BETWEEN makes the
    // date range inclusive at both ends.
    QString sql = QStringLiteral("(%1) AS (SELECT %2, %3 FROM %4 WHERE 日期 BETWEEN ? AND ?")
                      .arg(columns.join(QStringLiteral(", ")), spec.months ? kMonthOfDate : db::ident(spec.key),
                          sums.join(QStringLiteral(", ")), db::ident(source.view));
    // Each value is pushed right after its placeholder is written, which keeps the parameter order
    // equal to the text order.
    params->push_back(run.from);
    params->push_back(run.to);
    if (!source.type.isEmpty()) {
        sql += QStringLiteral(" AND 业务类型 = ?");
        params->push_back(source.type);
    }
    // The filter restricts the forward side; a return is netted against
    // its key whatever the filter, as the key fixes it.
    if (forward && !spec.filterColumn.isEmpty() && !run.filter.isEmpty()) {
        sql += QStringLiteral(" AND %1 = ?").arg(db::ident(spec.filterColumn));
        params->push_back(run.filter);
    }
    // GROUP BY 1 groups by the first select item, the key expression, so the month expression is
    // not written twice.
    return sql + QStringLiteral(" GROUP BY 1)");
}

} // namespace

QString summarySelect(const SummarySpec& spec, const ReportRun& run, report::Params* params)
{
    const int n = sumCount(spec);
    QStringList ctes;
    // A year summary puts all twelve months on the left side of the join, so a month without lines
    // still gets a row, with Null sums.
    if (spec.months)
        ctes << QStringLiteral("m(k) AS (VALUES (1), (2), (3), (4), (5), (6), (7), (8), (9), (10), (11), (12))");
    ctes << QStringLiteral("f") + side(spec, spec.forward, true, run, params);
    if (spec.back)
        ctes << QStringLiteral("r") + side(spec, *spec.back, false, run, params);

    // For n sums the result holds the key in column 0, the forward sums in columns 1 to n, the
    // return sums or Null in columns n+1 to 2n, and then the name and unit. With n = 2 the goods
    // columns are 5 and 6.
    QStringList columns {spec.months ? QStringLiteral("m.k AS k") : QStringLiteral("f.k AS k")};
    for (int i = 0; i < n; ++i)
        columns << QStringLiteral("f.s%1").arg(i);
    for (int i = 0; i < n; ++i)
        columns << (spec.back ? QStringLiteral("r.s%1").arg(i) : QStringLiteral("NULL"));
    if (spec.goodsNames)
        columns << QStringLiteral("g.品名规格") << QStringLiteral("g.计量单位");

    // Without months the forward side leads the join, so a key that appears only in the returns
    // gives no row. IS also pairs a Null key on both sides, which = would not do.
    QString from = spec.months ? QStringLiteral("m LEFT JOIN f ON f.k = m.k") : QStringLiteral("f");
    if (spec.back)
        from
            += spec.months ? QStringLiteral(" LEFT JOIN r ON r.k = m.k") : QStringLiteral(" LEFT JOIN r ON r.k IS f.k");
    if (spec.goodsNames)
        from += QStringLiteral(" LEFT JOIN 货品资料 AS g ON g.货品编码 = f.k");
    // spec.order goes into the text as written, as the ORDER BY clause.
    return QStringLiteral("WITH %1 SELECT %2 FROM %3 ORDER BY %4")
        .arg(ctes.join(QStringLiteral(", ")), columns.join(QStringLiteral(", ")), from, spec.order);
}

ReportResult computeSummary(const PeriodReportForm& form, const ReportRun& run)
{
    const SummarySpec& spec = *form.summary;
    ReportResult result = emptyResult(form, run);
    report::ReportGrid& grid = result.grid;

    report::Params params;
    // The parameters are filled while the text is built, so the select has to exist before
    // binding.
    Query q(summarySelect(spec, run, &params));
    bindValues(q, params);

    const int n = sumCount(spec);
    // Each row starts with the key, plus the name and unit for goods, so value i sits in grid
    // column keyColumns + i.
    const int keyColumns = spec.goodsNames ? 3 : 1;
    std::vector<Total> totals;
    for (const SummaryValue& v : spec.values)
        totals.emplace_back(v.totalNumber);

    while (q.next()) {
        busy::tick();
        QStringList cells;
        cells.reserve(keyColumns + int(spec.values.size()));
        // A summary's keys are each met once: read as they are.
        cells << (spec.months ? QStringLiteral("%1月份").arg(q.integer(0)) : q.text(0));
        if (spec.goodsNames)
            cells << q.text(1 + 2 * n) << q.text(2 + 2 * n);

        std::vector<SqlValue> stored;
        stored.reserve(cells.size() + spec.values.size());
        // The key texts come first in the work row, followed by one number per value.
        for (const QString& k : cells)
            stored.emplace_back(k);
        std::vector<Value> values;
        // s counts summed values only, so summed value s reads its forward sum from column 1 + s
        // and its return sum from column 1 + n + s.
        int s = 0;
        for (size_t i = 0; i < spec.values.size(); ++i) {
            const SummaryValue& v = spec.values[i];
            // A value without a sum reads values 0 and 1, so at least two values must come before
            // it; otherwise at() throws.
            Value value;
            if (v.sum.isEmpty()) {
                // The gross profit: the first value less the second, as a currency value.
                value = Value::of((values.at(0).toDecimal() - values.at(1).toDecimal()).toMoney());
            } else {
                // A side without lines, or whose sum is Null, counts 0.
                const double forward = q.real(1 + s);
                const double back = q.real(1 + n + s);
                ++s;
                // For a currency value each side is converted to currency before the subtraction;
                // for a double value each side is turned into its decimal.
                value = v.number == Number::Money ? Value::of(Money::fromDouble(forward) - Money::fromDouble(back))
                                                  : Value::of(Decimal::of(forward) - Decimal::of(back));
            }
            values.push_back(value);
            const CellFormat format = form.grid[size_t(keyColumns) + i].format;
            cells << cellText(value, format);
            // Values adds the figure as computed, and Shown adds it as its cell rounds it. With
            // any other setting this value's Total is never used.
            if (v.total == TotalOf::Values)
                totals[i].add(value);
            else if (v.total == TotalOf::Shown)
                totals[i].addShown(value, format);
            // Depending on the spec, the work row stores as a double either the computed value or
            // the value its cell shows.
            stored.emplace_back(
                spec.stored == Stored::Values ? value.toDouble() : shownValue(value, format).toDouble());
        }
        grid.appendRow(std::move(cells));
        result.workRows.push_back(std::move(stored));
    }

    // Only totalled values get a total cell. It goes in the value's grid column and uses the
    // value's total format, which can differ from its cell format.
    std::vector<std::pair<int, QString>> totalCells;
    for (size_t i = 0; i < spec.values.size(); ++i)
        if (spec.values[i].total != TotalOf::None)
            totalCells.emplace_back(keyColumns + int(i), cellText(totals[i].value(), spec.values[i].totalFormat));
    appendTotalRow(grid, spec.totalLabelColumn, spec.totalLabel, totalCells, spec.boldTotalColumns);
    return result;
}

} // namespace vrmx::reports
