// From 打印 to the job in the print server's queue: a stock ledger of 608
// rows (16 pages) printed to a printer of the print server as the print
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

#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::report;

namespace {

// The stock ledger's shape: title, goods line and column titles per group,
// one ruled row per movement, page numbers at the foot.
Layout ledger()
{
    Layout rp(QStringLiteral("RP库存明细表"), QStringLiteral("库存明细表"), true, 10772);
    rp.section(1).setHeight(750).label(0, 0, 10772, 350, QStringLiteral("库存明细表")).points(15).bold().underline();
    Section& head = rp.section(3).setHeight(600);
    head.label(0, 50, 1134, 200, QStringLiteral("货品编码："));
    head.field(1134, 50, 2835, 200, QStringLiteral("货品编码"));
    head.label(3969, 50, 1134, 200, QStringLiteral("品名规格："));
    head.field(5103, 50, 3402, 200, QStringLiteral("品名规格"));
    const int lefts[] = { 0, 1134, 2835, 5103, 7371, 8505, 9638 };
    const int widths[] = { 1134, 1701, 2268, 2268, 1134, 1134, 1134 };
    const char16_t* titles[] = { u"业务类型", u"日期", u"单号", u"对方单位", u"单价", u"数量", u"金额" };
    Section& detail = rp.section(4).setHeight(300);
    for (int i = 0; i < 7; ++i) {
        head.label(lefts[i], 350, widths[i], 200, QString::fromUtf16(titles[i]));
        Control& f = detail.field(lefts[i], 50, widths[i], 200, QString::fromUtf16(titles[i]));
        if (i >= 4)
            f.setFormat(QStringLiteral("#,##0.00"));
        detail.vline(lefts[i], 0, 300);
    }
    head.hline(0, 300, 10772);
    head.hline(0, 567, 10772);
    detail.vline(10772, 0, 300);
    detail.hline(0, 300, 10772);
    Section& pageFoot = rp.section(6).setHeight(255);
    const char16_t* numbers[] = { u"第", u"%p", u"页", u"共", u"%P", u"页" };
    for (int i = 0; i < 6; ++i)
        pageFoot.label(7370 + i * 567, 0, 567, 255, QString::fromUtf16(numbers[i]));
    return rp;
}

// 608 movements of 16 goods items.
std::shared_ptr<const ReportData> movements()
{
    Rowset rows;
    rows.columns = QStringList { QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("业务类型"),
        QStringLiteral("日期"), QStringLiteral("单号"), QStringLiteral("对方单位"), QStringLiteral("单价"),
        QStringLiteral("数量"), QStringLiteral("金额") };
    for (int i = 0; i < 608; ++i) {
        const int g = i / 38;
        rows.rows.push_back({ QStringLiteral("G%1").arg(g, 5, 10, QChar(u'0')),
            QStringLiteral("货品%1 规格%2 金属件").arg(g).arg(g % 13), QStringLiteral("采购收货"),
            QStringLiteral("2026-%1-%2").arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10, QChar(u'0')),
            QStringLiteral("CG-2026-01-01-%1").arg(i, 4, 10, QChar(u'0')),
            QStringLiteral("供应商%1 日用品").arg(i % 97), 1.25 + i % 50, double(i % 17 + 1),
            (1.25 + i % 50) * (i % 17 + 1) });
    }
    return makeData(QStringLiteral("库存明细表"), rows, { QStringLiteral("货品编码"), QStringLiteral("品名规格") });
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
    const Layout rp = ledger();
    const auto data = movements();
    const auto print = [&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        setUpPrinter(printer, rp);
        (void)printReport(printer, rp, data);
    };
    const double first = bench::msOf(print);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    const double median = bench::medianMs(runs, print);
    QProcess jobs;
    jobs.start(QStringLiteral("lpstat"), { QStringLiteral("-o"), queue });
    jobs.waitForFinished();
    const int queued = int(jobs.readAllStandardOutput().count('\n'));
    out << "print_job: rows=608 jobs_queued=" << queued << "\n";
    out << "first_ms=" << QString::number(first, 'f', 0) << " median_ms=" << QString::number(median, 'f', 0) << "\n";
    return 0;
}
