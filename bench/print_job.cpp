// From 打印 to the job in the print server's queue: a stock ledger of 608
// rows (14 pages) printed to a printer of the print server as the print
// dialog leaves the printer, timed until the server has the whole job. Run
// it against a print server of its own:
//     tests/cups/run-under-cups.sh build/bench/print_job
// It adds a queue whose printer is stopped, so that every job stays queued
// and the figure holds no printing. The first print of the program (fonts
// loaded, the print system's plug-in and maps made) and the median of the
// next ones are told apart.
#include "core/report/ReportSource.h"
#include "core/ui/report/ReportPrinter.h"
#include "support/BenchSupport.h"
#include "support/LedgerLayout.h"

#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::report;

namespace {

// 608 movements of 16 goods items.
std::shared_ptr<const ReportData> movements()
{
    Rowset rows;
    rows.columns = QStringList { QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("单位"),
        QStringLiteral("业务类型"), QStringLiteral("开单日期"), QStringLiteral("单号"), QStringLiteral("对方单位"),
        QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("金额") };
    for (int i = 0; i < 608; ++i) {
        const int g = i / 38;
        rows.rows.push_back({ QStringLiteral("G%1").arg(g, 5, 10, QChar(u'0')),
            QStringLiteral("货品%1 规格%2 金属件").arg(g).arg(g % 13), QStringLiteral("个"), QStringLiteral("采购收货"),
            QStringLiteral("2026-%1-%2").arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10, QChar(u'0')),
            QStringLiteral("CG-2026-01-01-%1").arg(i, 4, 10, QChar(u'0')),
            QStringLiteral("供应商%1 日用品").arg(i % 97), 1.25 + i % 50, double(i % 17 + 1),
            (1.25 + i % 50) * (i % 17 + 1) });
    }
    return makeData(QStringLiteral("库存明细表"), rows,
        { QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("单位") });
}

bool run(const QString& program, const QStringList& args)
{
    return QProcess::execute(program, args) == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("VRMX_CUPS_DIR")) {
        out << "run under tests/cups/run-under-cups.sh\n";
        return 2;
    }
    const QString queue = QStringLiteral("bench");
    if (!run(QStringLiteral("lpadmin"),
            { QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                QStringLiteral(VRMX_SOURCE_DIR "/tests/cups/pdf-file.ppd") })
        || !run(QStringLiteral("cupsdisable"), { queue }))
        return 1;
    const Layout rp = bench::stockLedgerLayout();
    const auto data = movements();
    int pages = 0;
    const auto print = [&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        setUpPrinter(printer, rp);
        pages = printReport(printer, rp, data).pages;
    };
    const double first = bench::msOf(print);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    const double median = bench::medianMs(runs, print);
    QProcess jobs;
    jobs.start(QStringLiteral("lpstat"), { QStringLiteral("-o"), queue });
    jobs.waitForFinished();
    const int queued = int(jobs.readAllStandardOutput().count('\n'));
    out << "print_job: rows=608 pages=" << pages << " jobs_queued=" << queued << "\n";
    out << "first_ms=" << QString::number(first, 'f', 0) << " median_ms=" << QString::number(median, 'f', 0) << "\n";
    return 0;
}
