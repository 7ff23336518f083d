// The document search and the stock alarm list on the generated year of the
// stock benchmarks (2 warehouses, 2 000 goods, 100 000 document lines): 查找
// over the whole year on the sales deliveries, from the click to the filled
// grid, and the alarm list over the 2 000 goods (limits on each, half of them
// at a limit), from its fill to its grid.
// Runs under Qt's offscreen platform; prints the medians of five runs after
// a warm-up and, on its last line,
//   search_ms=A alarm_ms=B
#include "core/Database.h"
#include "core/ui/report/ReportGridModel.h"
#include "stock/StockLists.h"
#include "stock/ui/DocumentSearchWindow.h"
#include "stock/ui/StockListWindow.h"
#include "support/BenchSupport.h"
#include "support/GeneratedYear.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::bench;

constexpr int Runs = 5;

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    const YearSpec spec;
    GeneratedYear year;
    const GoodsDatabase database(spec.goods, [&] {
        year = generateYear(spec);
        // Limits on every goods item, every other one at its upper limit:
        // the alarm list holds half the goods.
        db::exec(QStringLiteral("UPDATE 货品资料 SET 库存下限 = 100, 库存上限 = 总库存量 + rowid % 2 * 1000"));
    });
    const qint64 sales = db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务 WHERE 业务类型 = '销售出货'")).toLongLong();
    out << describeYear(year) << "; " << sales << " sales deliveries\n";

    stock::ui::DocumentSearchWindow search;
    search.resize(1200, 800);
    search.show();
    auto* types = search.findChild<QComboBox*>(QStringLiteral("CMB业务类型"));
    types->setCurrentIndex(types->findText(QStringLiteral("销售出货")));
    search.findChild<QDateEdit*>(QStringLiteral("DT(0)"))->setDate(QDate(spec.year, 1, 1));
    search.findChild<QDateEdit*>(QStringLiteral("DT(1)"))->setDate(QDate(spec.year, 12, 31));
    auto* find = search.findChild<QPushButton*>(QStringLiteral("Command1"));
    const double searchMs = medianMs(Runs, [&] {
        find->click();
        QCoreApplication::processEvents();
        if (search.model()->grid().dataRowCount() != sales)
            qFatal("the search lists %d documents", search.model()->grid().dataRowCount());
    });

    const stock::StockList& alarms = stock::stockList(QStringLiteral("frm库存报警表"));
    stock::ui::StockListWindow list(alarms);
    list.resize(1200, 800);
    list.show();
    const double alarmMs = medianMs(Runs, [&] {
        list.Fill表格();
        QCoreApplication::processEvents();
    });
    out << "alarm list: " << list.model()->grid().dataRowCount() << " goods of " << spec.goods << "\n";

    out << "search, every sales delivery of the year: " << searchMs << " ms\n"
        << "alarm list: " << alarmMs << " ms\n";
    out << "search_ms=" << searchMs << " alarm_ms=" << alarmMs << "\n";
    return 0;
}
