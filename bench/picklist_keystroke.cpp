// The all-goods pick list (frm所有货品) on 50 000 goods: the time from a
// keystroke in a filter box to the re-queried list painted, for keystrokes
// in the code box and in the name box (each one re-runs the query). Runs
// under Qt's offscreen platform; prints the median and the slowest.
#include "core/Database.h"
#include "core/engine/LineRoutines.h"
#include "core/engine/MemoryDocumentWindow.h"
#include "core/ui/Modal.h"
#include "masterdata/ui/picklists/PickListWindow.h"
#include "masterdata/ui/picklists/PickListWindows.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vrmx;
using bench::median;

namespace {

constexpr int kGoods = 50000;
constexpr int kRuns = 3;

void fillDatabase()
{
    for (int g = 0; g < kGoods; ++g)
        db::exec(QStringLiteral("INSERT INTO 货品资料 (货品编码, 货品条码, 品名规格, 计量单位, 库存均价, 总库存量) "
                                "VALUES (?, ?, ?, '个', ?, ?)"),
            {QStringLiteral("G%1").arg((g * 7919) % kGoods, 6, 10, QLatin1Char('0')),
                QStringLiteral("69%1").arg(g, 8, 10, QLatin1Char('0')),
                QStringLiteral("Bolt M%1x%2").arg(g % 97).arg(g % 113), 1.25 + g % 10, double(g % 40)});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::GoodsDatabase database(kGoods, fillDatabase);

    engine::MemoryDocumentWindow document(QStringLiteral("采购收货单"));
    engine::Init表格(document);
    document.grid.addRow();
    document.grid.setCurrentRow(1);

    std::vector<double> times;
    double open = 0;
    QElapsedTimer timer;
    ui::ModalRecorder modals;
    modals.onModal = [&](QWidget* w) {
        auto* list = static_cast<masterdata::ui::PickListWindow*>(w);
        w->show();
        list->list()->viewport()->repaint();
        open = timer.nsecsElapsed() / 1e6;
        // Each keystroke: the text changes, the list is re-queried and its first rows painted.
        const std::pair<const char*, const char*> typing[]
            = {{"Text1", "G01"}, {"Text3", "Bolt M1x2"}, {"Text2", "6900001"}, {"Text1", "G0499"}};
        for (int run = 0; run < kRuns; ++run)
            for (const auto& [box, text] : typing) {
                auto* edit = w->findChild<QLineEdit*>(QString::fromUtf8(box));
                edit->clear();
                for (const char c : QByteArray(text)) {
                    timer.restart();
                    edit->insert(QString(QLatin1Char(c))); // what a keystroke does to the box
                    list->list()->viewport()->repaint();
                    QCoreApplication::processEvents();
                    times.push_back(timer.nsecsElapsed() / 1e6);
                }
            }
        if (list->model()->rowCount() == 0)
            qFatal("the filter found nothing");
    };
    timer.start();
    masterdata::ui::show所有货品(document);

    std::printf("open (first rows painted): %.1f ms\n", open);
    std::printf("keystroke re-query and paint: median %.1f ms, slowest %.1f ms over %zu keystrokes\n", median(times),
        *std::max_element(times.begin(), times.end()), times.size());
    std::printf("keystroke_ms=%.1f slowest_ms=%.1f open_ms=%.1f\n", median(times),
        *std::max_element(times.begin(), times.end()), open);
    return 0;
}
