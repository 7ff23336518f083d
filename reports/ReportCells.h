#pragma once

#include "core/Money.h"
#include "core/report/ReportGrid.h"
#include "reports/PeriodReport.h"
#include "reports/PeriodReportForms.h"

#include <QString>

#include <vector>

namespace vrmx::reports {

// A number of a report row as it is carried: a currency value or a double.
struct Value {
    Number number = Number::Double;
    Money money;
    double real = 0;

    static Value of(Money m) { return Value {Number::Money, m, 0}; }
    static Value of(double d) { return Value {Number::Double, Money(), d}; }
    double toDouble() const { return number == Number::Money ? money.toDouble() : real; }
};

// The text of a value in a cell of the given format.
QString cellText(const Value& value, CellFormat format);
// A cell's text read back as a number: empty text and text that is no number count 0.
double shownDouble(const QString& text);
Money shownMoney(const QString& text);

// A running total: of currency values, each step a currency value, or of doubles.
class Total {
public:
    explicit Total(Number number = Number::Money)
        : m_sum(number == Number::Money ? Value::of(Money()) : Value::of(0.0))
    {
    }
    void add(const Value& v);
    void addShown(const QString& text);
    const Value& value() const { return m_sum; }

private:
    Value m_sum;
};

// A grid with the form's columns, their widths, merges and headers, the
// cells' text in blue.
report::ReportGrid emptyGrid(const PeriodReportForm& form);

// A result of a run before its rows: the form's empty grid.
ReportResult emptyResult(const PeriodReportForm& form, const ReportRun& run);

// The total row: its label bold and to the right in its column, the totals
// (column, text) and the other named columns bold.
void appendTotalRow(report::ReportGrid& grid, int labelColumn, const QString& label,
    const std::vector<std::pair<int, QString>>& totals, const std::vector<int>& boldColumns = {});

} // namespace vrmx::reports
