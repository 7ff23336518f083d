// The stock ledgers on the generated year of 2 warehouses, 2 000 goods in 10
// categories and 100 000 document lines: the ordinary ledger of the first
// warehouse and the busy category over the whole year (about half the lines)
// computed into its grid and copied into its work table, printed to PDF and
// exported; the goods ledger of the hot goods item over all warehouses; and
// the ledger of every goods item over all warehouses (the routine no window
// calls, some 100 000 rows) shown in the window's grid view.
// Prints the medians of the runs after a warm-up and, on its last line,
//   ledger_fill_ms=A ledger_pdf_s=B ledger_xlsx_s=C goods_ledger_ms=D
#include "core/Database.h"
#include "core/Session.h"
#include "core/report/Export.h"
#include "core/report/ReportSource.h"
#include "core/ui/report/ReportGridView.h"
#include "core/ui/report/ReportPrinter.h"
#include "stock/StockLedger.h"
#include "stock/StockReports.h"
#include "support/BenchSupport.h"
#include "support/GeneratedYear.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::bench;

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    YearSpec spec;
    GeneratedYear year;
    GoodsDatabase database(spec.goods, [&] { year = generateYear(spec); });
    const QDate from(spec.year, 1, 1);
    const QDate to(spec.year, 12, 31);
    out << describeYear(year) << "\n";

    // The ordinary ledger: the computation, the grid and the work table.
    const stock::StockReportForm& ledger = stock::stockReportForm(QStringLiteral("frm库存明细表"));
    const stock::StockReportRun run {year.warehouses.first(), year.busyCategory, from, to, QString()};
    int rows = 0;
    const double fillMs = medianMs(3, [&] {
        qint64 JLpos = 0;
        rows = ledger.fill(run, JLpos).grid.dataRowCount();
    });
    out << "ledger of " << run.warehouse << " x " << run.category << ": " << rows << " grid rows, "
        << db::scalar(QStringLiteral("SELECT count(*) FROM temp库存明细表")).toLongLong() << " work-table rows, fill "
        << fillMs << " ms\n";

    // Its printout, read from the work table, grouped, laid out and painted.
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    {
        const report::Layout rp = ledger.layout(run);
        const stock::BoundSelect select = ledger.printRows(run);
        report::Recordset rs = report::DE2().open(rp.command(), select.sql, select.params);
        pages = report::writePdf(rp, report::DE2().dataFor(rp.command()), dir.filePath(QStringLiteral("ledger.pdf")));
    }
    const double pdfSeconds = double(timer.nsecsElapsed()) / 1e9;
    out << "pdf: " << pages << " pages, " << QFileInfo(dir.filePath(QStringLiteral("ledger.pdf"))).size() << " bytes, "
        << pdfSeconds << " s\n";

    // Its export.
    timer.restart();
    const stock::BoundSelect exported = ledger.exportRows(run);
    const report::ExportResult x = report::writeWorkbook(dir.path(), exported.sql, exported.params, ledger.exportSheet);
    const double xlsxSeconds = double(timer.nsecsElapsed()) / 1e9;
    out << "xlsx: " << x.rows << " rows, " << QFileInfo(x.file).size() << " bytes, " << xlsxSeconds << " s\n";

    // The goods ledger of the hot goods item over all warehouses.
    const stock::StockReportForm& goods = stock::stockReportForm(QStringLiteral("frm货品库存明细表"));
    const stock::StockReportRun all {stock::allWarehousesEntry(), QString(), from, to, year.hotGoods};
    int goodsRows = 0;
    const double goodsMs = medianMs(5, [&] {
        qint64 JLpos = 0;
        goodsRows = goods.fill(all, JLpos).grid.dataRowCount();
    });
    out << "goods ledger of " << year.hotGoods << ", all warehouses: " << goodsRows << " grid rows, " << goodsMs
        << " ms\n";

    // Every goods item over all warehouses, shown: the grid handed to the
    // view, then its end scrolled into sight and painted.
    timer.restart();
    report::ReportGrid whole = stock::ledger::emptyGrid(stock::ledger::Form::Ordinary);
    {
        Transaction t(Transaction::Begin::Deferred);
        qint64 JLpos = 0;
        stock::ledger::FillDataAll(whole, stock::ledger::Form::Ordinary, from, to, JLpos);
        t.commit();
    }
    const double wholeFillMs = double(timer.nsecsElapsed()) / 1e6;
    const int wholeRows = whole.dataRowCount();
    ui::ReportGridView view;
    view.setModel(new ui::ReportGridModel(&view));
    view.resize(1200, 700);
    view.show();
    timer.restart();
    view.gridModel()->setGrid(std::move(whole));
    view.scrollToBottom();
    view.grab();
    const double shownMs = double(timer.nsecsElapsed()) / 1e6;
    out << "all goods, all warehouses: " << wholeRows << " grid rows, computed in " << wholeFillMs
        << " ms, shown and painted at the end in " << shownMs << " ms\n";

    out << "ledger_fill_ms=" << QString::number(fillMs, 'f', 0)
        << " ledger_pdf_s=" << QString::number(pdfSeconds, 'f', 2)
        << " ledger_xlsx_s=" << QString::number(xlsxSeconds, 'f', 2)
        << " goods_ledger_ms=" << QString::number(goodsMs, 'f', 0) << "\n";
    return 0;
}
