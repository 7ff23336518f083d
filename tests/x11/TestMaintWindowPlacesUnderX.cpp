// Where the maintenance tool's windows open on a desktop with a window
// manager (tests/x11/run-under-x.sh), read as the window manager reports
// their frames: each, opened as the operator opens it from the start of the
// tool, has its frame's centre on the centre of the screen's available area.
#include "app/windows/WindowCatalog.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/Messages.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/ui/MaintenanceWindows.h"
#include "support/TestDb.h"
#include "x11/FramedWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace vrmx;
using namespace Qt::StringLiterals;

namespace {

struct Opening {
    const char* row;
    QString window;
    // Opens the window as the operator does from the start of the tool.
    std::function<void()> open;
};

// Acts on the window of that name once it has opened.
void onceOpen(const QString& name, const std::function<void(QWidget*)>& act)
{
    test::whenFramed(name, act, [] {});
}

// The launcher, as the tool starts.
void startTool()
{
    maint::ui::showModeless(u"frm启动"_s);
}

// The login, from the launcher's second picture.
void openLogin()
{
    startTool();
    onceOpen(u"frm启动"_s, [](QWidget* launcher) { test::clickButton(launcher, u"Picture1(1)"_s); });
}

// The main window, after the administrator's password.
void openMainWindow()
{
    openLogin();
    onceOpen(u"frm登录系统"_s, [](QWidget* w) {
        QTest::keyClicks(w->findChild<QLineEdit*>(u"Text1"_s), test::TestDb::adminPassword());
        test::clickButton(w, u"Command1"_s);
    });
}

// An entry of the main window's menu.
std::function<void()> entry(const char16_t* name)
{
    return [name] {
        openMainWindow();
        onceOpen(u"frmMain"_s, [name](QWidget* w) { w->findChild<QAction*>(QString::fromUtf16(name))->trigger(); });
    };
}

} // namespace

class TestMaintWindowPlacesUnderX : public QObject {
    Q_OBJECT

    ui::MessageRecorder m_messages; // the messages of the tool, answered
    QTemporaryDir m_settings;
    std::unique_ptr<test::TestDb> m_db;

    static std::vector<Opening> openings()
    {
        return {
            { "frm启动", u"frm启动"_s, startTool },
            { "frm登录系统", u"frm登录系统"_s, openLogin },
            { "frm网络设置 after a login without a database", u"frm网络设置"_s,
                [] {
                    // A database without the administrator cannot be maintained.
                    Database::instance().open(Session::app().DBpath);
                    db::exec(u"DELETE FROM 用户 WHERE 用户名 = '管理员'"_s);
                    Database::instance().close();
                    openLogin();
                    onceOpen(u"frm登录系统"_s, [](QWidget* w) { test::clickButton(w, u"Command1"_s); });
                } },
            { "frmMain", u"frmMain"_s, openMainWindow },
            { "frm备份", u"frm备份"_s, entry(u"数据备份") },
            { "frm恢复", u"frm恢复"_s, entry(u"数据恢复") },
            { "frm用户", u"frm用户"_s, entry(u"用户资料") },
            { "frm修改密码", u"frm修改密码"_s, entry(u"修改密码") },
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run through tests/x11/run-under-x.sh");
        ui::applyAppearance();
        app::registerMaintenanceWindows(ui::WindowRegistry::instance());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        // The tool ends when its last window closes; the test goes on.
        QApplication::setQuitOnLastWindowClosed(false);
        maint::ui::setToolEnd([] {});
    }
    void init()
    {
        m_db = std::make_unique<test::TestDb>();
        Session::app().DBpath = m_db->path();
    }
    void cleanup()
    {
        QList<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(u"frm"_s))
                open << w;
        for (const QPointer<QWidget>& w : open)
            delete w.data();
        m_db.reset();
    }

    void opensCentredOnTheScreen_data() { test::addOpeningRows(openings()); }
    void opensCentredOnTheScreen()
    {
        QFETCH(int, index);
        const Opening opening = openings().at(size_t(index));
        std::optional<QRect> frame;
        // Where the window stands as it is first drawn: where it stays, no
        // jump once the window manager has framed it.
        const test::FirstExposure first(opening.window);
        QRect inside;
        const bool came = test::whenFramed(
            opening.window,
            [&](QWidget* w) {
                frame = test::settledFrame(w);
                inside = w->geometry();
                test::screenshotOfScreen(QString::fromUtf8(opening.row));
                if (auto* dialog = qobject_cast<QDialog*>(w))
                    dialog->reject();
                w->close();
            },
            opening.open);
        QVERIFY2(came, qPrintable(opening.window + u" did not open"_s));
        QVERIFY2(frame, "its frame did not settle");
        QVERIFY2(first.moveTo(inside).isEmpty(), qPrintable(first.moveTo(inside)));

        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPointF off = test::offCentre(*frame, area);
        const QString where = u"frame %1 on a screen %2"_s.arg(test::rectText(*frame), test::rectText(area));
        QVERIFY2(std::abs(off.x()) <= 4 && std::abs(off.y()) <= 4, qPrintable(where));
    }
};

QTEST_MAIN(TestMaintWindowPlacesUnderX)
#include "TestMaintWindowPlacesUnderX.moc"
