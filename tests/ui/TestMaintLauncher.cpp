/*
 * Drives the maintenance tool's launcher window (frm启动) and data-path window (frm网络设置) through the
 * window registry. It checks their layout, hover highlighting, button actions, messages and the
 * stored boot/net setting. initTestCase registers the windows, sends QSettings to a temporary
 * directory and routes the tool's end callback into a counter. init and cleanup reset that state
 * around every test function and data row. Message and modal recorders capture what the windows
 * show, and a starter lambda records program launches instead of running them.
 */
#include "app/windows/WindowCatalog.h"
#include "core/DesktopTools.h"
#include "core/Session.h"
#include "core/ui/Modal.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/MainProgram.h"
#include "maint/ui/MaintenanceWindows.h"
#include "maint/ui/PictureMenuWindow.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vrmx;
using maint::ui::PictureMenuWindow;

namespace {

// The window of that name, made by the registry as the tool makes it.
std::unique_ptr<PictureMenuWindow> made(const char* name)
{
    // dynamic_cast gives null if the registry builds some other type, which layout's QVERIFY(w)
    // then reports. The unique_ptr deletes the window when the test function returns.
    return std::unique_ptr<PictureMenuWindow>(dynamic_cast<PictureMenuWindow*>(
        vrmx::ui::WindowRegistry::instance().create(QString::fromUtf8(name), nullptr, true)));
}

QWidget* openWindow(const QString& name)
{
    // Returns the first visible top-level widget with that object name, or nullptr. A window that
    // is hidden but not yet deleted counts as absent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QString setting()
{
    // Uses the same organisation and application names that init clears. An absent key yields an
    // empty string, which dataPath expects when nothing is written.
    return QSettings(QStringLiteral("didov"), QStringLiteral("didov")).value(QStringLiteral("boot/net")).toString();
}

bool highlighted(const QLabel* label)
{
    // Only pure blue plus bold counts. A caption in any other colour fails both this check and
    // plain.
    return label->palette().color(QPalette::WindowText) == QColor(0, 0, 255) && label->font().bold();
}

bool plain(const QLabel* label)
{
    // Only pure black and not bold counts as plain.
    return label->palette().color(QPalette::WindowText) == QColor(0, 0, 0) && !label->font().bold();
}

} // namespace

class TestMaintLauncher : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        vrmx::ui::applyAppearance();
        app::registerMaintenanceWindows(vrmx::ui::WindowRegistry::instance());
        // Both the native and INI user-scope paths point into the temporary directory, so the
        // tool's settings land there whichever format it opens.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        // Counts end requests instead of ending the process, so a test can check whether a button
        // ends the tool.
        maint::ui::setToolEnd([this] { ++m_ends; });
    }
    void init()
    {
        m_ends = 0;
        // Each row starts with no boot/net value, so the setting() check sees only what that row
        // wrote.
        QSettings(QStringLiteral("didov"), QStringLiteral("didov")).clear();
        // The server row expects exactly this path to be written to boot/net.
        Session::app().DBpath = m_files.filePath(QStringLiteral("仓库管理.mdb"));
    }
    void cleanup()
    {
        // Drops the starter before the next test, because a lambda may capture locals such as
        // started that no longer exist.
        desktop::setStarter(nullptr);
        // Deleting every frm window makes the next showModeless build a fresh one; showModeless
        // returns a window that already exists.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(QLatin1String("frm")))
                delete w;
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("captions");
        // The launcher has three captions. The data-path window has a fourth label, Label1(3),
        // that has no picture of its own.
        QTest::newRow("launcher") << QStringLiteral("frm启动") << QStringLiteral("欢迎使用Velmora软件")
                                  << QStringList { QStringLiteral("业务管理"), QStringLiteral("vrmxmaint"),
                                         QStringLiteral("关闭退出") };
        QTest::newRow("data path") << QStringLiteral("frm网络设置") << QStringLiteral("网络设置")
                                   << QStringList { QStringLiteral("本机设为服务器端"),
                                          QStringLiteral("本机设为客户端"), QStringLiteral("关闭退出"),
                                          QStringLiteral("或设为单机版") };
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QStringList, captions);
        auto w = made(qPrintable(name));
        QVERIFY(w);
        QCOMPARE(w->objectName(), name);
        QCOMPARE(w->windowTitle(), caption);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (int i = 0; i < captions.size(); ++i) {
            auto* label = w->findChild<QLabel*>(QStringLiteral("Label1(%1)").arg(i));
            QVERIFY(label);
            QCOMPARE(label->text(), captions[i]);
            QVERIFY(plain(label));
            QVERIFY(w->rect().contains(label->geometry()));
        }
        // The label one past the list must not exist, so extra captions fail the row.
        QVERIFY(!w->findChild<QLabel*>(QStringLiteral("Label1(%1)").arg(captions.size())));
        // Both windows have exactly three pictures, numbered 0 to 2.
        for (int i = 0; i < 3; ++i) {
            QToolButton* picture = w->picture(i);
            QCOMPARE(picture->objectName(), QStringLiteral("Picture1(%1)").arg(i));
            QVERIFY(!picture->icon().isNull());
            // Each caption stands under its picture.
            QVERIFY(picture->geometry().bottom() < w->caption(i)->geometry().top());
            // A tolerance of one pixel allows for rounding when the widths differ by an odd
            // amount.
            QVERIFY(qAbs(picture->geometry().center().x() - w->caption(i)->geometry().center().x()) <= 1);
        }
        // The pointer over a picture highlights its caption until it moves over another.
        for (int i : { 1, 2, 0 }) {
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(w->picture(i), &enter);
            for (int j = 0; j < 3; ++j)
                QVERIFY(j == i ? highlighted(w->caption(j)) : plain(w->caption(j)));
            // The screenshot is taken with the middle caption highlighted.
            if (i == 1)
                test::screenshot(w.get(), name);
        }
        // Only the data-path window has this label. It must stay plain after all three hovers.
        if (auto* second = w->findChild<QLabel*>(QStringLiteral("Label1(3)")))
            QVERIFY(plain(second));
    }

    void launcherStartsTheMainProgram()
    {
        QStringList started;
        // Records the program and its arguments and reports success, so nothing is actually
        // launched.
        desktop::setStarter([&](const QString& program, const QStringList& arguments, const QString&) {
            started << program << arguments;
            return true;
        });
        vrmx::ui::MessageRecorder messages;
        QWidget* launcher = maint::ui::showModeless(QStringLiteral("frm启动"));
        QPointer<QWidget> guard(launcher);
        QTest::mouseClick(launcher->findChild<QToolButton*>(QStringLiteral("Picture1(0)")), Qt::LeftButton);
        // By its absolute path beside the tool; the test program was given no database.
        QCOMPARE(started, QStringList { maint::mainProgramPath() });
        QVERIFY(QDir::isAbsolutePath(started.first()));
        QVERIFY(started.first().endsWith(QLatin1String("/vrmx6.4")));
        QVERIFY(messages.messages.isEmpty());
        // The window goes away after the click returns, so the check polls until the QPointer
        // clears.
        QTRY_VERIFY(!guard); // closed and deleted
        QVERIFY(!openWindow(QStringLiteral("frm登录系统")));
    }

    void launcherReportsAFailedStart()
    {
        // A starter that reports failure must give one exclamation message naming the path, while
        // the launcher stays open.
        desktop::setStarter([](const QString&, const QStringList&, const QString&) { return false; });
        vrmx::ui::MessageRecorder messages;
        QWidget* launcher = maint::ui::showModeless(QStringLiteral("frm启动"));
        QTest::mouseClick(launcher->findChild<QToolButton*>(QStringLiteral("Picture1(0)")), Qt::LeftButton);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].title, QStringLiteral("vrmxmaint"));
        QCOMPARE(messages.messages[0].icon, MsgIcon::Exclamation);
        QVERIFY(messages.messages[0].text.contains(maint::mainProgramPath()));
        QVERIFY(launcher->isVisible());
    }

    void launcherOpensTheLogin()
    {
        QWidget* launcher = maint::ui::showModeless(QStringLiteral("frm启动"));
        QPointer<QWidget> guard(launcher);
        // The second picture opens the login window as a modeless window, then the launcher goes
        // away.
        QTest::mouseClick(launcher->findChild<QToolButton*>(QStringLiteral("Picture1(1)")), Qt::LeftButton);
        QWidget* login = openWindow(QStringLiteral("frm登录系统"));
        QVERIFY(login);
        QCOMPARE(login->windowTitle(), QStringLiteral("登录vrmxmaint"));
        QVERIFY(!login->isModal());
        QTRY_VERIFY(!guard);
    }

    void launcherCloses()
    {
        QWidget* launcher = maint::ui::showModeless(QStringLiteral("frm启动"));
        QPointer<QWidget> guard(launcher);
        QTest::mouseClick(launcher->findChild<QToolButton*>(QStringLiteral("Picture1(2)")), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        // No window of the tool is left: it ends as its last window closes.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(!openWindow(QStringLiteral("frm登录系统")));
        // Closing with the third picture never calls the end callback. The tool ends instead
        // because its last window closed.
        QCOMPARE(m_ends, 0);
    }

    // 0: this computer as the server; 1: a client of the chosen file; 2: end.
    void dataPath_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("chosen"); // the file chosen in the dialog; empty: none
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("written"); // "" nothing; "DBpath" the tool's database
        QTest::addColumn<bool>("ends");
        const QString choose = QStringLiteral("请选择服务器端的路径！");
        const QString wrong = QStringLiteral("服务器的路径是错误的，请重新选择！");
        // Server writes the session database path. The client rows accept a file name ending in
        // the expected lowercase name, even with characters in front. They reject an upper-case
        // extension, another name or a cancelled dialog with the second message, and in those
        // cases nothing is written and the tool does not end.
        QTest::newRow("server") << 0 << QString() << QStringList { QStringLiteral("设置为服务器端成功！请重新启动！") }
                                << QStringLiteral("DBpath") << true;
        QTest::newRow("client") << 1 << QStringLiteral("仓库管理.mdb")
                                << QStringList { choose, QStringLiteral("设置为客户端成功！请重新启动") }
                                << QStringLiteral("仓库管理.mdb") << true;
        QTest::newRow("client, characters in front")
            << 1 << QStringLiteral("旧仓库管理.mdb")
            << QStringList { choose, QStringLiteral("设置为客户端成功！请重新启动") }
            << QStringLiteral("旧仓库管理.mdb") << true;
        QTest::newRow("client, extension in capitals")
            << 1 << QStringLiteral("仓库管理.MDB") << QStringList { choose, wrong } << QString() << false;
        QTest::newRow("client, another file")
            << 1 << QStringLiteral("库存.mdb") << QStringList { choose, wrong } << QString() << false;
        QTest::newRow("client, dialog cancelled")
            << 1 << QString() << QStringList { choose, wrong } << QString() << false;
        QTest::newRow("close") << 2 << QString() << QStringList {} << QString() << true;
    }
    void dataPath()
    {
        QFETCH(int, button);
        QFETCH(QString, chosen);
        QFETCH(QStringList, messages);
        QFETCH(QString, written);
        QFETCH(bool, ends);
        QString file;
        // The dialog is in ExistingFile mode, so the chosen file is created empty before it can be
        // selected.
        if (!chosen.isEmpty()) {
            file = m_files.filePath(chosen);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        vrmx::ui::MessageRecorder recorder;
        vrmx::ui::ModalRecorder modals;
        // Called with each modal widget. Returning without accepting is how the cancelled row
        // leaves the dialog unanswered.
        modals.onModal = [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("CD"));
            QCOMPARE(dialog->nameFilters(), QStringList { QStringLiteral("数据文件 (*.mdb)") });
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            if (file.isEmpty())
                return;
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept(); // as the 打开 button does
        };
        auto w = made("frm网络设置");
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::mouseClick(w->picture(button), Qt::LeftButton);
        // Only the client button opens the file dialog. The other buttons show no modal.
        QCOMPARE(modals.names(), button == 1 ? QStringList { QStringLiteral("CD") } : QStringList {});
        QCOMPARE(recorder.texts(), messages);
        for (const vrmx::ui::Message& m : recorder.messages) {
            QCOMPARE(m.title, QStringLiteral("vrmxmaint"));
            QCOMPARE(m.icon, MsgIcon::Information);
        }
        // For example, written "DBpath" expects Session::app().DBpath, "旧仓库管理.mdb" expects that
        // name inside m_files, and an empty value expects no setting.
        const QString expected = written.isEmpty() ? QString()
            : written == QLatin1String("DBpath")   ? Session::app().DBpath
                                                   : m_files.filePath(written);
        QCOMPARE(setting(), expected);
        // An ending row must call the end callback exactly once.
        QCOMPARE(m_ends, ends ? 1 : 0);
        QVERIFY(w->isVisible()); // the tool ends around it
    }

    // Opened beside the login, the data-path window ends the whole tool.
    void dataPathEndsTheToolBesideTheLogin()
    {
        QWidget* login = maint::ui::showModeless(QStringLiteral("frm登录系统"));
        QWidget* dataPath = maint::ui::showModeless(QStringLiteral("frm网络设置"));
        // A second showModeless returns the existing window rather than a second copy.
        QCOMPARE(maint::ui::showModeless(QStringLiteral("frm网络设置")), dataPath); // one at a time
        QTest::mouseClick(dataPath->findChild<QToolButton*>(QStringLiteral("Picture1(2)")), Qt::LeftButton);
        // The end callback runs once, and the login stays visible, so ending does not close other
        // windows itself.
        QCOMPARE(m_ends, 1);
        QVERIFY(login->isVisible());
    }

private:
    // Holds the redirected user settings for the whole run.
    QTemporaryDir m_settings;
    // Holds the session database path and the files the dialog selects.
    QTemporaryDir m_files;
    // Number of tool-end requests since init reset it.
    int m_ends = 0;
};

// Creates the QApplication that the widgets and QTest event functions need, then runs every
// private slot.
QTEST_MAIN(TestMaintLauncher)
#include "TestMaintLauncher.moc"
