// Where the main program's windows open on a desktop with a window manager
// (tests/x11/run-under-x.sh), read as the window manager reports their
// frames: a window that opens centred on the screen has its frame's centre
// on the centre of the screen's available area, opened alone and opened by
// its command over the maximised main window; the goods editor, for a plain
// and an assembled item, by 添加 and 修改, stands centred across with its
// frame's top 1000 twips below the screen's top; the partner window's query
// and print questions stand centred on the partner window.
#include "core/Session.h"
#include "core/report/ReportSource.h"
#include "core/ui/AboutBox.h"
#include "core/ui/FormLayout.h"
#include "core/ui/LedgerChoiceDialog.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "core/ui/report/BusyWindow.h"
#include "core/ui/report/ReportPreview.h"
#include "masterdata/Goods.h"
#include "masterdata/report/MasterDataLayouts.h"
#include "masterdata/ui/GoodsEditor.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"
#include "x11/FramedWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace vrmx;
using namespace Qt::StringLiterals;
using masterdata::ui::GoodsEditor;

namespace {

enum class Place {
    ScreenCentre, // centred on the screen's available area
    OwnerCentre, // centred on the frame of the window it was opened from
    At1000Twips, // centred across, its top 1000 twips below the screen's top
};

struct Opening {
    const char* row;
    QString window;
    Place place;
    bool overMainWindow; // opened by its command over the maximised main window
    // Opens the window as the user does; it may run in the window's loop.
    std::function<void()> open;
};

// Closes a window as its own close does; its questions are answered yes.
void closeWindow(QWidget* w)
{
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    if (w->isVisible())
        w->close();
}

// A window of the catalogue opened by itself, without the main window.
void openAlone(const QString& name)
{
    QPointer<QWidget> w = ui::WindowRegistry::instance().create(name, nullptr, true);
    ui::runModal(w);
    delete w.data();
}

template <typename Dialog, typename... Arguments> void runAlone(Arguments... arguments)
{
    Dialog dialog(arguments...);
    ui::runModal(&dialog);
}

} // namespace

class TestWindowPlacesUnderX : public QObject, private test::MainWindowFixture {
    Q_OBJECT

    ui::MessageRecorder m_messages; // the questions of a closing window, answered yes
    bool m_measured = false;

    void trigger(const QString& command) { m_main->action(command)->trigger(); }

    // The program as it starts: the splash, then the login.
    void startProgram()
    {
        ui::Startup startup({ u"vrmx6.4"_s, u"--database"_s, m_db->path() });
        startup.run();
    }

    // The goods list among the main window's child windows, the item of
    // `code` made current by a click on its row, and one of its buttons.
    void fromGoodsList(const QString& button, const QString& code = QString())
    {
        QWidget* list = openGoodsList(code);
        QVERIFY(list);
        test::clickButton(list, button);
    }

    // The partner window opened by its command, then one of its buttons.
    void fromPartnerWindow(const QString& button)
    {
        test::whenFramed(
            u"frm来往单位"_s,
            [&](QWidget* partners) {
                test::clickButton(partners, button);
                closeWindow(partners);
            },
            [&] { trigger(u"menu来往单位"_s); });
    }

    // The busy window while a long work runs, until it has been looked at.
    void busy()
    {
        BusyScope busy;
        QTest::qWaitFor([this] { return m_measured; }, 20000);
    }

    std::vector<Opening> openings()
    {
        const auto alone = [](const char* row, const char16_t* window, Place place, std::function<void()> open) {
            return Opening { row, QString::fromUtf16(window), place, false, std::move(open) };
        };
        const auto over = [](const char* row, const char16_t* window, Place place, std::function<void()> open) {
            return Opening { row, QString::fromUtf16(window), place, true, std::move(open) };
        };
        const auto command
            = [this](const char16_t* name) { return [this, name] { trigger(QString::fromUtf16(name)); }; };
        return {
            // At the start the login is the first window with a frame.
            alone("frm登录 at the start", u"frm登录", Place::ScreenCentre, [this] { startProgram(); }),
            alone("frm关于 as the splash", u"frm关于", Place::ScreenCentre,
                [this] { test::whenFramed(u"frm登录"_s, closeWindow, [this] { startProgram(); }); }),
            alone("frm仓库资料 alone", u"frm仓库资料", Place::ScreenCentre, [] { openAlone(u"frm仓库资料"_s); }),
            alone("frm部门资料 alone", u"frm部门资料", Place::ScreenCentre, [] { openAlone(u"frm部门资料"_s); }),
            alone("frm公司名称 alone", u"frm公司名称", Place::ScreenCentre, [] { openAlone(u"frm公司名称"_s); }),
            alone("frm修改密码 alone", u"frm修改密码", Place::ScreenCentre, [] { openAlone(u"frm修改密码"_s); }),
            alone("frm采购收货 alone", u"frm采购收货", Place::ScreenCentre, [] { openAlone(u"frm采购收货"_s); }),
            alone("frm选择明细表 alone", u"frm选择明细表", Place::ScreenCentre,
                [] { runAlone<ui::LedgerChoiceDialog>(); }),
            alone("frm汇总数据 alone", u"frm汇总数据", Place::ScreenCentre, [this] { busy(); }),
            alone("frm货品编辑 添加 alone", u"frm货品编辑", Place::At1000Twips,
                [] { runAlone<GoodsEditor>(GoodsEditor::Mode::Add, QString()); }),
            alone("frm货品编辑 修改 assembled alone", u"frm货品编辑", Place::At1000Twips,
                [] { runAlone<GoodsEditor>(GoodsEditor::Mode::Edit, u"Z1"_s); }),

            over("frm登录 更换操作员", u"frm登录", Place::ScreenCentre, command(u"menu更换操作员")),
            over("frm关于 关于", u"frm关于", Place::ScreenCentre, command(u"menu关于")),
            over("frm仓库资料", u"frm仓库资料", Place::ScreenCentre, command(u"menu仓库")),
            over("frm部门资料", u"frm部门资料", Place::ScreenCentre, command(u"menu部门资料")),
            over("frm公司名称", u"frm公司名称", Place::ScreenCentre, command(u"menu公司名称")),
            over("frm修改密码", u"frm修改密码", Place::ScreenCentre, command(u"menu修改密码")),
            over("frm选择明细表", u"frm选择明细表", Place::ScreenCentre, command(u"Toolbar1.库存明细")),
            over("frm采购收货", u"frm采购收货", Place::ScreenCentre, command(u"menu采购收货入库")),
            over("frm组装单 modeless", u"frm组装单", Place::ScreenCentre, command(u"menu产品组装")),
            over("frm汇总数据", u"frm汇总数据", Place::ScreenCentre, [this] { busy(); }),
            over("frm货品查找", u"frm货品查找", Place::ScreenCentre, [this] { fromGoodsList(u"CMDquery"_s); }),
            over("frm货品编辑 添加", u"frm货品编辑", Place::At1000Twips, [this] { fromGoodsList(u"CmdADD"_s); }),
            over("frm货品编辑 修改 plain", u"frm货品编辑", Place::At1000Twips,
                [this] { fromGoodsList(u"CmdEdit"_s, u"A1"_s); }),
            over("frm货品编辑 修改 assembled", u"frm货品编辑", Place::At1000Twips,
                [this] { fromGoodsList(u"CmdEdit"_s, u"Z1"_s); }),
            over("Frm来往单位查询", u"Frm来往单位查询", Place::OwnerCentre,
                [this] { fromPartnerWindow(u"Command2"_s); }),
            over("frm打印询问", u"frm打印询问", Place::OwnerCentre, [this] { fromPartnerWindow(u"Command1"_s); }),
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run through tests/x11/run-under-x.sh");
        startUpMainWindows();
        test::registerAllWindows();
    }
    void init()
    {
        openDatabase(u"tester"_s);
        Session::app().YHname = Session::adminName(); // who may use every command
        m_db->warehouse(u"甲"_s);
        m_db->goods(u"A1"_s, u"螺丝"_s, u"个"_s, 1, 2);
        m_db->goods(u"P1"_s, u"零件"_s, u"个"_s, 1, 2);
        masterdata::GoodsSave assembled;
        assembled.record.code = u"Z1"_s;
        assembled.record.name = u"组件"_s;
        assembled.record.assembled = true;
        assembled.components = std::vector<masterdata::ComponentLine> { { u"P1"_s, {}, {}, 2 } };
        masterdata::saveGoods(assembled);
        m_db->partner(u"星河"_s, u"客户"_s);
        m_measured = false;
    }
    void cleanup() { closeMainWindow(); }

    // A print preview opens maximised; restored by the window manager (its
    // title bar's button), it stands on the screen's available area less a
    // margin, centred, not as the strip its own layout would make it.
    void aRestoredPreviewStandsUsable()
    {
        openMainWindow();
        report::setPdfFolder(QString());
        qunsetenv("VRMX_REPORT_PDF_DIR");
        const report::Recordset rs = report::DE1().open(u"货品类别分组"_s,
            u"SELECT 货品编码, 品名规格, 货品类别, 计量单位, 库存均价, 总库存量, 库存均价 * 总库存量 AS 库存总金额 "
            "FROM 货品资料 ORDER BY 货品类别, 货品编码"_s);
        std::optional<QRect> maximised;
        std::optional<QRect> restored;
        const bool came = test::whenFramed(
            u"报表预览"_s,
            [&](QWidget* preview) {
                QTRY_VERIFY(preview->isMaximized());
                maximised = test::settledFrame(preview);
                test::askWindowManager(preview, test::WindowManagerAct::Restore);
                QTRY_VERIFY(!preview->isMaximized());
                restored = test::settledFrame(preview);
                test::screenshotOfScreen(u"restored preview"_s);
                closeWindow(preview);
            },
            [&] { report::Show报表(masterdata::RP货品清单(), m_main.get()); });
        QVERIFY(came);
        QVERIFY(maximised && restored);
        const QRect area = m_main->screen()->availableGeometry();
        const QString where = test::rectText(*restored) + u" on "_s + test::rectText(area);
        QVERIFY2(area.contains(*restored) && *restored != area, qPrintable(where));
        // Less a margin: most of the area, a page readable.
        QVERIFY2(restored->width() * 5 >= area.width() * 4 && restored->height() * 5 >= area.height() * 4,
            qPrintable(where));
        // Centred, but for the frame's top, its title bar.
        const QPointF off = test::offCentre(*restored, area);
        QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= restored->height() / 20, qPrintable(where));
    }

    void opensWhereItShould_data() { test::addOpeningRows(openings()); }
    void opensWhereItShould()
    {
        QFETCH(int, index);
        const Opening opening = openings().at(size_t(index));
        if (opening.overMainWindow) {
            openMainWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
            QVERIFY(m_main->isMaximized());
        }

        std::optional<QRect> frame;
        std::optional<QRect> owner;
        // Where the window stands as it is first drawn: where it stays, no
        // jump once the window manager has framed it.
        const test::FirstExposure first(opening.window);
        QRect inside;
        const bool came = test::whenFramed(
            opening.window,
            [&](QWidget* w) {
                // The splash stays while it is looked at.
                if (auto* splash = qobject_cast<ui::AboutBox*>(w))
                    splash->setTimerEnabled(false);
                frame = test::settledFrame(w);
                inside = w->geometry();
                if (opening.place == Place::OwnerCentre && w->parentWidget())
                    owner = test::settledFrame(w->parentWidget()->window());
                test::screenshotOfScreen(QString::fromUtf8(opening.row));
                m_measured = true;
                closeWindow(w);
            },
            opening.open);
        QVERIFY2(came, qPrintable(opening.window + u" did not open"_s));
        QVERIFY2(frame, "its frame did not settle");
        QVERIFY2(first.moveTo(inside).isEmpty(), qPrintable(first.moveTo(inside)));

        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen->availableGeometry();
        QRect around = area;
        if (opening.place == Place::OwnerCentre) {
            QVERIFY2(owner, "the frame of the window it was opened from did not settle");
            around = *owner;
        }
        const QPointF off = test::offCentre(*frame, around);
        const QString where = u"frame %1, centred on %2"_s.arg(test::rectText(*frame), test::rectText(around));
        QVERIFY2(std::abs(off.x()) <= 4, qPrintable(where));
        if (opening.place == Place::At1000Twips)
            QVERIFY2(frame->top() == screen->geometry().top() + ui::px(1000), qPrintable(where));
        else
            QVERIFY2(std::abs(off.y()) <= 4, qPrintable(where));
    }
};

QTEST_MAIN(TestWindowPlacesUnderX)
#include "TestWindowPlacesUnderX.moc"
