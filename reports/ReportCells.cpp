/*
 * Turns a report value into its cell text and into the value its cell shows, keeps running totals,
 * and builds a period report's empty grid and its total row. Total holds its sum in a Value. A
 * decimal total first gathers the hundredths passed to addCents() in an integer, together with the
 * most decimals any of them carried. It folds them into the decimal sum when add() brings a whole
 * Value or when the integer would overflow; after add() has folded them, every figure goes
 * straight into the decimal. A currency total sends every figure directly into its Money sum.
 */
#include "reports/ReportCells.h"

#include "core/Format.h"

#include <limits>

namespace vrmx::reports {

QString cellText(const Value& value, CellFormat format)
{
    // Text and Date cells, and any format not listed here, reach the final return: the value's
    // plain text as a decimal, with a currency value converted first.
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
    // Only a "0.00" cell changes its figure; every other format shows the value unrounded.
    if (format != CellFormat::Fixed2)
        return value;
    return value.number == Number::Money ? Value::of(value.money.roundedTo2()) : Value::of(value.decimal.roundedTo(2));
}

// Worked case: 250 kept hundredths with m_scale 1 give 250 / 10 = 25 units at one decimal, that is
// 2.5; with m_scale 2 the divisor is 1 and 250 stays at two decimals.
Decimal Total::keptCents() const
{
    // Every figure kept carries at most m_scale decimals, so their sum does.
    return Decimal::ofUnits(m_cents / fmt::kPowersOfTen[2 - m_scale], m_scale);
}

void Total::add(const Value& v)
{
    if (m_sum.number == Number::Double) {
        // The first whole value ends integer keeping. The hundredths gathered so far are added
        // before it, so the sum keeps the order of the figures.
        if (!m_mixed) {
            m_sum.decimal += keptCents();
            m_cents = 0;
            m_mixed = true;
        }
        m_sum.decimal += v.toDecimal();
    } else if (v.number == Number::Money) {
        m_sum.money += v.money;
    } else {
        m_sum.money = (Decimal::of(m_sum.money) + v.decimal).toMoney();
    }
}

void Total::addCents(std::int64_t cents, int scale)
{
    // Hundredths become the currency type's units through the factor 100. The 128-bit sum cannot
    // overflow, and a result beyond the int64 range throws before the sum changes.
    if (m_sum.number == Number::Money) {
        // What toMoney() makes of the decimal sum, beyond the type's range
        // included.
        constexpr __int128 Largest = std::numeric_limits<std::int64_t>::max();
        const __int128 units = __int128(m_sum.money.units()) + __int128(cents) * 100;
        if (units > Largest || units < -Largest)
            throw Money::RangeError();
        m_sum.money = Money::fromUnits(std::int64_t(units));
        return;
    }
    // Once the total is mixed, each figure joins the decimal sum in its turn, at its own scale.
    if (m_mixed) {
        m_sum.decimal += Decimal::ofUnits(cents / fmt::kPowersOfTen[2 - scale], scale);
        return;
    }
    // The scale only grows, so the divisor in keptCents() always divides every kept figure
    // exactly.
    m_scale = std::max(m_scale, scale);
    std::int64_t sum = 0;
    // On overflow the kept hundredths move into the decimal sum, and the integer restarts from
    // this figure alone.
    if (__builtin_add_overflow(m_cents, cents, &sum)) {
        // Only hundredths so far: the decimal sum takes them exactly.
        m_sum.decimal += keptCents();
        sum = cents;
    }
    m_cents = sum;
}

Value Total::value() const
{
    // A currency or mixed total is complete in m_sum. Otherwise the hundredths still kept are
    // added when the total is read, without changing the Total.
    if (m_sum.number == Number::Money || m_mixed)
        return m_sum;
    return Value::of(m_sum.decimal + keptCents());
}

report::ReportGrid emptyGrid(const PeriodReportForm& form)
{
    report::ReportGrid grid(int(form.grid.size()), 1);
    grid.setTextColour(report::colour::Blue);
    // Each form column becomes the grid column of the same index, with its width, its header as
    // the only header line, and its merge setting.
    for (int c = 0; c < int(form.grid.size()); ++c) {
        const ReportColumn& col = form.grid[size_t(c)];
        grid.setColumn(c, col.width, { col.header }, col.merge);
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
    // The label is written before the totals, so a total given for the label's own column replaces
    // its text. boldColumns only makes cells bold, whether or not they hold text.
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
