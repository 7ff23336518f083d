// The maintenance tool's long work on a desktop (tests/x11/run-under-x.sh):
// each operation, on a file of some size, shows the busy window with its
// own words, centred on the tool's main window, from its start to the
// message that ends it, and that message finds it gone, also after a
// failure.
#include "app/windows/WindowCatalog.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/Modal.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "core/ui/report/BusyWindow.h"
#include "maint/DatabaseFile.h"
#include "maint/ui/MaintMainWindow.h"
#include "maint/ui/MaintenanceWindows.h"
#include "support/MaintSupport.h"
#include "support/ui/UiTestSupport.h"
#include "x11/FramedWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

using namespace vrmx;
using namespace Qt::StringLiterals;
using vrmx::maint::ui::MaintMainWindow;

namespace {

// What the X server shows in a rectangle of the screen.
QImage onScreen(const QRect& r)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// The busy window as it stood on the screen: what it said, and how far its
// frame's centre lay from the tool's main window's.
struct Seen {
    QString caption;
    QString text;
    QPointF offCentre;
};

// Watches for the busy window while it lives: first exposed, then its text
// on the screen as the window paints it, whenever the program attends to
// its windows during the work or at its end.
class BusyWindowWatch : public QObject {
public:
    explicit BusyWindowWatch(const QWidget* main)
        : m_main(main)
    {
        qApp->installEventFilter(this);
        connect(&m_look, &QTimer::timeout, this, [this] { look(); });
    }
    ~BusyWindowWatch() override { qApp->removeEventFilter(this); }
    std::optional<Seen> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        BusyWindow* busy = BusyScope::window();
        if (!busy || event->type() != QEvent::Expose || watched != busy->windowHandle()
            || !busy->windowHandle()->isExposed())
            return false;
        m_look.start(0);
        return false;
    }

private:
    void look()
    {
        BusyWindow* busy = BusyScope::window();
        if (!busy) {
            m_look.stop();
            return;
        }
        auto* label = busy->findChild<QLabel*>(u"Label1"_s);
        const QImage painted = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (onScreen(QRect(label->mapToGlobal(QPoint()), label->size())) != painted)
            return;
        m_look.stop();
        const QRect frame = busy->geometry().marginsAdded(busy->windowHandle()->frameMargins());
        const QRect mainFrame = m_main->geometry().marginsAdded(m_main->windowHandle()->frameMargins());
        seen = Seen { busy->windowTitle(), label->text(), test::offCentre(frame, mainFrame) };
        test::screenshotOfScreen(u"busy "_s + QString::fromUtf8(QTest::currentDataTag()));
    }

    const QWidget* m_main;
    QTimer m_look;
};

// A folder window of the tool, its folder box set to `folder` and its start
// button clicked.
void startIn(QWidget* window, const QString& folder)
{
    auto* box = window->findChild<QLineEdit*>(u"Text1"_s);
    QVERIFY(box);
    box->setText(folder);
    test::clickButton(window, u"Command1"_s);
}

} // namespace

class TestMaintBusyUnderX : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDb> m_db;
    QTemporaryDir m_backups;

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run through tests/x11/run-under-x.sh");
        ui::applyAppearance();
        app::registerMaintenanceWindows(ui::WindowRegistry::instance());
    }
    void init()
    {
        m_db = std::make_unique<test::TestDb>();
        test::manyDocuments(4000);
    }
    void cleanup()
    {
        QList<QPointer<QWidget>> restores;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frm恢复"_s)
                restores << w;
        for (const QPointer<QWidget>& w : restores)
            delete w.data();
        m_db.reset();
    }

    // Each operation as the operator starts it: its busy window, then the
    // message that ends it (the questions before it answered yes).
    void showsItsWork_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("busy");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("title"); // of the message that ends it
        QTest::newRow("数据备份") << u"数据备份"_s << u"正在备份数据，请稍候……"_s << false << u"数据备份"_s;
        QTest::newRow("数据恢复") << u"数据恢复"_s << u"正在恢复数据，请稍候……"_s << false << u"数据恢复"_s;
        QTest::newRow("压缩数据库") << u"压缩数据库"_s << u"正在压缩数据库，请稍候……"_s << false << u"压缩完成"_s;
        QTest::newRow("修复数据库") << u"修复"_s << u"正在修复数据库，请稍候……"_s << false << u"修复"_s;
        QTest::newRow("数据升级") << u"menu数据升级"_s << u"正在升级数据库，请稍候……"_s << false << u"vrmxmaint"_s;
        QTest::newRow("业务单据清除") << u"业务单据清除"_s << u"正在清除业务单据，请稍候……"_s << false
                                      << u"Velmora库管"_s;
        QTest::newRow("货品资料清除") << u"货品资料清除"_s << u"正在清除货品资料，请稍候……"_s << false
                                      << u"Velmora库管"_s;
        QTest::newRow("压缩数据库, another program writing")
            << u"压缩数据库"_s << u"正在压缩数据库，请稍候……"_s << true << u"Velmora库管"_s;
        QTest::newRow("数据恢复, another program writing")
            << u"数据恢复"_s << u"正在恢复数据，请稍候……"_s << true << u"Velmora库管"_s;
    }
    void showsItsWork()
    {
        QFETCH(QString, entry);
        QFETCH(QString, busy);
        QFETCH(bool, fails);
        QFETCH(QString, title);
        if (entry == u"数据恢复"_s)
            maint::backup(m_backups.filePath(maint::backupFileName()));
        std::unique_ptr<test::OtherConnection> other;
        if (fails) {
            test::shortBusyWait(300);
            other = std::make_unique<test::OtherConnection>(m_db->path());
            other->holdWriteLock();
        }
        MaintMainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QVERIFY(test::settledFrame(&main));

        ui::MessageRecorder messages;
        QStringList busyAtMessages;
        messages.onMessage = [&](const ui::Message&) {
            QStringList shown;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == u"frm汇总数据"_s && w->isVisible())
                    shown << w->windowTitle();
            busyAtMessages << (BusyScope::window() ? u"busy window"_s : shown.join(u", "_s));
        };
        ui::ModalRecorder modals;
        modals.onModal = [&](QWidget* w) { startIn(w, m_backups.path()); };
        const BusyWindowWatch watch(&main);
        main.entry(entry)->trigger();
        if (entry == u"数据恢复"_s)
            startIn(maint::ui::showModeless(u"frm恢复"_s), m_backups.path());

        QVERIFY2(watch.seen, "the busy window did not show on the screen");
        QCOMPARE(watch.seen->caption, u"Velmora库管"_s);
        QCOMPARE(watch.seen->text, busy);
        QVERIFY2(watch.seen->offCentre.manhattanLength() <= 2,
            qPrintable(u"off the main window's centre by %1, %2"_s.arg(watch.seen->offCentre.x())
                           .arg(watch.seen->offCentre.y())));
        // The message that ends it, and nothing of the busy window left.
        QVERIFY(!messages.messages.isEmpty());
        QCOMPARE(messages.messages.last().title, title);
        QCOMPARE(messages.messages.last().icon == MsgIcon::Information, !fails || entry == u"压缩数据库"_s);
        QCOMPARE(busyAtMessages.last(), QString());
        QVERIFY(!BusyScope::window());
        if (other)
            other->release();
    }
};

QTEST_MAIN(TestMaintBusyUnderX)
#include "TestMaintBusyUnderX.moc"
