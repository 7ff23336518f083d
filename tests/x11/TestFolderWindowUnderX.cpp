// The backup window's folder box on a desktop with a window manager
// (tests/x11/run-under-x.sh), where the window manager hands the activation
// back as a message box closes: a folder the operator typed stays after the
// window's own message box, answered by Enter, and after the operator has
// been in another program, and the box is set again when the window comes
// back from another window of the program.
#include "app/windows/WindowCatalog.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/DatabaseFile.h"
#include "support/TestDb.h"
#include "support/ui/UiTestSupport.h"
#include "x11/FramedWindows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

#include <unistd.h>

using namespace vrmx;
using namespace Qt::StringLiterals;

namespace {

// Started with this argument the test program is another program on the
// desktop: it shows a window of its own and ends when its input closes.
const QString AnotherProgram = u"--another-program"_s;

int runAnotherProgram(QApplication& app)
{
    QWidget window;
    window.setWindowTitle(u"另一个程序"_s);
    window.resize(400, 300);
    window.show();
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (::read(0, &c, 1) <= 0)
            app.quit();
    });
    return app.exec();
}

// The backup window opened in a folder of the test's own, the working
// folder while it lives, with a folder under it typed into the box, as the
// operator types it.
class TypedFolder {
public:
    TypedFolder()
        : m_start(QDir::currentPath())
    {
        QDir(m_dir.path()).mkdir(u"备份"_s);
        QDir::setCurrent(m_dir.path());
    }
    ~TypedFolder()
    {
        window.reset();
        QDir::setCurrent(m_start);
    }
    TypedFolder(const TypedFolder&) = delete;
    TypedFolder& operator=(const TypedFolder&) = delete;

    // Opens the window and types `typed`, under the test's folder; false
    // when the window did not become active.
    bool type(const QString& typed)
    {
        window.reset(vrmx::ui::WindowRegistry::instance().create(u"frm备份"_s, nullptr, true));
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        box = window->findChild<QLineEdit*>(u"Text1"_s);
        folder = m_dir.filePath(typed);
        box->setFocus();
        box->selectAll();
        test::typeCharacters(window.get(), folder);
        return box->text() == folder;
    }
    QString root() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    std::unique_ptr<QWidget> window;
    QLineEdit* box = nullptr;
    QString folder;

private:
    test::TestDb m_db;
    QTemporaryDir m_dir;
    QString m_start;
};

} // namespace

class TestFolderWindowUnderX : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run through tests/x11/run-under-x.sh");
        vrmx::ui::applyAppearance();
        app::registerMaintenanceWindows(vrmx::ui::WindowRegistry::instance());
    }

    void theTypedFolderIsKept_data()
    {
        QTest::addColumn<QString>("typed"); // under the test's folder
        QTest::addColumn<QString>("told");
        QTest::newRow("refused") << u"没有的目录/"_s << u"数据备份没有完成："_s;
        QTest::newRow("backed up") << u"备份"_s << u"数据备份完成！"_s;
    }
    void theTypedFolderIsKept()
    {
        QFETCH(QString, typed);
        QFETCH(QString, told);
        TypedFolder f;
        QVERIFY(f.type(typed));
        QWidget* w = f.window.get();
        QLineEdit* box = f.box;
        const QString& folder = f.folder;

        // Each message box is read and answered by Enter once it is active.
        QStringList texts;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!message || !message->isActiveWindow() || texts.size() > 2)
                return;
            texts << message->text();
            QTest::keyClick(message->windowHandle(), Qt::Key_Return);
        });
        answer.start(50);
        for (int time = 1; time <= 2; ++time) {
            QTest::mouseClick(w->findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
            QCOMPARE(texts.size(), time);
            QVERIFY2(texts.last().startsWith(told), qPrintable(texts.last()));
            QVERIFY(QTest::qWaitForWindowActive(w));
            // Once the window manager and the window are done with the
            // activation the box's closing handed back.
            const auto back = test::settled([&] { return std::make_pair(QApplication::activeWindow(), box->text()); });
            QVERIFY(back);
            QCOMPARE(back->first, w);
            QCOMPARE(box->text(), folder);
        }
        QCOMPARE(QFileInfo(f.path(u"备份/"_s + maint::backupFileName())).isFile(), typed == u"备份"_s);

        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(box->text(), f.root() + u'/');
    }

    // The operator types a folder, goes to another program (a file manager,
    // to look up the folder's name), closes it and is back: the typed folder
    // is still in the box, and 开始备份 writes the backup there.
    void theTypedFolderIsKeptBackFromAnotherProgram()
    {
        TypedFolder f;
        QVERIFY(f.type(u"备份"_s));

        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(QCoreApplication::applicationFilePath(), { AnotherProgram });
        QVERIFY(other.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeWindow(), 30000);
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.exitCode(), 0);
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        const auto back = test::settled([&] { return std::make_pair(QApplication::activeWindow(), f.box->text()); });
        QVERIFY(back);
        QCOMPARE(back->first, f.window.get());
        QCOMPARE(f.box->text(), f.folder);

        vrmx::ui::MessageRecorder r;
        QTest::mouseClick(f.window->findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
        QCOMPARE(test::last(r), u"数据备份|数据备份完成！"_s);
        QVERIFY(QFileInfo(f.path(u"备份/"_s + maint::backupFileName())).isFile());
        QVERIFY(!QFileInfo::exists(f.path(maint::backupFileName())));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (app.arguments().value(1) == AnotherProgram)
        return runAnotherProgram(app);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestFolderWindowUnderX test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestFolderWindowUnderX.moc"
