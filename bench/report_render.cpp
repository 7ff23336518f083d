// Prints a grouped ledger of 2 000 goods items and 20 000 lines to PDF (read
// from the work table, grouped, laid out, painted), and exports 100 000 rows
// of 10 columns to an .xlsx workbook.
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/report/Export.h"
#include "core/report/ReportSource.h"
#include "core/ui/report/ReportPrinter.h"
#include "support/LedgerLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::report;

namespace {

// Replaces the work table's contents with `rows` generated lines in one transaction. Every
// `perGroup` consecutive lines share a goods code, so 20 000 rows at 10 per group give 2 000
// codes, G00000 to G01999.
void fillLedger(int rows, int perGroup)
{
    Transaction t;
    // Emptying the table first keeps the second fill of 100 000 rows from adding to the 20 000
    // left by the first.
    db::exec(QStringLiteral("DELETE FROM temp库存明细表"));
    for (int i = 0; i < rows; ++i) {
        const int g = i / perGroup;
        // Month i % 12 + 1 and day i % 28 + 1 always make a valid date. The last value is price
        // times quantity: for i = 3 it is (1.25 + 3) * 4 = 17.0.
        db::exec(QStringLiteral("INSERT INTO temp库存明细表 VALUES (?, ?, '个', '采购收货', ?, ?, ?, ?, ?, ?)"),
                 {QStringLiteral("G%1").arg(g, 5, 10, QChar(u'0')), QStringLiteral("货品%1 规格%2").arg(g).arg(g % 13),
                  QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10, QChar(u'0')),
                  QStringLiteral("CG-2024-01-01-%1").arg(i % 10000, 4, 10, QChar(u'0')),
                  QStringLiteral("供应商%1").arg(i % 97), 1.25 + i % 50, double(i % 17 + 1), (1.25 + i % 50) * (i % 17 + 1)});
    }
    t.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt's offscreen platform is used by default so the program runs without a display, but a
    // platform the caller has already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The database lives in the temporary folder, which is removed when `dir` is destroyed at the
    // end of main.
    createDeliveredDatabase(dir.filePath(QStringLiteral("bench.mdb")), QStringLiteral("x"));
    QTextStream out(stdout);

    fillLedger(20000, 10);
    QElapsedTimer timer;
    // The timer is not restarted after the read, so pdfSeconds covers opening the grouped
    // recordset as well as laying out and writing the PDF.
    timer.start();
    Recordset rs = DE2().open(QStringLiteral("库存明细表_分组"));
    const qint64 readMs = timer.elapsed();
    const QString pdf = dir.filePath(QStringLiteral("ledger.pdf"));
    const int pages = writePdf(bench::stockLedgerLayout(), DE2().dataFor(QStringLiteral("库存明细表_分组")), pdf);
    const double pdfSeconds = timer.elapsed() / 1000.0;
    out << "pdf: groups=" << rs.data().groups.size() << " rows=" << rs.data().rows.rows.size() << " pages=" << pages
        << " read_ms=" << readMs << " bytes=" << QFileInfo(pdf).size() << "\n";
    // The grouped recordset is closed before the work table is refilled for the export.
    rs.close();

    fillLedger(100000, 10);
    // The export time covers only writeWorkbook, not the 100 000-row fill before it.
    timer.restart();
    const ExportResult x = writeWorkbook(dir.path(), QStringLiteral("SELECT * FROM temp库存明细表"), {},
                                         QStringLiteral("库存明细表"));
    const double xlsxSeconds = timer.elapsed() / 1000.0;
    out << "xlsx: rows=" << x.rows << " columns=10 bytes=" << QFileInfo(x.file).size() << "\n";

    // The connection is closed here, while the temporary folder still exists.
    Database::instance().close();
    out << "pdf_s=" << QString::number(pdfSeconds, 'f', 2) << " xlsx_s=" << QString::number(xlsxSeconds, 'f', 2) << "\n";
    return 0;
}
