#include "reports/ReportCells.h"

#include "core/Format.h"

namespace vrmx::reports {

QString cellText(const Value& value, CellFormat format)
{
    switch (format) {
    case CellFormat::Fixed2:
        return value.number == Number::Money ? value.money.toString2() : value.decimal.text2();
    case CellFormat::Plain:
        return value.number == Number::Money ? value.money.toPlainString() : value.decimal.plainText();
    case CellFormat::Text:
    case CellFormat::Date:
        break;
    }
    return value.toDecimal().plainText();
}

Value shownValue(const Value& value, CellFormat format)
{
    if (format != CellFormat::Fixed2)
        return value;
    return value.number == Number::Money ? Value::of(value.money.roundedTo2()) : Value::of(value.decimal.roundedTo(2));
}

void Total::add(const Value& v)
{
    if (m_sum.number == Number::Double)
        m_sum.decimal += v.toDecimal();
    else if (v.number == Number::Money)
        m_sum.money += v.money;
    else
        m_sum.money = (Decimal::of(m_sum.money) + v.decimal).toMoney();
}

report::ReportGrid emptyGrid(const PeriodReportForm& form)
{
    report::ReportGrid grid(int(form.grid.size()), 1);
    grid.setTextColour(report::colour::Blue);
    for (int c = 0; c < int(form.grid.size()); ++c) {
        const ReportColumn& col = form.grid[size_t(c)];
        grid.setColumn(c, col.width, {col.header}, col.merge);
        // A date or a document number that shows cut reads as another one.
        grid.column(c).fit = col.fit || col.format == CellFormat::Date;
    }
    return grid;
}

ReportResult emptyResult(const PeriodReportForm& form, const ReportRun& run)
{
    ReportResult result;
    result.run = run;
    result.grid = emptyGrid(form);
    return result;
}

void appendTotalRow(report::ReportGrid& grid, int labelColumn, const QString& label,
    const std::vector<std::pair<int, QString>>& totals, const std::vector<int>& boldColumns)
{
    const int r = grid.appendRow();
    grid.setText(r, labelColumn, label);
    grid.setBold(r, labelColumn);
    grid.setAlign(r, labelColumn, report::CellAlign::BottomRight);
    for (const auto& [c, text] : totals) {
        grid.setText(r, c, text);
        grid.setBold(r, c);
    }
    for (int c : boldColumns)
        grid.setBold(r, c);
}

} // namespace vrmx::reports
