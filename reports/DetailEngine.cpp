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

namespace {

// A number cell of a line as its line's difference and its totals take it.
// A "0.00" cell of an everyday value (10^-4 ≤ |value| < 10^15) is carried as
// the hundredths it shows, so that both add integers; any other as its value.
struct Figure {
    bool present = false; // an empty cell counts 0
    bool cents = false;
    std::int64_t units = 0; // signed hundredths
    int scale = 0; // the decimals the shown value carries (0 to 2)
    Value value;

    // The value the cell shows.
    Decimal shown(CellFormat format) const
    {
        if (!present)
            return Decimal();
        return cents ? Decimal::ofUnits(units / fmt::kPowersOfTen[2 - scale], scale)
                     : shownValue(value, format).toDecimal();
    }
};

// The decimals a shown hundredths figure carries: what is left of its
// value's own places after rounding to two (none rounded off: its trailing
// zeros tell).
int scaleOf(std::int64_t units, bool exact)
{
    if (!exact)
        return 2;
    return units % 100 == 0 ? 0 : (units % 10 == 0 ? 1 : 2);
}

// The most hundredths a difference shows by hand: its decimal is then
// written as Decimal::text2 writes it.
constexpr std::int64_t kHandWritten = 1'000'000'000'000'000;

} // namespace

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
    // that is totalled or subtracted keeps its figure, so totals and
    // differences add numbers, never texts.
    std::vector<report::TextCache> caches(static_cast<size_t>(columns));
    std::vector<Figure> figures(static_cast<size_t>(columns));
    std::vector<CellFormat> formats(static_cast<size_t>(columns));
    std::vector<char> kept(static_cast<size_t>(columns)), red(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const DetailColumn& col = spec.columns[size_t(c)];
        formats[size_t(c)] = form.grid[size_t(c)].format;
        kept[size_t(c)] = kept[size_t(c)] || col.total != TotalOf::None;
        red[size_t(c)] = col.redOnReturn;
        if (col.field.isEmpty())
            kept[size_t(col.minuend)] = kept[size_t(col.subtrahend)] = true;
    }
    while (q.next()) {
        busy::tick();
        // The business type is read once: it decides the line and is shown.
        const QByteArrayView type = q.utf8(typeField);
        const bool isReturn = !returnTypes.empty() && isOneOf(type, returnTypes);
        // A line whose switch field is not 0 (a sale at a selling price)
        // shows the switched fields; a Null counts as 0.
        const bool useSwitched = switchField >= 0 && q.real(switchField) != 0;
        QString* cells = grid.appendCells();
        for (int c = 0; c < columns; ++c) {
            const DetailColumn& col = spec.columns[size_t(c)];
            const CellFormat format = formats[size_t(c)];
            Figure& figure = figures[size_t(c)];
            figure.present = false;
            if (col.field.isEmpty()) {
                // The difference of two shown values.
                const Figure& a = figures[size_t(col.minuend)];
                const Figure& b = figures[size_t(col.subtrahend)];
                figure.present = true;
                if (format == CellFormat::Fixed2 && (!a.present || a.cents) && (!b.present || b.cents)) {
                    const std::int64_t d = (a.present ? a.units : 0) - (b.present ? b.units : 0);
                    if (d > -kHandWritten && d < kHandWritten) {
                        figure.cents = true;
                        figure.units = d;
                        figure.scale = std::max(a.present ? a.scale : 0, b.present ? b.scale : 0);
                        caches[size_t(c)].putHundredths(cells[c], d);
                        continue;
                    }
                }
                figure.cents = false;
                figure.value
                    = Value::of(a.shown(formats[size_t(col.minuend)]) - b.shown(formats[size_t(col.subtrahend)]));
                cells[c] = cellText(figure.value, format);
                continue;
            }
            const int f = useSwitched && switched[size_t(c)] >= 0 ? switched[size_t(c)] : field[size_t(c)];
            const int kind = q.columnType(f);
            if (kind == SQLITE_NULL)
                continue;
            if (format == CellFormat::Text) {
                if (kind == SQLITE_FLOAT)
                    cells[c] = fmt::plain(q.real(f));
                else
                    caches[size_t(c)].putText(cells[c], f == typeField ? type : q.utf8(f));
                continue;
            }
            if (format == CellFormat::Date) {
                caches[size_t(c)].putDate(cells[c], q.utf8(f));
                continue;
            }
            const double read = q.real(f);
            const double v = isReturn && col.negateOnReturn ? -read : read;
            if (!kept[size_t(c)]) {
                // The cell shows the double as fmt::f2 or fmt::plain does,
                // which is the text of the decimal it stands for.
                caches[size_t(c)].putNumber(cells[c], v, format == CellFormat::Fixed2 ? 2 : -1);
                continue;
            }
            figure.present = true;
            std::int64_t units = 0;
            bool negative = false;
            bool exact = false;
            if (format == CellFormat::Fixed2 && fmt::roundedUnits(v, 2, &units, &negative, &exact)) {
                // fmt::f2's own digits, taken before they become text.
                figure.cents = true;
                figure.units = negative ? -units : units;
                figure.scale = scaleOf(units, exact);
                caches[size_t(c)].putHundredths(cells[c], figure.units);
            } else {
                figure.cents = false;
                figure.value = Value::of(v);
                caches[size_t(c)].putNumber(cells[c], v, format == CellFormat::Fixed2 ? 2 : -1);
            }
        }
        const int r = grid.rowCount() - 1;
        for (int c = 0; c < columns; ++c) {
            if (isReturn && red[size_t(c)])
                grid.setRed(r, c);
            const Figure& figure = figures[size_t(c)];
            if (spec.columns[size_t(c)].total == TotalOf::Shown && figure.present) {
                if (figure.cents)
                    totals[size_t(c)].addCents(figure.units, figure.scale);
                else
                    totals[size_t(c)].addShown(figure.value, formats[size_t(c)]);
            }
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
        const Value v = totals[size_t(spec.amountColumn)].value();
        result.amountTotal = v.number == Number::Money ? v.money : v.decimal.toMoney();
    }
    appendTotalRow(grid, spec.totalLabelColumn, spec.totalLabel, totalCells);
    return result;
}

} // namespace vrmx::reports
