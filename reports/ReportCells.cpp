#include "reports/ReportCells.h"

#include "core/Format.h"

namespace vrmx::reports {

QString cellText(const Value& value, CellFormat format)
{
    switch (format) {
    case CellFormat::Fixed2:
        return value.number == Number::Money ? value.money.toString2() : fmt::f2(value.real);
    case CellFormat::Plain:
        return value.number == Number::Money ? value.money.toPlainString() : fmt::plain(value.real);
    case CellFormat::Text:
    case CellFormat::Date:
        break;
    }
    return fmt::plain(value.toDouble());
}

double shownDouble(const QString& text)
{
    double d = 0;
    return fmt::parseNumber(text, &d) ? d : 0;
}

Money shownMoney(const QString& text)
{
    Money m;
    return Money::parse(text, &m) ? m : Money();
}

void Total::add(const Value& v)
{
    if (m_sum.number == Number::Double)
        m_sum.real += v.toDouble();
    else if (v.number == Number::Money)
        m_sum.money += v.money;
    else
        m_sum.money = Money::fromDouble(m_sum.money.toDouble() + v.real);
}

void Total::addShown(const QString& text)
{
    if (m_sum.number == Number::Double)
        m_sum.real += shownDouble(text);
    else
        m_sum.money += shownMoney(text);
}

report::ReportGrid emptyGrid(const PeriodReportForm& form)
{
    report::ReportGrid grid(int(form.grid.size()), 1);
    grid.setTextColour(report::colour::Blue);
    for (int c = 0; c < int(form.grid.size()); ++c) {
        const ReportColumn& col = form.grid[size_t(c)];
        grid.setColumn(c, col.width, {col.header}, col.merge);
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
    grid.setAlign(r, labelColumn, report::CellAlign::Right);
    for (const auto& [c, text] : totals) {
        grid.setText(r, c, text);
        grid.setBold(r, c);
    }
    for (int c : boldColumns)
        grid.setBold(r, c);
}

} // namespace vrmx::reports
