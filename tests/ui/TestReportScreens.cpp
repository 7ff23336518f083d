// Every report window as a user reads it on a small and on a large screen,
// over a history of long values (document numbers with two-digit months and
// days, partners and goods with long names, a customer of 38 characters, a
// cost price of fifteen digits, amounts in the millions): the document
// numbers, dates and business types show whole, and no other text or figure
// is clipped to its tail — one that does not fit shows its start and "…" and
// is whole in its tooltip. On the large screen the figures of the ledgers
// stay in sight however long the 摘要. With VRMX_SCREENSHOT_DIR set, every
// window is grabbed at both sizes.
#include "core/BusinessKind.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/report/ReportGridView.h"
#include "masterdata/ui/ChildWindows.h"
#include "reports/PeriodReportForms.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace vrmx;
using vrmx::ui::ReportGridView;

namespace {

const QString Store = QStringLiteral("总仓");
const QString Supplier = QStringLiteral("某某很长很长的机电设备供应商有限公司");
const QString Customer = QStringLiteral("上海市浦东新区张江高科技园区某某五金交电化工机电设备有限责任公司第十一分公司");
const QString Workshop = QStringLiteral("某某很长的第一生产车间");
const QString CostPrice = QStringLiteral("3.03333333333333");

void fixture(test::TestDb& t)
{
    t.warehouse(Store);
    db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES ('五金')"));
    t.goods(QStringLiteral("G1"), QStringLiteral("不锈钢内六角圆柱头螺钉 M6×20"), QStringLiteral("个"), 2.5, 4,
        QStringLiteral("五金"));
    t.goods(QStringLiteral("G2"), QStringLiteral("三相异步电动机 Y2-132S-4"), QStringLiteral("台"), 300, 450,
        QStringLiteral("五金"));
    db::exec(QStringLiteral("UPDATE 货品资料 SET 库存下限 = 100000, 总库存量 = 296"));
    t.stock(Store, QStringLiteral("G1"), 100, 2.5, 96);
    t.stock(Store, QStringLiteral("G2"), 200, 9.1 / 3, 200);
    t.partner(Supplier, QStringLiteral("供应商"));
    t.partner(Customer, QStringLiteral("客户"));
    db::exec(QStringLiteral("INSERT INTO 部门资料 (部门名称) VALUES (?)"), { Workshop });

    using Line = test::TestDb::Line;
    const auto doc = [&](int day, const char16_t* type, const QString& partner, const std::vector<Line>& lines) {
        const BusinessKind* kind = kinds::byType(QString::fromUtf16(type));
        const QDate date(2024, 12, day);
        const QString number = QStringLiteral("%1-%2-0001").arg(kind->prefix(), date.toString(Qt::ISODate));
        t.document(number, date, Store, kind->type(), kind->directionText(), partner, lines);
        return number;
    };
    doc(3, u"采购收货", Supplier,
        { { QStringLiteral("G1"), 2.5, 40, 100 }, { QStringLiteral("G2"), 9.1 / 3, 3, 9.1 } });
    doc(10, u"采购退货", Supplier, { { QStringLiteral("G1"), 2.5, 4, 10 } });
    doc(27, u"采购收货", Supplier, { { QStringLiteral("G1"), 2.5, 8, 20 } });
    const QString assembly = doc(15, u"货品组装", Workshop, { { QStringLiteral("G1"), 2.5, 4, 10 } });
    t.productRow(assembly, QStringLiteral("G2"), 10, 1, 10, QStringLiteral("入库"));
    doc(28, u"销售出货", Customer,
        { { QStringLiteral("G2"), 9.1 / 3, 3, 9.1, 12345678.9, 37037036.7 },
            { QStringLiteral("G1"), 2.5, 2, 5, 4, 8 } });
    doc(29, u"销售退货", Customer, { { QStringLiteral("G1"), 2.5, 1, 2.5, 4, 4 } });
    doc(30, u"领用出库", Workshop, { { QStringLiteral("G1"), 2.5, 30, 75 } });
    doc(30, u"领用退回", Workshop, { { QStringLiteral("G1"), 2.5, 3, 7.5 } });
    doc(31, u"产品入库", Workshop, { { QStringLiteral("G2"), 280, 3, 840 } });
}

// Opens a report window as its opener does and lets it compute.
QWidget* openReport(ui::MainWindow* main, const QString& window)
{
    if (window == QStringLiteral("frm货品库存明细表"))
        return masterdata::ui::openChildWindow(window, "QHP", QStringLiteral("G2"), QStringLiteral("库存明细"));
    if (window == QStringLiteral("frm单位业务明细查询"))
        return masterdata::ui::openChildWindow(window, "DFDW", Supplier);
    QWidget* w = main->showWindow(window, commands::Show::Child);
    // The period stock windows compute on 显示.
    if (auto* show = w->findChild<QAbstractButton*>(QStringLiteral("Command4")))
        show->click();
    return w;
}

} // namespace

class TestReportScreens : public QObject, private test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startUpMainWindows();
        Clock::setToday(QDate(2024, 12, 31));
    }

    void init()
    {
        openDatabase(QStringLiteral("tester"));
        fixture(*m_db);
        Session::app().GSname = QStringLiteral("星河贸易");
        Session::app().YHname = Session::adminName();
    }

    void cleanup() { closeMainWindow(); }

    void nothingReadIsClipped_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("screen");
        QStringList windows { QStringLiteral("frm库存汇总表"), QStringLiteral("frm库存明细表"),
            QStringLiteral("frm库存明细表三栏式"), QStringLiteral("frm货品库存明细表"), QStringLiteral("frm商品货位表"),
            QStringLiteral("frm库存报警表"), QStringLiteral("frm分仓库存表"), QStringLiteral("frm查找单据") };
        for (const reports::PeriodReportForm& f : reports::periodReportForms())
            windows << f.window;
        for (const QString& w : windows)
            for (const QSize screen : { QSize(1280, 1024), QSize(1024, 768) })
                QTest::newRow(QStringLiteral("%1 %2x%3").arg(w).arg(screen.width()).arg(screen.height()).toUtf8())
                    << w << screen;
    }
    void nothingReadIsClipped()
    {
        QFETCH(QString, window);
        QFETCH(QSize, screen);
        openMainWindow();
        m_main->showNormal();
        m_main->setGeometry(QRect(QPoint(0, 0), screen));
        ui::MessageRecorder messages;
        QWidget* w = openReport(m_main.get(), window);
        QVERIFY(w);
        QVERIFY2(messages.messages.isEmpty(), qPrintable(test::last(messages)));
        QCOMPARE(m_main->size(), screen);
        QCOMPARE(m_main->mdiArea()->currentSubWindow()->widget(), w);

        auto* grid = w->findChild<ReportGridView*>(QStringLiteral("MSF"));
        const report::ReportGrid& g = grid->gridModel()->grid();
        QVERIFY(g.dataRowCount() > 0);
        // The columns a user tells the lines apart by.
        const QStringList whole { QStringLiteral("单号"), QStringLiteral("开单日期"), QStringLiteral("业务类型") };
        for (int r = g.headerRowCount(); r < g.rowCount(); ++r) {
            for (int c = 0; c < g.columnCount(); ++c) {
                if (grid->isColumnHidden(c))
                    continue;
                const QModelIndex cell = grid->model()->index(r, c);
                const QString text = g.text(r, c);
                const QString shown = grid->shownText(cell);
                const QString where = QStringLiteral("row %1 column %2: %3 shows %4").arg(r).arg(c).arg(text, shown);
                // A text within a column's fit limit shows whole too.
                const bool withinLimit = g.column(c).fit && text.size() <= g.column(c).fitLimit;
                if (whole.contains(g.text(g.headerRowCount() - 1, c).trimmed()) || withinLimit) {
                    QVERIFY2(shown == text, qPrintable(where));
                } else if (shown != text) {
                    QVERIFY2(
                        shown.endsWith(QStringLiteral("…")) && text.startsWith(shown.chopped(1)), qPrintable(where));
                    QCOMPARE(grid->toolTipText(cell), text);
                }
            }
        }
        // The cost price of the sale in the gross profit lines by goods is too
        // long for its column: cut, and whole in its tooltip.
        if (window == QStringLiteral("frm货品毛利明细表")) {
            const QModelIndexList found = grid->model()->match(
                grid->model()->index(g.headerRowCount(), 7), Qt::DisplayRole, CostPrice, 1, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            const QModelIndex cost = found.first();
            QVERIFY(grid->shownText(cost).endsWith(QStringLiteral("…")));
            QCOMPARE(grid->toolTipText(cost), CostPrice);
        }
        // On the large screen a ledger shows its last figure column whole.
        if (screen.width() == 1280 && window.startsWith(QStringLiteral("frm库存明细表"))) {
            const int last = g.columnCount() - 1;
            QVERIFY2(grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width(),
                qPrintable(QStringLiteral("%1 + %2 > %3")
                               .arg(grid->columnViewportPosition(last))
                               .arg(grid->columnWidth(last))
                               .arg(grid->viewport()->width())));
        }
        test::screenshot(m_main.get(), QStringLiteral("%1-%2x%3").arg(window).arg(screen.width()).arg(screen.height()));
    }
};

QTEST_MAIN(TestReportScreens)
#include "TestReportScreens.moc"
