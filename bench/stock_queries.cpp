// The document search and the current-stock lists on a generated year of 2
// warehouses, 2 000 goods and 400 000 document lines (the number of lines can
// be given), each beside its floor: the bare SQL of its rows, in the same
// process on the same connection, alternating with the window's own fill
// (from the click to the filled grid). The search finds every sales delivery
// of the year and of one month; the lists are the goods locations, the stock
// alarms (limits on every goods item, half of them at one) and the stock per
// warehouse over all warehouses.
// Runs under Qt's offscreen platform. The last line:
//   worst_ratio_to_goal=R search_ms=… alarm_ms=…
//
//   stock_queries [lines] [rounds]
#include "core/Database.h"
#include "core/ui/report/ReportGridModel.h"
#include "stock/DocumentSearch.h"
#include "stock/StockLists.h"
#include "stock/StockReports.h"
#include "stock/ui/DocumentSearchWindow.h"
#include "stock/ui/StockListWindow.h"
#include "support/BenchSupport.h"
#include "support/FloorTiming.h"
#include "support/GeneratedYear.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTextStream>

using namespace vrmx;
using namespace vrmx::bench;

namespace {

Statement statementOf(const masterdata::ListQuery& q)
{
    return { q.fullSql(), q.params };
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    YearSpec spec;
    spec.lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400'000;
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;

    GeneratedYear year;
    const GoodsDatabase database(spec.goods, [&] {
        year = generateYear(spec);
        // Limits on every goods item, every other one at its upper limit:
        // the alarm list holds half the goods.
        db::exec(QStringLiteral("UPDATE 货品资料 SET 库存下限 = 100, 库存上限 = 总库存量 + rowid % 2 * 1000"));
    });
    const qint64 sales = db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务 WHERE 业务类型 = '销售出货'")).toLongLong();
    out << describeYear(year) << "; " << sales << " sales deliveries\n";

    double worst = 0;
    const auto note = [&](const QString& name, const Timing& t) {
        printTiming(out, name, t, 2.0);
        if (t.productMs >= 25)
            worst = std::max(worst, t.ratio() / 2.0);
        return t;
    };

    stock::ui::DocumentSearchWindow search;
    search.resize(1200, 800);
    search.show();
    auto* types = search.findChild<QComboBox*>(QStringLiteral("CMB业务类型"));
    types->setCurrentIndex(types->findText(QStringLiteral("销售出货")));
    auto* find = search.findChild<QPushButton*>(QStringLiteral("Command1"));
    Timing searchYear;
    for (const bool whole : { true, false }) {
        const QDate from = whole ? QDate(spec.year, 1, 1) : QDate(spec.year, 6, 1);
        const QDate to = whole ? QDate(spec.year, 12, 31) : QDate(spec.year, 6, 30);
        search.findChild<QDateEdit*>(QStringLiteral("DT(0)"))->setDate(from);
        search.findChild<QDateEdit*>(QStringLiteral("DT(1)"))->setDate(to);
        stock::SearchCriteria criteria;
        criteria.from = from;
        criteria.to = to;
        const stock::DocumentSearch bare { kinds::byType(QStringLiteral("销售出货")), criteria };
        const Timing t = note(QStringLiteral("document search, sales deliveries, %1")
                                  .arg(whole ? QStringLiteral("12 months") : QStringLiteral("1 month")),
            compareWithFloor(rounds,
                [&] {
                    find->click();
                    QCoreApplication::processEvents();
                    return qint64(search.model()->grid().dataRowCount());
                },
                { statementOf(stock::searchQuery(bare)) }));
        if (whole)
            searchYear = t;
    }

    Timing alarm;
    for (const stock::StockList& l : stock::stockLists()) {
        stock::ui::StockListWindow list(l);
        list.resize(1200, 800);
        list.show();
        QCoreApplication::processEvents();
        const Timing t = note(l.form(),
            compareWithFloor(rounds,
                [&] {
                    list.Fill表格();
                    QCoreApplication::processEvents();
                    return qint64(list.model()->grid().dataRowCount());
                },
                { statementOf(l.query(stock::allStockEntry())) }));
        if (l.form() == QStringLiteral("frm库存报警表"))
            alarm = t;
    }
    out << "worst_ratio_to_goal=" << QString::number(worst, 'f', 2) << " "
        << keyValues(QStringLiteral("search"), searchYear) << " " << keyValues(QStringLiteral("alarm"), alarm) << "\n";
    return 0;
}
