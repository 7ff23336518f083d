#include "core/report/Busy.h"
#include "core/ui/Modal.h"
#include "core/ui/report/BusyWindow.h"
#include "core/ui/report/ExportToExcel.h"
#include "support/FileFaults.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMovie>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace vrmx;
using namespace vrmx::test;

namespace {

QMovie* movieOf(const CAnimate& a)
{
    return a.hWnd() ? a.hWnd()->movie() : nullptr;
}

// A folder on PATH with an xdg-mime that knows no program for .xlsx.
class NoSpreadsheetProgram {
public:
    NoSpreadsheetProgram()
    {
        QFile f(m_bin.filePath(QStringLiteral("xdg-mime")));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\necho\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", m_bin.path().toUtf8() + ":" + m_path);
        // The run's export folder holds its lock until the program ends: the
        // cache folder must outlive this object.
        static QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    }
    ~NoSpreadsheetProgram()
    {
        qputenv("PATH", m_path);
        qunsetenv("XDG_CACHE_HOME");
    }

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
};

// Every name in a folder, hidden ones included, in order.
QStringList entriesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The whole path typed into the save dialog's file-name box and 保存
// pressed, as a user does. The dialog takes a typed path as it stands, also
// one whose folder it cannot open itself (reached through another user's
// link, which the system may refuse to follow for the dialog).
void saveAs(QFileDialog& dialog, const QString& path)
{
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    QMetaObject::invokeMethod(&dialog, "accept");
}

// Exports a workbook and, the desktop having no program for it, saves it as
// `chosen` in the save dialog, answering yes when the dialog asks whether
// to replace a file of that name; `modals`, when given, the names of the
// modal windows shown.
report::ExportResult exportSavedAs(const QString& chosen, QStringList* modals = nullptr)
{
    QTimer replace;
    QObject::connect(&replace, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    replace.start(20);
    ui::ModalRecorder recorder;
    recorder.onModal = [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        saveAs(*dialog, chosen);
    };
    const report::ExportResult r = report::Export到Excel(QStringLiteral("SELECT 1 AS a"), QStringLiteral("表"));
    if (modals)
        *modals = recorder.names();
    return r;
}

} // namespace

class TestBusyWindow : public QObject {
    Q_OBJECT
private slots:
    void theWindow()
    {
        BusyScope busy;
        BusyWindow* w = BusyScope::window();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->objectName(), QStringLiteral("frm汇总数据"));
        QCOMPARE(w->windowTitle(), QStringLiteral("汇总数据"));
        QCOMPARE(w->size(), QSize(312, 107));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(w->parentWidget() == nullptr && !w->isModal());
        QVERIFY(!w->windowIcon().isNull());
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("正在汇总数据请稍候......"));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QString());
        // Centred on the screen (the window frame may shift it by its border).
        QVERIFY((w->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center()).manhattanLength() <= 6);
        // The animation: our own clip, 15 and 10 pixels in, the size of its frames, playing.
        const CAnimate& a = w->animation();
        QVERIFY(a.isPlaying());
        QCOMPARE(a.hWnd()->geometry(), QRect(15, 10, 64, 64));
        QCOMPARE(movieOf(a)->state(), QMovie::Running);
        QVERIFY(movieOf(a)->frameCount() > 8);
        // It moves on while a long loop ticks.
        const int first = movieOf(a)->currentFrameNumber();
        QTRY_VERIFY_WITH_TIMEOUT((busy::tick(), movieOf(a)->currentFrameNumber() != first), 2000);
        screenshot(w, QStringLiteral("frm汇总数据"));
    }

    // An error passing through the scope closes the window too.
    void closesWhenAnErrorPasses()
    {
        try {
            BusyScope busy;
            QVERIFY(BusyScope::window());
            throw std::runtime_error("failed");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!BusyScope::window());
    }

    void nestedScopesShowOneWindow()
    {
        BusyScope outer;
        BusyWindow* w = BusyScope::window();
        {
            BusyScope inner;
            QCOMPARE(BusyScope::window(), w);
        }
        QCOMPARE(BusyScope::window(), w);
        QVERIFY(w->animation().isPlaying());
    }

    void tickWithoutWindowDoesNothing()
    {
        QVERIFY(!BusyScope::window());
        busy::tick();
        BusyScope::tick();
    }

    // Settings before the widget exists are only stored; the widget is made with them.
    void settingsBeforeTheWidget()
    {
        QWidget parent;
        CAnimate a;
        a.setParent(&parent);
        a.setVisible(false);
        a.Move(5, 6, 70, 80);
        a.setLeft(7);
        QVERIFY(!a.hWnd());
        a.AniStop();  // nothing to stop
        QVERIFY(!a.hWnd());
        a.AniPlay();  // makes the widget; without a clip nothing plays
        QVERIFY(a.hWnd());
        QVERIFY(!a.isPlaying());
        QCOMPARE(a.hWnd()->geometry(), QRect(7, 6, 70, 80));
        QVERIFY(a.hWnd()->isHidden());
        a.Move(std::nullopt, 20);  // keeps the others
        QCOMPARE(a.hWnd()->geometry(), QRect(7, 20, 70, 80));
    }

    void fileAndResourceReplaceEachOther()
    {
        QWidget parent;
        CAnimate a;
        a.setParent(&parent);
        a.setResource(BusyWindow::clipResource());
        QVERIFY(a.isPlaying());
        a.setFileName(QStringLiteral("/nonexistent/clip.gif"));
        QCOMPARE(a.resource(), QString());
        QVERIFY(!a.isPlaying());  // a clip that cannot be opened plays nothing
        QVERIFY(!movieOf(a));
        a.setResource(BusyWindow::clipResource());
        QCOMPARE(a.fileName(), QString());
        QVERIFY(a.isPlaying());
        a.setAutoPlay(false);
        a.setResource(BusyWindow::clipResource());
        QVERIFY(!a.isPlaying());
        a.AniPlay();
        QVERIFY(a.isPlaying());
        a.AniStop();
        QVERIFY(!a.isPlaying());
        QCOMPARE(movieOf(a)->state(), QMovie::NotRunning);
    }

    // Changing a style while the clip plays makes the widget anew and plays from the first frame.
    void styleChangeWhilePlaying_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("transparent") << 0;
        QTest::newRow("centre") << 1;
        QTest::newRow("parent") << 2;
    }
    void styleChangeWhilePlaying()
    {
        QFETCH(int, style);
        QWidget parent, other;
        CAnimate a;
        a.setParent(&parent);
        a.setCenter(false);
        a.setResource(BusyWindow::clipResource());
        QTRY_VERIFY(movieOf(a)->currentFrameNumber() > 0);
        // The old widget is deleted; its address may be handed out again.
        const QPointer<QLabel> before = a.hWnd();
        if (style == 0)
            a.setTransparent(false);
        else if (style == 1)
            a.setCenter(true);
        else
            a.setParent(&other);
        QVERIFY(!before);
        QVERIFY(a.hWnd());
        QVERIFY(a.isPlaying());
        QCOMPARE(movieOf(a)->currentFrameNumber(), 0);
        QCOMPARE(a.hWnd()->parentWidget(), style == 2 ? &other : &parent);
    }

    // The export button: busy window while the workbook is written; when the
    // desktop has no program for it, a save dialog in the documents folder
    // keeps it where the user chooses and a message says where.
    void exportWithoutAProgramOffersToSave_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void exportWithoutAProgramOffersToSave()
    {
        QFETCH(bool, save);
        TestDb t;
        NoSpreadsheetProgram noProgram;
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        QTemporaryDir chosenFolder;
        const QString chosen = chosenFolder.filePath(QStringLiteral("我的导出.xlsx"));
        QString startFolder;
        modals.onModal = [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            startFolder = dialog->directory().absolutePath();
            if (save)
                saveAs(*dialog, chosen);
            else
                dialog->reject();
        };
        bool busyWhileQuerying = false;
        Database::instance().setStatementHook([&](const QString&) { busyWhileQuerying |= BusyScope::window() != nullptr; });
        const report::ExportResult r = report::Export到Excel(QStringLiteral("SELECT 1 AS a"), QStringLiteral("表"));
        Database::instance().setStatementHook(nullptr);
        QVERIFY(busyWhileQuerying);
        QVERIFY(!BusyScope::window());
        QVERIFY(!r.opened);
        QCOMPARE(modals.names(), QStringList{QStringLiteral("dlg保存工作簿")});
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(startFolder, QDir(QDir(documents).exists() ? documents : QDir::homePath()).absolutePath());
        if (!save) {
            QVERIFY(messages.messages.isEmpty());
            QVERIFY(!QFile::exists(chosen));
            return;
        }
        QCOMPARE(r.file, chosen);
        QFile kept(chosen);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.read(2), QByteArray("PK"));  // a workbook is a zip archive
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(messages.messages[0].text.endsWith(chosen));
        QCOMPARE(messages.messages[0].title, QStringLiteral("导出到Excel"));
        QCOMPARE(messages.messages[0].icon, MsgIcon::Information);
    }

    // The copy the save dialog keeps is written whole or not at all; when it
    // cannot be, the message names the file and says why in Chinese, and
    // nothing is left in the folder.
    void aFailedSaveIsToldInChinese_data()
    {
        QTest::addColumn<FolderFault::Kind>("fault");
        QTest::addColumn<qint64>("bytes"); // of the disk or the limit
        QTest::addColumn<QString>("why");
        QTest::newRow("ENOSPC: a full disk")
            << FolderFault::Kind::FullDisk << qint64(64 << 10) << QStringLiteral("磁盘空间不足");
        QTest::newRow("EFBIG: a file-size limit")
            << FolderFault::Kind::SizeLimit << qint64(1000) << QStringLiteral("文件超过允许的大小");
        QTest::newRow("EROFS: a read-only disk")
            << FolderFault::Kind::ReadOnlyDisk << qint64(0) << QStringLiteral("磁盘只读");
        QTest::newRow("EACCES: a read-only folder")
            << FolderFault::Kind::ReadOnlyFolder << qint64(0) << QStringLiteral("没有写入权限");
    }
    void aFailedSaveIsToldInChinese()
    {
        QFETCH(FolderFault::Kind, fault);
        QFETCH(qint64, bytes);
        QFETCH(QString, why);
        TestDb t;
        NoSpreadsheetProgram noProgram;
        QTemporaryDir chosenFolder;
        FolderFault faulty(fault, chosenFolder.path(), bytes);
        if (!faulty.unavailable().isEmpty())
            QSKIP(qPrintable(faulty.unavailable()));
        const QString chosen = chosenFolder.filePath(QStringLiteral("我的导出.xlsx"));
        QStringList before;
        ui::ModalRecorder modals;
        modals.onModal = [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            // Only the copy is held back: the export itself is written before.
            QVERIFY(faulty.arm());
            before = entriesOf(chosenFolder.path());
            saveAs(*dialog, chosen);
        };
        ui::MessageRecorder messages;
        const report::ExportResult r = report::Export到Excel(QStringLiteral("SELECT 1 AS a"), QStringLiteral("表"));
        faulty.disarm();
        QCOMPARE(modals.names(), QStringList { QStringLiteral("dlg保存工作簿") });
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].text,
            QStringLiteral("无法保存工作簿“%1”：%2。").arg(QDir::toNativeSeparators(chosen), why));
        QCOMPARE(messages.messages[0].title, QStringLiteral("导出到Excel"));
        QCOMPARE(messages.messages[0].icon, MsgIcon::Exclamation);
        QVERIFY(r.file != chosen);
        QCOMPARE(entriesOf(chosenFolder.path()), before);
    }

    // A folder link in a shared folder (as /tmp) is followed only when it
    // is the user's own: a copy saved through another user's link there,
    // which names the user's own folder, is refused and the user's file of
    // that name stays as it was, whatever the system's protected-links
    // setting.
    void savingThroughAFolderLinkInASharedFolder_data()
    {
        QTest::addColumn<bool>("othersLink");
        QTest::addColumn<int>("protect");
        for (const int protect : { 0, 1 }) {
            QTest::addRow("another user's link, protected links %d", protect) << true << protect;
            QTest::addRow("the user's own link, protected links %d", protect) << false << protect;
        }
    }
    void savingThroughAFolderLinkInASharedFolder()
    {
        QFETCH(bool, othersLink);
        QFETCH(int, protect);
        const ProtectedLinks setting(protect);
        if (const QString why = setting.whyNot(); !why.isEmpty())
            QSKIP(qPrintable(why));
        constexpr uid_t otherUser = 1234;
        TestDb t;
        NoSpreadsheetProgram noProgram;
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("我的"));
        const QString shared = dir.filePath(QStringLiteral("共享"));
        QVERIFY(QDir().mkpath(own) && QDir().mkpath(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const QString usersFile = own + QStringLiteral("/受害.xlsx");
        QFile earlier(usersFile);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("用户的工作簿") > 0);
        earlier.close();
        const QString link = shared + QStringLiteral("/目录链");
        QVERIFY(QFile::link(own, link));
        QVERIFY(::lchown(QFile::encodeName(link).constData(), othersLink ? otherUser : ::geteuid(), gid_t(-1)) == 0);
        const QString chosen = link + QStringLiteral("/受害.xlsx");
        ui::MessageRecorder messages;
        QStringList modals;
        const report::ExportResult r = exportSavedAs(chosen, &modals);
        QCOMPARE(modals, QStringList { QStringLiteral("dlg保存工作簿") });
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(entriesOf(own), QStringList { QStringLiteral("受害.xlsx") });
        QFile kept(usersFile);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        if (!othersLink) {
            QCOMPARE(r.file, chosen);
            QCOMPARE(messages.messages[0].icon, MsgIcon::Information);
            QCOMPARE(kept.read(2), QByteArray("PK")); // a workbook is a zip archive
            return;
        }
        QCOMPARE(messages.messages[0].text,
            QStringLiteral("无法保存工作簿“%1”：这是其他用户在共享文件夹中建立的链接。")
                .arg(QDir::toNativeSeparators(chosen)));
        QCOMPARE(messages.messages[0].icon, MsgIcon::Exclamation);
        QVERIFY(r.file != chosen);
        QCOMPARE(kept.readAll(), QByteArray("用户的工作簿"));
    }

    // The saved copy takes its own name's place alone: the user's files
    // beside it, though named as other programs name their work files,
    // stay as they were; a work file of ours that a killed save left goes.
    void savingBesideTheUsersHiddenFiles()
    {
        TestDb t;
        NoSpreadsheetProgram noProgram;
        QTemporaryDir chosenFolder;
        const QString chosen = chosenFolder.filePath(QStringLiteral("我的导出.xlsx"));
        const QStringList users { QStringLiteral(".我的导出.xlsx.backup"), QStringLiteral(".我的导出.xlsx.v2copy"),
            QStringLiteral(".我的导出.xlsx.Ab3xYz") };
        for (const QString& name : users + QStringList { QStringLiteral(".我的导出.xlsx.vrmx-a1B2c3") }) {
            QFile f(chosenFolder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(name.toUtf8()), name.toUtf8().size());
        }
        ui::MessageRecorder messages;
        const report::ExportResult r = exportSavedAs(chosen);
        QCOMPARE(r.file, chosen);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].icon, MsgIcon::Information);
        QStringList expected = users;
        expected << QStringLiteral("我的导出.xlsx");
        expected.sort();
        QCOMPARE(entriesOf(chosenFolder.path()).join(u' '), expected.join(u' '));
        for (const QString& name : users) {
            QFile f(chosenFolder.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), name.toUtf8());
        }
    }

    void exportErrorClosesTheBusyWindow()
    {
        TestDb t;
        QTemporaryDir out;
        qputenv("VRMX_EXPORT_DIR", out.path().toUtf8());
        QVERIFY_THROWS_EXCEPTION(DbError, report::Export到Excel(QStringLiteral("SELECT * FROM 没有的表"),
                                                                QStringLiteral("表")));
        qunsetenv("VRMX_EXPORT_DIR");
        QVERIFY(!BusyScope::window());
    }
};

QTEST_MAIN(TestBusyWindow)
#include "TestBusyWindow.moc"
