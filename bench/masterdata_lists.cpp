// The goods list on 50 000 goods in 50 categories: the time to open it with
// its first rows painted, to filter it by a category and to run a search
// (执行 in the search dialog), each from the click to the rows painted. Runs
// under Qt's offscreen platform; prints the median of several runs of each.
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/Modal.h"
#include "masterdata/ui/GoodsListWindow.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <cstdio>
#include <vector>

using namespace vrmx;
using bench::median;

namespace {

constexpr int kGoods = 50000;
constexpr int kCategories = 50;
constexpr int kRuns = 7;

void fillDatabase()
{
    db::exec(QStringLiteral("INSERT INTO 仓库资料 (仓库名称) VALUES ('总仓')"));
    for (int c = 0; c < kCategories; ++c)
        db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES (?)"), {QStringLiteral("类别%1").arg(c, 2, 10, QLatin1Char('0'))});
    for (int g = 0; g < kGoods; ++g)
        db::exec(QStringLiteral("INSERT INTO 货品资料 (货品编码, 品名规格, 货品类别, 计量单位, 库存均价, 总库存量, 默认仓库) "
                                "VALUES (?, ?, ?, '个', ?, ?, '总仓')"),
                 {QStringLiteral("G%1").arg((g * 7919) % kGoods, 6, 10, QLatin1Char('0')),
                  QStringLiteral("螺丝 M%1×%2").arg(g % 97).arg(g % 113),
                  QStringLiteral("类别%1").arg(g % kCategories, 2, 10, QLatin1Char('0')), 1.25 + g % 10, double(g % 40)});
}

// The grid painted: the rows it shows have been read.
void painted(masterdata::ui::GoodsListWindow& w)
{
    QTableView* grid = w.findChild<QTableView*>(QStringLiteral("MSF"));
    grid->viewport()->repaint();
    QCoreApplication::processEvents();
}

// Opens the goods list and returns the milliseconds until its first rows are painted.
double openList(masterdata::ui::GoodsListWindow& w)
{
    QElapsedTimer timer;
    timer.start();
    w.resize(1200, 800);
    w.show();
    painted(w);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::GoodsDatabase database(kGoods, fillDatabase);

    std::vector<double> open, filter, search;
    for (int run = 0; run < kRuns; ++run) {
        masterdata::ui::GoodsListWindow w;
        open.push_back(openList(w));
        if (w.model()->rowCount() != kGoods)
            qFatal("the list holds %d goods", w.model()->rowCount());

        auto* category = w.findChild<QComboBox*>(QStringLiteral("Cmb货品类别"));
        const int index = 1 + run % kCategories;
        QElapsedTimer timer;
        timer.start();
        category->setCurrentIndex(index);
        emit category->activated(index);
        painted(w);
        filter.push_back(timer.nsecsElapsed() / 1e6);
        if (w.model()->rowCount() != kGoods / kCategories)
            qFatal("the filter holds %d goods", w.model()->rowCount());

        category->setCurrentIndex(0);
        emit category->activated(0);
        vrmx::ui::ModalRecorder modals;
        modals.onModal = [&](QWidget* d) {
            d->findChild<QLineEdit*>(QStringLiteral("Text1_3"))->setText(QStringLiteral("M1×2"));
            timer.restart();
            d->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        };
        w.findChild<QToolButton*>(QStringLiteral("CMDquery"))->click();
        painted(w);
        search.push_back(timer.nsecsElapsed() / 1e6);
        if (w.model()->rowCount() == 0)
            qFatal("the search found nothing");
    }
    // The same list for a user who sees the goods of his warehouse (all of them here).
    db::exec(QStringLiteral("INSERT INTO 用户 (用户名) VALUES ('张三')"));
    db::exec(QStringLiteral("INSERT INTO 用户仓库 VALUES ('张三', '总仓')"));
    Session::app().YHname = QStringLiteral("张三");
    std::vector<double> userOpen;
    for (int run = 0; run < kRuns; ++run) {
        masterdata::ui::GoodsListWindow w;
        userOpen.push_back(openList(w));
    }
    std::printf("open (first rows painted): median %.1f ms over %d runs\n", median(open), kRuns);
    std::printf("open for a user of a warehouse: median %.1f ms\n", median(userOpen));
    std::printf("category filter:           median %.1f ms\n", median(filter));
    std::printf("search (执行):             median %.1f ms\n", median(search));
    std::printf("open_ms=%.1f filter_ms=%.1f search_ms=%.1f\n", median(open), median(filter), median(search));
    return 0;
}
