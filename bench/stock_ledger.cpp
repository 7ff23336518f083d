// The stock ledgers on a generated year of 2 warehouses, 2 000 goods in 10
// categories and 400 000 document lines (the number of lines can be given),
// each beside its floor: the bare SQL of its rows and figures (the grouped
// statement of the figures and the statement of the lines), in the same
// process on the same connection, alternating with the report:
//
//   the ordinary and the three-column ledger of the first warehouse and the
//   busy category (half the lines), for June and for the year, computed into
//   the grid and the work table as the windows do;
//   the goods ledger of the hot goods item (a twentieth of the lines) over
//   all warehouses and in the first one;
//   the all-warehouse routines of both forms over every goods item.
//
// Then the twelve-month ordinary ledger printed (every page of the preview
// laid out and painted, goal 3 s), written to a PDF file (what a printer is
// sent, goal 3 s) and exported (goal 1 s), each timed once, and every goods
// item over all warehouses shown in the window's grid view.
//
// The last line: worst_ratio_to_goal=R ledger_year_ms=… ledger_preview_s=A
// ledger_pdf_s=B ledger_xlsx_s=C
//
//   stock_ledger [lines] [rounds]
#include "core/Database.h"
#include "core/report/Export.h"
#include "core/report/ReportSource.h"
#include "core/ui/report/ReportGridView.h"
#include "core/ui/report/ReportPrinter.h"
#include "stock/StockLedger.h"
#include "stock/StockReports.h"
#include "support/BenchSupport.h"
#include "support/FloorTiming.h"
#include "support/GeneratedYear.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::bench;
using stock::ledger::Form;

namespace {

SqlValue orNull(const QString& s)
{
    return s.isNull() ? SqlValue() : SqlValue(s);
}

// The ledger's two statements with their values (figures: ?1 … ?6, lines: ?1 … ?5).
std::vector<Statement> floorOf(const stock::PeriodScope& scope)
{
    const QStringList sql = stock::ledger::ledgerStatements(scope);
    const report::Params values { scope.from, scope.to, orNull(scope.warehouse), orNull(scope.category),
        orNull(scope.goods) };
    report::Params figures = values;
    figures.push_back(qint64(0));
    return { { sql.at(0), figures }, { sql.at(1), values } };
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    YearSpec spec;
    spec.lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400'000;
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;

    GeneratedYear year;
    GoodsDatabase database(spec.goods, [&] { year = generateYear(spec); });
    const QDate from(spec.year, 1, 1);
    const QDate to(spec.year, 12, 31);
    const QDate june(spec.year, 6, 1);
    const QDate juneEnd(spec.year, 6, 30);
    out << describeYear(year) << "\n";
    const QString first = year.warehouses.first();

    double worst = 0;
    const auto note = [&](const QString& name, const Timing& t, double goal) {
        printTiming(out, name, t, goal);
        if (t.productMs >= 25)
            worst = std::max(worst, t.ratio() / goal);
        return t;
    };

    // The windows' fills: grid and work table.
    Timing ledgerYear;
    for (const Form form : { Form::Ordinary, Form::ThreeColumn }) {
        const stock::StockReportForm& window = stock::stockReportForm(
            form == Form::Ordinary ? QStringLiteral("frm库存明细表") : QStringLiteral("frm库存明细表三栏式"));
        for (const bool whole : { false, true }) {
            const stock::StockReportRun run { first, year.busyCategory, whole ? from : june, whole ? to : juneEnd,
                QString() };
            const Timing t = compareWithFloor(
                rounds,
                [&] {
                    qint64 JLpos = 0;
                    return qint64(window.fill(run, JLpos).grid.dataRowCount());
                },
                floorOf(stock::ledger::oneWarehouseScope(run.from, run.to, first, year.busyCategory)));
            note(QStringLiteral("%1, %2 x %3, %4")
                     .arg(form == Form::Ordinary ? QStringLiteral("ordinary ledger")
                                                 : QStringLiteral("three-column ledger"),
                         first, year.busyCategory, whole ? QStringLiteral("12 months") : QStringLiteral("1 month")),
                t, 1.5);
            if (form == Form::Ordinary && whole)
                ledgerYear = t;
        }
    }

    // The goods ledger of the hot item.
    const stock::StockReportForm& goodsWindow = stock::stockReportForm(QStringLiteral("frm货品库存明细表"));
    for (const bool all : { true, false }) {
        const stock::StockReportRun run { all ? stock::allWarehousesEntry() : first, QString(), from, to,
            year.hotGoods };
        const stock::PeriodScope scope = all
            ? stock::ledger::allWarehousesScope(from, to, year.hotGoods)
            : stock::ledger::oneWarehouseScope(from, to, first, QString(), year.hotGoods);
        note(QStringLiteral("goods ledger of %1, %2, 12 months").arg(year.hotGoods, run.warehouse),
            compareWithFloor(
                rounds,
                [&] {
                    qint64 JLpos = 0;
                    return qint64(goodsWindow.fill(run, JLpos).grid.dataRowCount());
                },
                floorOf(scope)),
            2.0);
    }

    // The all-warehouse routines over every goods item (no window calls them).
    for (const Form form : { Form::Ordinary, Form::ThreeColumn })
        for (const bool whole : { false, true }) {
            const QDate a = whole ? from : june;
            const QDate b = whole ? to : juneEnd;
            note(QStringLiteral("all-warehouse %1, every goods item, %2")
                     .arg(form == Form::Ordinary ? QStringLiteral("ledger") : QStringLiteral("three-column ledger"),
                         whole ? QStringLiteral("12 months") : QStringLiteral("1 month")),
                compareWithFloor(
                    rounds,
                    [&] {
                        report::ReportGrid grid = stock::ledger::emptyGrid(form);
                        Transaction t(Transaction::Begin::Deferred);
                        qint64 JLpos = 0;
                        stock::ledger::FillDataAll(grid, form, a, b, JLpos);
                        t.commit();
                        return qint64(grid.dataRowCount());
                    },
                    floorOf(stock::ledger::allWarehousesScope(a, b))),
                1.5);
        }

    // The twelve-month ordinary ledger printed and exported, as the window does.
    const stock::StockReportForm& ledger = stock::stockReportForm(QStringLiteral("frm库存明细表"));
    const stock::StockReportRun run { first, year.busyCategory, from, to, QString() };
    qint64 JLpos = 0;
    const stock::StockReportResult filled = ledger.fill(run, JLpos);
    QTemporaryDir dir;
    QElapsedTimer timer;
    // The print as the user meets it: every page laid out and painted for
    // the preview.
    timer.start();
    int previewPages = 0;
    {
        const report::Layout rp = ledger.layout(run);
        const stock::BoundSelect select = ledger.printRows(run);
        report::Recordset rs = report::DE2().open(rp.command(), select.sql, select.params);
        QPrinter printer(QPrinter::HighResolution);
        report::setUpPrinter(printer, rp);
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
            [&](QPrinter* target) { report::printReport(*target, rp, report::DE2().dataFor(rp.command())); });
        preview.updatePreview();
        previewPages = preview.pageCount();
    }
    const double previewSeconds = double(timer.nsecsElapsed()) / 1e9;
    out << "  print of the 12-month ledger (" << filled.grid.dataRowCount() << " rows), the preview: " << previewPages
        << " pages in " << previewSeconds << " s (goal 3 s: " << (previewSeconds <= 3 ? "ok" : "MISSED") << ")\n";
    timer.restart();
    int pages = 0;
    {
        const report::Layout rp = ledger.layout(run);
        const stock::BoundSelect select = ledger.printRows(run);
        report::Recordset rs = report::DE2().open(rp.command(), select.sql, select.params);
        pages = report::writePdf(rp, report::DE2().dataFor(rp.command()), dir.filePath(QStringLiteral("ledger.pdf")));
    }
    const double pdfSeconds = double(timer.nsecsElapsed()) / 1e9;
    out << "  the same written to a PDF file: " << pages << " pages, "
        << QFileInfo(dir.filePath(QStringLiteral("ledger.pdf"))).size() << " bytes, " << pdfSeconds
        << " s (goal 3 s, as a printer is sent the same: " << (pdfSeconds <= 3 ? "ok" : "MISSED") << ")\n";
    timer.restart();
    const stock::BoundSelect exported = ledger.exportRows(run);
    const report::ExportResult x = report::writeWorkbook(dir.path(), exported.sql, exported.params, ledger.exportSheet);
    const double xlsxSeconds = double(timer.nsecsElapsed()) / 1e9;
    out << "  export of the 12-month ledger: " << x.rows << " rows, " << QFileInfo(x.file).size() << " bytes, "
        << xlsxSeconds << " s (goal 1 s: " << (xlsxSeconds <= 1 ? "ok" : "MISSED") << ")\n";

    // Every goods item over all warehouses, shown: the grid handed to the
    // view, then its end scrolled into sight and painted.
    report::ReportGrid whole = stock::ledger::emptyGrid(Form::Ordinary);
    {
        Transaction t(Transaction::Begin::Deferred);
        qint64 pos = 0;
        stock::ledger::FillDataAll(whole, Form::Ordinary, from, to, pos);
        t.commit();
    }
    const int wholeRows = whole.dataRowCount();
    ui::ReportGridView view;
    view.setModel(new ui::ReportGridModel(&view));
    view.resize(1200, 700);
    view.show();
    timer.restart();
    view.gridModel()->setGrid(std::move(whole));
    view.scrollToBottom();
    view.grab();
    out << "  every goods item, all warehouses, " << wholeRows << " rows shown and painted at the end in "
        << double(timer.nsecsElapsed()) / 1e6 << " ms\n";

    out << "worst_ratio_to_goal=" << QString::number(worst, 'f', 2) << " "
        << keyValues(QStringLiteral("ledger_year"), ledgerYear)
        << " ledger_preview_s=" << QString::number(previewSeconds, 'f', 2)
        << " ledger_pdf_s=" << QString::number(pdfSeconds, 'f', 2)
        << " ledger_xlsx_s=" << QString::number(xlsxSeconds, 'f', 2) << "\n";
    return 0;
}
