// Every report window as a user reads it on a small and on a large screen,
// over a history of long values (document numbers with two-digit months and
// days, partners and goods with long names, a customer of 38 characters, a
// cost price of fifteen digits, prices of twelve thousand and of a million,
// amounts in the millions): the document numbers, dates, business types and
// every figure show whole (an unrounded figure up to its second decimal), and
// no other text is clipped to its tail — one that does not fit shows its
// start and "…" and is whole in its tooltip. On the large screen the figures
// of the ledgers stay in sight however long the 摘要. With VRMX_SCREENSHOT_DIR set, every
// window is grabbed at both sizes.
#include "core/BusinessKind.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/Format.h"
#include "core/Session.h"
#include "core/ui/ElidedText.h"
#include "core/ui/MainWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/report/ReportGridView.h"
#include "masterdata/ui/ChildWindows.h"
#include "reports/PeriodReportForms.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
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

const QString LongStore = QStringLiteral("上海市浦东新区张江高科技园区第三号物流配送中心成品仓库");
const QString LongCategory = QStringLiteral("不锈钢紧固件及五金配件（螺栓、螺母、垫圈）");

void fixture(test::TestDb& t)
{
    t.warehouse(Store);
    t.warehouse(LongStore);
    db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES ('五金')"));
    db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES (?)"), { LongCategory });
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

// Large figures, as a user meets them: prices of 1 450.00, 12 345.67,
// 98 765.43 and 1 234 567.89, amounts in the millions, beside the long names.
void largeFigures(test::TestDb& t)
{
    using Line = test::TestDb::Line;
    const auto doc = [&](int day, int n, const char16_t* type, const QString& partner, const std::vector<Line>& lines) {
        const BusinessKind* kind = kinds::byType(QString::fromUtf16(type));
        const QDate date(2024, 12, day);
        const QString number = QStringLiteral("%1-%2-%3").arg(kind->prefix(), date.toString(Qt::ISODate)).arg(n, 4, 10, QChar(u'0'));
        t.document(number, date, Store, kind->type(), kind->directionText(), partner, lines);
    };
    doc(4, 2, u"采购收货", Supplier,
        { { QStringLiteral("G1"), 1450, 1200, 1740000 }, { QStringLiteral("G2"), 12345.67, 500, 6172835 } });
    doc(5, 2, u"采购收货", Supplier, { { QStringLiteral("G2"), 1234567.89, 20, 24691357.8 } });
    doc(12, 2, u"销售出货", Customer,
        { { QStringLiteral("G2"), 12345.67, 100, 1234567, 98765.43, 9876543 },
            { QStringLiteral("G1"), 1450, 1000, 1450000, 1234567.89, 1234567890 } });
    doc(13, 2, u"领用出库", Workshop, { { QStringLiteral("G2"), 98765.43, 10, 987654.3 } });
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

// The band above a report's grid: a drop-down shows a long warehouse or
// category as its start and "…", whole in its tooltip; every button stands
// inside the window, its picture whole; the title reaches as far as the first
// thing beside it.
void boxesButtonsAndTitle(QWidget* w)
{
    for (QComboBox* box : w->findChildren<QComboBox*>()) {
        if (box->isEditable())
            continue;
        const int was = box->currentIndex();
        for (int i = 0; i < box->count(); ++i) {
            QSignalBlocker quiet(box);
            box->setCurrentIndex(i);
            const QString whole = box->currentText();
            const QString shown = ui::shownChoice(box);
            const QString where = QStringLiteral("%1: %2 shows %3").arg(box->objectName(), whole, shown);
            if (shown == whole) {
                QVERIFY2(test::toolTipOf(box).isEmpty(), qPrintable(where));
            } else {
                QVERIFY2(shown.endsWith(QStringLiteral("…")) && whole.startsWith(shown.chopped(1)), qPrintable(where));
                QCOMPARE(test::toolTipOf(box), whole);
            }
            if (whole == LongStore || whole == LongCategory)
                QVERIFY2(shown != whole, qPrintable(where));
        }
        QSignalBlocker quiet(box);
        box->setCurrentIndex(was);
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (b->parentWidget() != w || b->isHidden())
            continue;
        // Inside the window, tall enough for its picture and caption, and
        // not over the grid.
        QVERIFY2(w->rect().contains(b->geometry()), qPrintable(b->objectName()));
        QVERIFY2(b->sizeHint().height() <= b->height(), qPrintable(b->objectName()));
        QVERIFY2(!b->geometry().intersects(w->findChild<ReportGridView*>(QStringLiteral("MSF"))->geometry()),
            qPrintable(b->objectName()));
    }
    // Not every window's title is an ElidedLabel (which has no meta-object
    // of its own, so findChild cannot tell it from any QLabel).
    auto* label = w->findChild<QLabel*>(QStringLiteral("Label3"));
    QVERIFY(label);
    auto* title = dynamic_cast<ui::ElidedLabel*>(label);
    if (!title || title->shownText() == title->text())
        return;
    // A cut title leaves no more than a small gap before what stands beside it.
    int beside = w->width();
    for (QWidget* other : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = other->geometry();
        if (other == title || other->isHidden() || g.left() <= title->x() || g.bottom() < title->y()
            || g.top() > title->geometry().bottom())
            continue;
        int left = g.left();
        if (auto* label = qobject_cast<QLabel*>(other); label && (label->alignment() & Qt::AlignRight))
            left = g.right() + 1 - label->fontMetrics().horizontalAdvance(label->text());
        beside = std::min(beside, left);
    }
    const int gap = beside - (title->geometry().right() + 1);
    QVERIFY2(gap >= 0 && gap <= 12, qPrintable(QStringLiteral("%1: a gap of %2 pixels").arg(title->text()).arg(gap)));
}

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
        largeFigures(*m_db);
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
                // A column partly out of sight shows its start, as a name does.
                const int left = grid->columnViewportPosition(c);
                const bool inSight = left >= 0 && left + grid->columnWidth(c) <= grid->viewport()->width();
                if (fmt::isNumberText(text) && inSight) {
                    // A figure is never cut.
                    QVERIFY2(test::figureShowsWhole(text, shown), qPrintable(where));
                } else if (whole.contains(g.text(g.headerRowCount() - 1, c).trimmed()) || withinLimit) {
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
        boxesButtonsAndTitle(w);
    }
};

QTEST_MAIN(TestReportScreens)
#include "TestReportScreens.moc"
