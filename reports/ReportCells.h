#pragma once

// How a period report's value is carried, shown and totalled, exact to the
// cent.

#include "core/Decimal.h"
#include "core/Money.h"
#include "core/report/ReportGrid.h"
#include "reports/PeriodReport.h"
#include "reports/PeriodReportForms.h"

#include <QString>

#include <vector>

namespace vrmx::reports {

// A number of a report row as it is carried: a currency value, or a double
// figure held as the exact decimal it stands for, so that sums and nets of
// such figures carry no binary residue.
struct Value {
    Number number = Number::Double;
    Money money;
    Decimal decimal;

    static Value of(Money m) { return Value { Number::Money, m, Decimal() }; }
    static Value of(const Decimal& d) { return Value { Number::Double, Money(), d }; }
    static Value of(double d) { return of(Decimal::of(d)); }
    double toDouble() const { return number == Number::Money ? money.toDouble() : decimal.toDouble(); }
    Decimal toDecimal() const { return number == Number::Money ? Decimal::of(money) : decimal; }
};

// The text of a value in a cell of the given format.
QString cellText(const Value& value, CellFormat format);
// The value a cell of the given format shows: a "0.00" cell rounds to cents.
Value shownValue(const Value& value, CellFormat format);

// A running total: of currency values (a double figure converted to a
// currency value with the sum, half to even at four decimals, as each step
// of a currency total is), or of exact decimals.
class Total {
public:
    explicit Total(Number number = Number::Money)
        : m_sum(number == Number::Money ? Value::of(Money()) : Value::of(Decimal()))
    {
    }
    void add(const Value& v);
    // Adds the value as its cell shows it (the sum of the rounded figures).
    void addShown(const Value& v, CellFormat format) { add(shownValue(v, format)); }
    // Adds a figure shown as "0.00" given as its signed count of hundredths,
    // `scale` the decimals its value carries (0 to 2: 2.5 carries 1): the
    // sum add() makes of it, in integers.
    void addCents(std::int64_t cents, int scale);
    Value value() const;

private:
    // The hundredths kept so far as the decimal they add up to.
    Decimal keptCents() const;

    Value m_sum;
    // A decimal total keeps the hundredths it is given in an integer until a
    // value of another kind arrives; from then on each is added in turn, so
    // the sum is always the one the figures make in their order, down to the
    // decimals it carries.
    std::int64_t m_cents = 0;
    int m_scale = 0; // the most decimals a kept figure carried
    bool m_mixed = false;
};

// A grid with the form's columns, their widths, merges and headers, the
// cells' text in blue.
report::ReportGrid emptyGrid(const PeriodReportForm& form);

// A result of a run before its rows: the form's empty grid.
ReportResult emptyResult(const PeriodReportForm& form, const ReportRun& run);

// The total row: its label bold and at the bottom right of its cell, the totals
// (column, text) and the other named columns bold.
void appendTotalRow(report::ReportGrid& grid, int labelColumn, const QString& label,
    const std::vector<std::pair<int, QString>>& totals, const std::vector<int>& boldColumns = {});

} // namespace vrmx::reports
