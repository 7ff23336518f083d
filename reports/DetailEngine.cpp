#include "reports/DetailEngine.h"

#include "core/Format.h"
#include "core/report/Busy.h"
#include "core/report/CellText.h"
#include "reports/ReportCells.h"

#include <sqlite3.h>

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

// Business types as the statement hands them out, to tell a return line
// without decoding its type.
std::vector<QByteArray> utf8Of(const QStringList& texts)
{
    std::vector<QByteArray> out;
    for (const QString& t : texts)
        out.push_back(t.toUtf8());
    return out;
}

bool isOneOf(QByteArrayView text, const std::vector<QByteArray>& list)
{
    for (const QByteArray& t : list)
        if (text == t)
            return true;
    return false;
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

namespace {

// The fields a detail reads: its columns' fields and switched fields, the
// business type and the switch field, each once.
struct DetailFields {
    Fields fields;
    std::vector<int> field, switched;
    int typeField = -1;
    int switchField = -1;

    explicit DetailFields(const DetailSpec& spec)
    {
        for (const DetailColumn& col : spec.columns) {
            field.push_back(fields.add(col.field));
            switched.push_back(fields.add(col.switchedField));
        }
        typeField = fields.add(QStringLiteral("业务类型"));
        switchField = fields.add(spec.switchField);
    }
};

QString selectOf(const DetailSpec& spec, const DetailFields& f, const ReportRun& run, report::Params* params)
{
    const QString where = detailWhere(spec, run, spec.types, params);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
        .arg(f.fields.selectList(), db::ident(spec.view), where, spec.order);
}

} // namespace

QString detailSelect(const PeriodReportForm& form, const ReportRun& run, report::Params* params)
{
    return selectOf(*form.detail, DetailFields(*form.detail), run, params);
}

ReportResult computeDetail(const PeriodReportForm& form, const ReportRun& run)
{
    const DetailSpec& spec = *form.detail;
    ReportResult result = emptyResult(form, run);
    report::ReportGrid& grid = result.grid;

    const DetailFields read(spec);
    const int columns = int(spec.columns.size());
    const std::vector<int>& field = read.field;
    const std::vector<int>& switched = read.switched;
    const int typeField = read.typeField;
    const int switchField = read.switchField;

    report::Params params;
    Query q(selectOf(spec, read, run, &params));
    bindValues(q, params);

    std::vector<Total> totals;
    for (const DetailColumn& col : spec.columns)
        totals.emplace_back(col.totalNumber);
    const std::vector<QByteArray> returnTypes = utf8Of(spec.returnTypes);

    // Each cell's text is made once from the value read; a number column
    // that is totalled or subtracted keeps its value, so totals and
    // differences add numbers, never texts.
    std::vector<report::TextCache> caches(static_cast<size_t>(columns));
    std::vector<Value> values(static_cast<size_t>(columns));
    std::vector<bool> present(static_cast<size_t>(columns));
    std::vector<bool> kept(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const DetailColumn& col = spec.columns[size_t(c)];
        kept[size_t(c)] = kept[size_t(c)] || col.total != TotalOf::None;
        if (col.field.isEmpty())
            kept[size_t(col.minuend)] = kept[size_t(col.subtrahend)] = true;
    }
    // The value a number cell shows; an empty cell counts 0.
    const auto shown = [&](int c) {
        return present[size_t(c)] ? shownValue(values[size_t(c)], form.grid[size_t(c)].format).toDecimal() : Decimal();
    };
    while (q.next()) {
        busy::tick();
        const bool isReturn = !returnTypes.empty() && isOneOf(q.utf8(typeField), returnTypes);
        // A line whose switch field is not 0 (a sale at a selling price)
        // shows the switched fields; a Null counts as 0.
        const bool useSwitched = switchField >= 0 && q.real(switchField) != 0;
        QString* cells = grid.appendCells();
        const int r = grid.rowCount() - 1;
        for (int c = 0; c < columns; ++c) {
            const DetailColumn& col = spec.columns[size_t(c)];
            const CellFormat format = form.grid[size_t(c)].format;
            present[size_t(c)] = false;
            if (col.field.isEmpty()) {
                // The difference of two shown values.
                values[size_t(c)] = Value::of(shown(col.minuend) - shown(col.subtrahend));
                present[size_t(c)] = true;
                cells[c] = cellText(values[size_t(c)], format);
                continue;
            }
            const int f = useSwitched && switched[size_t(c)] >= 0 ? switched[size_t(c)] : field[size_t(c)];
            const int type = q.columnType(f);
            if (type == SQLITE_NULL)
                continue;
            if (format == CellFormat::Text) {
                if (type == SQLITE_FLOAT)
                    cells[c] = fmt::plain(q.real(f));
                else
                    cells[c] = caches[size_t(c)].text(q.utf8(f));
            } else if (format == CellFormat::Date) {
                cells[c] = caches[size_t(c)].date(q.utf8(f));
            } else {
                const double read = q.real(f);
                const double v = isReturn && col.negateOnReturn ? -read : read;
                // The cell shows the double as fmt::f2 or fmt::plain does,
                // which is the text of the decimal it stands for.
                cells[c] = caches[size_t(c)].number(v, format == CellFormat::Fixed2 ? 2 : -1);
                if (kept[size_t(c)]) {
                    values[size_t(c)] = Value::of(v);
                    present[size_t(c)] = true;
                }
            }
        }
        for (int c = 0; c < columns; ++c) {
            const DetailColumn& col = spec.columns[size_t(c)];
            if (isReturn && col.redOnReturn)
                grid.setRed(r, c);
            if (col.total == TotalOf::Shown && present[size_t(c)])
                totals[size_t(c)].addShown(values[size_t(c)], form.grid[size_t(c)].format);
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
        result.amountTotal = v.number == Number::Money ? v.money : v.decimal.toMoney();
    }
    appendTotalRow(grid, spec.totalLabelColumn, spec.totalLabel, totalCells);
    return result;
}

} // namespace vrmx::reports
