#pragma once

// A period report's run without widgets: compute, then the print and export
// jobs built from that run.

#include "core/Database.h"
#include "core/Money.h"
#include "core/report/Layout.h"
#include "core/report/ReportGrid.h"
#include "core/report/ReportSource.h"
#include "reports/PeriodReportForms.h"

#include <QDate>
#include <QString>

#include <vector>

namespace vrmx::reports {

// Binds values to a statement's placeholders in order.
void bindValues(Query& query, const std::vector<SqlValue>& values);

// What one computation is asked for: the period, both days included, and the
// choices of the window.
struct ReportRun {
    QDate from;
    QDate to;
    int year = 0; // the year windows: the year computed (from and to are its first and last day)
    QString filter; // the department or category chosen; empty: every one
    QString partner; // the one-partner window: DFDW

    static ReportRun range(const QDate& from, const QDate& to, const QString& filter = QString());
    static ReportRun ofYear(int year);
};

// The result of one computation: the grid as the user sees it, the rows a
// summary writes into its work table, and the totals a detail's print shows.
struct ReportResult {
    ReportRun run;
    report::ReportGrid grid;
    std::vector<std::vector<SqlValue>> workRows;
    double quantityTotal = 0; // TotalSL
    Money amountTotal; // TotalJE
};

// Computes the report (reads only) and, for a summary, writes its rows into
// the work table in one transaction: on any error the work table stays as it
// was and the error (DbError) reaches the caller.
ReportResult compute(const PeriodReportForm& form, const ReportRun& run);

// The select a computation reads its rows from, with its values (for query
// plans and the benchmarks' floors).
QString computationSelect(const PeriodReportForm& form, const ReportRun& run, report::Params* params);

// Writes a result's rows into the form's work table again, so that a print or
// an export reads this window's own last computation and not what another
// window of the family left there. Does nothing for a form without one.
void refillWorkTable(const PeriodReportForm& form, const ReportResult& result);

// What a print opens and shows: the command of the report data source with
// its replacement select and values, and the layout with this print's
// captions and bindings set.
struct PrintJob {
    report::Source source;
    QString command;
    QString select;
    report::Params params;
    report::Layout layout;
};
PrintJob printJob(const PeriodReportForm& form, const ReportResult& result, const QString& company);

// What an export writes: a select with its values and the sheet's name.
struct ExportJob {
    QString select;
    report::Params params;
    QString sheet;
};
ExportJob exportJob(const PeriodReportForm& form, const ReportResult& result);

} // namespace vrmx::reports
