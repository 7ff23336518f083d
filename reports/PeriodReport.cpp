/*
 * Runs a period report form without widgets. compute chooses the summary or the detail engine by
 * whether the form has a summary spec, and then rewrites the form's TEMP work table with the
 * result's rows. printJob and exportJob build the select the report source or the export reads. A
 * detail reads its view again through detailWhere, and a summary reads its work table in insertion
 * order. printJob then sets the layout's bindings and captions from the result. Because summary
 * windows can share one work table, refillWorkTable has to run before a print or an export so they
 * read this window's rows.
 */
#include "reports/PeriodReport.h"

#include "core/report/Busy.h"
#include "reports/DetailEngine.h"
#include "reports/ReportCells.h"
#include "reports/SummaryEngine.h"

namespace vrmx::reports {

// Placeholders are numbered from 1, so values[0] binds to placeholder 1. An empty vector binds
// nothing.
void bindValues(Query& query, const std::vector<SqlValue>& values)
{
    for (int i = 0; i < int(values.size()); ++i)
        query.bind(i + 1, values[size_t(i)]);
}

ReportRun ReportRun::range(const QDate& from, const QDate& to, const QString& filter)
{
    ReportRun r;
    r.from = from;
    r.to = to;
    r.filter = filter;
    return r;
}

ReportRun ReportRun::ofYear(int year)
{
    ReportRun r;
    r.year = year;
    // Filling from and to with the year's first and last day lets an engine that reads the range
    // work the same for the year windows. The filter stays empty.
    r.from = QDate(year, 1, 1);
    r.to = QDate(year, 12, 31);
    return r;
}

namespace {

// The work table is a TEMP table of the connection: its refill reads and
// writes nothing of the file, so it never takes the file's write lock.
void writeWorkTable(const PeriodReportForm& form, const std::vector<std::vector<SqlValue>>& rows)
{
    // The DELETE and every INSERT sit in one transaction, so an error before commit leaves the
    // previous rows, as compute's contract states.
    Transaction t(Transaction::Begin::Deferred);
    db::exec(QStringLiteral("DELETE FROM %1").arg(db::ident(form.workTable)));
    QStringList marks;
    // There is one placeholder per work column, so two columns give "INSERT INTO t VALUES (?, ?)".
    // Each row must carry exactly that many values.
    for (int i = 0; i < int(form.workColumns.size()); ++i)
        marks << QStringLiteral("?");
    Query insert(
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::ident(form.workTable), marks.join(QStringLiteral(", "))));
    for (const std::vector<SqlValue>& row : rows) {
        busy::tick();
        bindValues(insert, row);
        insert.exec();
        // reset lets the one prepared statement run again with the next row's bindings.
        insert.reset();
    }
    t.commit();
}

// A work table read in the order its rows were written.
QString workTableSelect(const PeriodReportForm& form, const QString& columns)
{
    // The table is emptied and refilled on each write, so ordering by rowid returns the rows in
    // the engine's own row order.
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, db::ident(form.workTable));
}

QString captionText(const PrintCaption& c, const ReportResult& result, const QString& company)
{
    // StartDate and EndDate fall through to an empty string. printJob sets those two itself from
    // the run's dates and never comes here for them.
    switch (c.source) {
    case CaptionSource::Text:
        return c.text;
    case CaptionSource::CompanyAndText:
        return company + c.text;
    case CaptionSource::PartnerAndText:
        return result.run.partner + c.text;
    case CaptionSource::CompanyYearAndText:
        // The year's digits follow the company name directly, with no separator, and the text
        // follows them.
        return company + QString::number(result.run.year) + c.text;
    case CaptionSource::QuantityTotal:
        // Plain text gives 2.5 as "2.5" and 3 as "3", with no fixed decimals.
        return cellText(Value::of(result.quantityTotal), CellFormat::Plain);
    case CaptionSource::AmountTotal:
        return result.amountTotal.toString2();
    case CaptionSource::StartDate:
    case CaptionSource::EndDate:
        break;
    }
    return QString();
}

} // namespace

ReportResult compute(const PeriodReportForm& form, const ReportRun& run)
{
    ReportResult result = form.summary ? computeSummary(form, run) : computeDetail(form, run);
    // In the forms shown, only summaries name a work table, so a detail's computation writes
    // nothing.
    if (!form.workTable.isEmpty())
        writeWorkTable(form, result.workRows);
    return result;
}

QString computationSelect(const PeriodReportForm& form, const ReportRun& run, report::Params* params)
{
    // This makes the same summary-or-detail choice as compute, so the select matches the rows
    // compute reads.
    return form.summary ? summarySelect(*form.summary, run, params) : detailSelect(form, run, params);
}

void refillWorkTable(const PeriodReportForm& form, const ReportResult& result)
{
    if (!form.workTable.isEmpty())
        writeWorkTable(form, result.workRows);
}

PrintJob printJob(const PeriodReportForm& form, const ReportResult& result, const QString& company)
{
    // The form must have a print spec, because it is dereferenced here.
    const PrintSpec& spec = *form.print;
    PrintJob job {spec.source, spec.command, QString(), {}, spec.layout()};
    if (form.detail) {
        // The print uses the print spec's own types, not the detail's. partnerBusiness leaves them
        // empty, so its printout covers every business type while its grid shows four.
        const QString where = detailWhere(*form.detail, result.run, spec.types, &job.params);
        job.select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                         .arg(spec.select, db::ident(form.detail->view), where, form.detail->order);
    } else {
        // A summary print reads every work column, in insertion order.
        job.select = workTableSelect(form, QStringLiteral("*"));
    }
    // Bindings first: a caption never depends on them.
    for (const PrintBinding& b : spec.bindings)
        job.layout.section(b.section).control(b.control).setDataField(b.field);
    for (const PrintCaption& c : spec.captions) {
        report::Control& control = job.layout.section(c.section).control(c.control);
        if (c.source == CaptionSource::StartDate)
            control.setCaption(result.run.from);
        else if (c.source == CaptionSource::EndDate)
            control.setCaption(result.run.to);
        else
            control.setCaption(captionText(c, result, company));
    }
    return job;
}

ExportJob exportJob(const PeriodReportForm& form, const ReportResult& result)
{
    // The form must have an export spec, because it is dereferenced here.
    const ExportSpec& spec = *form.exporting;
    ExportJob job {QString(), {}, spec.sheet};
    if (form.detail) {
        // The export uses the detail's own types, so it lists the same lines as the grid.
        const QString where = detailWhere(*form.detail, result.run, form.detail->types, &job.params);
        job.select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                         .arg(spec.select, db::ident(form.detail->view), where, form.detail->order);
    } else {
        job.select = workTableSelect(form, spec.select);
    }
    return job;
}

} // namespace vrmx::reports
