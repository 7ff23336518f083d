#include "reports/DetailEngine.h"

#include "core/Format.h"
#include "core/report/Busy.h"
#include "core/report/ReportFormat.h"
#include "reports/ReportCells.h"

namespace vrmx::reports {

namespace {

// The fields a detail reads, each once, with their place in the select.
class Fields {
public:
    int add(const QString& field)
    {
        if (field.isEmpty())
            return -1;
        const int i = int(m_names.indexOf(field));
        if (i >= 0)
            return i;
        m_names << field;
        return int(m_names.size()) - 1;
    }
    QString selectList() const
    {
        QStringList quoted;
        for (const QString& n : m_names)
            quoted << db::ident(n);
        return quoted.join(QStringLiteral(", "));
    }

private:
    QStringList m_names;
};

QString textOf(const Query& q, int field, CellFormat format, bool negate)
{
    if (q.isNull(field))
        return QString();
    switch (format) {
    case CellFormat::Text:
        return q.text(field);
    case CellFormat::Date: {
        const QDate d = fmt::parseIsoDate(q.text(field));
        return d.isValid() ? report::shortDate(d) : q.text(field);
    }
    case CellFormat::Fixed2:
    case CellFormat::Plain:
        break;
    }
    const double v = negate ? -q.real(field) : q.real(field);
    return cellText(Value::of(v), format);
}

} // namespace

QString detailWhere(const DetailSpec& spec, const ReportRun& run, const QStringList& types, report::Params* params)
{
    QString where = QStringLiteral("日期 BETWEEN ? AND ?");
    params->push_back(run.from);
    params->push_back(run.to);
    if (!types.isEmpty()) {
        QStringList marks;
        for (const QString& t : types) {
            marks << QStringLiteral("?");
            params->push_back(t);
        }
        where += QStringLiteral(" AND 业务类型 IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    if (!spec.partnerColumn.isEmpty()) {
        where += QStringLiteral(" AND %1 = ?").arg(db::ident(spec.partnerColumn));
        params->push_back(run.partner);
    }
    if (!spec.filterColumn.isEmpty() && !run.filter.isEmpty()) {
        where += QStringLiteral(" AND %1 = ?").arg(db::ident(spec.filterColumn));
        params->push_back(run.filter);
    }
    return where;
}

ReportResult computeDetail(const PeriodReportForm& form, const ReportRun& run)
{
    const DetailSpec& spec = *form.detail;
    ReportResult result = emptyResult(form, run);
    report::ReportGrid& grid = result.grid;

    Fields fields;
    const int columns = int(spec.columns.size());
    std::vector<int> field(static_cast<size_t>(columns)), switched(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        field[size_t(c)] = fields.add(spec.columns[size_t(c)].field);
        switched[size_t(c)] = fields.add(spec.columns[size_t(c)].switchedField);
    }
    const int typeField = fields.add(QStringLiteral("业务类型"));
    const int switchField = fields.add(spec.switchField);

    report::Params params;
    const QString where = detailWhere(spec, run, spec.types, &params);
    Query q(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                .arg(fields.selectList(), db::ident(spec.view), where, spec.order));
    bindValues(q, params);

    std::vector<Total> totals;
    for (const DetailColumn& col : spec.columns)
        totals.emplace_back(col.totalNumber);

    QStringList cells;
    while (q.next()) {
        busy::tick();
        const bool isReturn = spec.returnTypes.contains(q.text(typeField));
        // A line whose switch field is not 0 (a sale at a selling price)
        // shows the switched fields; a Null counts as 0.
        const bool useSwitched = switchField >= 0 && q.real(switchField) != 0;
        cells.clear();
        for (int c = 0; c < columns; ++c) {
            const DetailColumn& col = spec.columns[size_t(c)];
            const CellFormat format = form.grid[size_t(c)].format;
            if (col.field.isEmpty()) {
                // The difference of two shown values (an empty cell counts 0).
                const double d = shownDouble(cells.at(col.minuend)) - shownDouble(cells.at(col.subtrahend));
                cells << cellText(Value::of(d), format);
                continue;
            }
            const int f = useSwitched && switched[size_t(c)] >= 0 ? switched[size_t(c)] : field[size_t(c)];
            cells << textOf(q, f, format, isReturn && col.negateOnReturn);
        }
        const int r = grid.appendRow(cells);
        for (int c = 0; c < columns; ++c) {
            const DetailColumn& col = spec.columns[size_t(c)];
            if (isReturn && col.redOnReturn)
                grid.setRed(r, c);
            if (col.total == TotalOf::Shown)
                totals[size_t(c)].addShown(cells.at(c));
        }
    }

    std::vector<std::pair<int, QString>> totalCells;
    for (int c = 0; c < columns; ++c) {
        const DetailColumn& col = spec.columns[size_t(c)];
        if (col.total != TotalOf::None)
            totalCells.emplace_back(c, cellText(totals[size_t(c)].value(), col.totalFormat));
    }
    if (spec.quantityColumn >= 0)
        result.quantityTotal = totals[size_t(spec.quantityColumn)].value().toDouble();
    if (spec.amountColumn >= 0) {
        const Value& v = totals[size_t(spec.amountColumn)].value();
        result.amountTotal = v.number == Number::Money ? v.money : Money::fromDouble(v.real);
    }
    appendTotalRow(grid, spec.totalLabelColumn, spec.totalLabel, totalCells);
    return result;
}

} // namespace vrmx::reports
