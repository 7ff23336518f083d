// Prints a grouped ledger of 2 000 goods items and 20 000 lines to PDF (read
// from the work table, grouped, laid out, painted), and exports 100 000 rows
// of 10 columns to an .xlsx workbook.
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/report/Export.h"
#include "core/report/ReportSource.h"
#include "core/ui/report/ReportPrinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::report;

namespace {

// The shape of the stock ledger printout: goods line and column titles per
// group, one ruled row per movement, page numbers in the page footer.
Layout ledger()
{
    Layout rp(QStringLiteral("RP库存明细表"), QStringLiteral("库存明细表"), Source::DE2, QStringLiteral("库存明细表_分组"),
              10772);
    rp.section(1).setHeight(750).label(0, 0, 10772, 350, QStringLiteral("库存明细表")).points(15).bold().underline();
    Section& page = rp.section(2).setHeight(255);
    page.label(0, 50, 1134, 200, QStringLiteral("起始日期"));
    page.label(1134, 50, 1701, 200, QStringLiteral("2024/1/1"));
    Section& head = rp.section(3).setHeight(600);
    head.label(0, 50, 1134, 200, QStringLiteral("货品编码："));
    head.field(1134, 50, 2835, 200, QStringLiteral("货品编码"));
    head.label(3969, 50, 1134, 200, QStringLiteral("品名规格："));
    head.field(5103, 50, 3402, 200, QStringLiteral("品名规格"));
    head.label(8505, 50, 1134, 200, QStringLiteral("计量单位："));
    head.field(9639, 50, 1134, 200, QStringLiteral("单位"));
    const int lefts[] = {0, 1134, 2835, 5103, 7371, 8505, 9638};
    const int widths[] = {1134, 1701, 2268, 2268, 1134, 1134, 1134};
    const char16_t* titles[] = {u"业务类型", u"开单日期", u"单号", u"对方单位", u"单价", u"数量", u"金额"};
    const char16_t* fields[] = {u"业务类型", u"开单日期", u"单号", u"对方单位", u"单价", u"数量", u"金额"};
    Section& detail = rp.section(4).setHeight(300);
    for (int i = 0; i < 7; ++i) {
        head.label(lefts[i], 350, widths[i], 200, QString::fromUtf16(titles[i]));
        Control& f = detail.field(lefts[i], 50, widths[i], 200, QString::fromUtf16(fields[i]));
        if (i >= 4)
            f.setFormat(QStringLiteral("#,##0.00"));
        detail.vline(lefts[i], 0, 300);
    }
    head.hline(0, 300, 10772);
    head.hline(0, 567, 10772);
    detail.vline(10772, 0, 300);
    detail.hline(0, 300, 10772);
    Section& foot = rp.section(5).setHeight(300);
    foot.label(5103, 50, 2268, 200, QStringLiteral("合计："));
    foot.sum(8505, 50, 1134, 200, QStringLiteral("数量")).setFormat(QStringLiteral("#,##0.00"));
    foot.sum(9638, 50, 1134, 200, QStringLiteral("金额")).setFormat(QStringLiteral("\"￥\"#,##0.00"));
    Section& pageFoot = rp.section(6).setHeight(255);
    const char16_t* numbers[] = {u"第", u"%p", u"页", u"共", u"%P", u"页"};
    for (int i = 0; i < 6; ++i)
        pageFoot.label(7370 + i * 567, 0, 567, 255, QString::fromUtf16(numbers[i]));
    return rp;
}

void fillLedger(int rows, int perGroup)
{
    Transaction t;
    db::exec(QStringLiteral("DELETE FROM temp库存明细表"));
    for (int i = 0; i < rows; ++i) {
        const int g = i / perGroup;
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    createDeliveredDatabase(dir.filePath(QStringLiteral("bench.mdb")), QStringLiteral("x"));
    QTextStream out(stdout);

    fillLedger(20000, 10);
    QElapsedTimer timer;
    timer.start();
    Recordset rs = DE2().open(QStringLiteral("库存明细表_分组"));
    const qint64 readMs = timer.elapsed();
    const QString pdf = dir.filePath(QStringLiteral("ledger.pdf"));
    const int pages = writePdf(ledger(), DE2().dataFor(QStringLiteral("库存明细表_分组")), pdf);
    const double pdfSeconds = timer.elapsed() / 1000.0;
    out << "pdf: groups=" << rs.data().groups.size() << " rows=" << rs.data().rows.rows.size() << " pages=" << pages
        << " read_ms=" << readMs << " bytes=" << QFileInfo(pdf).size() << "\n";
    rs.close();

    fillLedger(100000, 10);
    timer.restart();
    const ExportResult x = writeWorkbook(dir.path(), QStringLiteral("SELECT * FROM temp库存明细表"), {},
                                         QStringLiteral("库存明细表"));
    const double xlsxSeconds = timer.elapsed() / 1000.0;
    out << "xlsx: rows=" << x.rows << " columns=10 bytes=" << QFileInfo(x.file).size() << "\n";

    Database::instance().close();
    out << "pdf_s=" << QString::number(pdfSeconds, 'f', 2) << " xlsx_s=" << QString::number(xlsxSeconds, 'f', 2) << "\n";
    return 0;
}
