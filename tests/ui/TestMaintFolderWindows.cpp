// The backup window frm备份 and the restore window frm恢复: the folder lists,
// the folder box, the presence line, and the backup and restore they start.
#include "app/windows/WindowCatalog.h"
#include "core/Database.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/DatabaseFile.h"
#include "maint/ui/FolderWindow.h"
#include "maint/ui/MaintMainWindow.h"
#include "support/MaintSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <functional>

using namespace vrmx;
using namespace vrmx::test;
using vrmx::maint::ui::FolderWindow;

namespace {

// A window of the tool by its name, as the main window opens it.
struct Opened {
    explicit Opened(const QString& name)
        : w(static_cast<FolderWindow*>(ui::WindowRegistry::instance().create(name, nullptr, true)))
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    template <typename T = QWidget> T* get(const char* name) { return w->findChild<T*>(QString::fromUtf8(name)); }
    QString box() { return get<QLineEdit>("Text1")->text(); }
    QString presence() { return get<QLabel>("Label2")->text(); }
    void start() { QTest::mouseClick(get<QPushButton>("Command1"), Qt::LeftButton); }
    // The texts of the folder list, each indented by its depth.
    QStringList folders()
    {
        QStringList out;
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            out << QString(depth, u' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        auto* list = get<QTreeWidget>("Dir1");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            walk(list->topLevelItem(i), 0);
        return out;
    }
    std::unique_ptr<FolderWindow> w;
};

// The column "ending" of a test run for a path typed without its closing
// "/" and with it.
void withAndWithoutClosingSlash()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("without /") << QString();
    QTest::newRow("with /") << QStringLiteral("/");
}

// The operator goes to another program and comes back to `window`: the
// desktop's activation leaves the program's windows for a window that is
// none of them, then comes back to `window`.
void toAnotherProgramAndBack(QWidget* window)
{
    QWindow elsewhere;
    elsewhere.show();
    elsewhere.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(!QApplication::activeWindow());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// The message boxes shown while it lives, as the user meets them: each one
// read and closed with its OK button once it is the modal window.
class MessageBoxes {
public:
    MessageBoxes()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow())
                return;
            texts << box->windowTitle() + u'|' + box->text();
            screenshot(box, QStringLiteral("frm备份-message-%1").arg(texts.size()));
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        m_poll.start(20);
    }
    QStringList texts;

private:
    QTimer m_poll;
};

} // namespace

class TestMaintFolderWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    QString m_startFolder;

private slots:
    void initTestCase()
    {
        ui::applyAppearance();
        app::registerMaintenanceWindows(ui::WindowRegistry::instance());
        m_startFolder = QDir::currentPath();
    }
    void init() { m_db = std::make_unique<TestDb>(); }
    void cleanup()
    {
        QDir::setCurrent(m_startFolder);
        m_db.reset();
    }

    void windows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("presence");
        QTest::newRow("backup") << QStringLiteral("frm备份") << QStringLiteral("数据备份")
                                << QStringLiteral("开始备份&B") << false;
        QTest::newRow("restore") << QStringLiteral("frm恢复") << QStringLiteral("数据恢复")
                                 << QStringLiteral("开始恢复&B") << true;
    }
    void windows()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, start);
        QFETCH(bool, presence);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("乙/甲"));
        QDir(dir.path()).mkpath(QStringLiteral("丙"));
        QDir::setCurrent(dir.path() + QStringLiteral("/乙"));
        Opened o(name);
        QCOMPARE(o.w->windowTitle(), caption);
        QCOMPARE(o.get<QLabel>("Label1")->text(), QStringLiteral("备份数据的目录："));
        QCOMPARE(o.get<QPushButton>("Command1")->text(), start);
        QCOMPARE(o.get<QPushButton>("Command2")->text(), QStringLiteral("退出&X"));
        QCOMPARE(o.get("Label2") != nullptr, presence);
        // The process's current folder, with "/" after it; the presence line
        // stays empty until the folder changes.
        QCOMPARE(o.box(), dir.path() + QStringLiteral("/乙/"));
        if (presence)
            QCOMPARE(o.presence(), QString());
        const QStringList chain = o.folders();
        QCOMPARE(chain.first(), QStringLiteral("/"));
        QCOMPARE(chain.last().trimmed(), QStringLiteral("甲"));
        QCOMPARE(chain.at(chain.size() - 2).trimmed(), QStringLiteral("乙"));
        QVERIFY(o.get<QComboBox>("Drive1")->count() >= 1);
        screenshot(o.w.get(), name);
        QTest::mouseClick(o.get<QPushButton>("Command2"), Qt::LeftButton);
        QVERIFY(!o.w->isVisible());
    }

    void folderBox_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("box");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("folder") << QStringLiteral("/tmp") << QStringLiteral("/tmp/");
    }
    void folderBox()
    {
        QFETCH(QString, folder);
        QFETCH(QString, box);
        QCOMPARE(FolderWindow::folderText(folder), box);
        Opened o(QStringLiteral("frm备份"));
        o.w->setFolder(folder);
        QCOMPARE(o.box(), box);
    }

    void doubleClickOpensAFolder()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("备份/二月"));
        QDir(dir.path()).mkpath(QStringLiteral("备份/一月"));
        Opened o(QStringLiteral("frm恢复"));
        o.w->setFolder(dir.path());
        auto* list = o.get<QTreeWidget>("Dir1");
        const QList<QTreeWidgetItem*> found
            = list->findItems(QStringLiteral("备份"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        const QRect cell = list->visualItemRect(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_COMPARE(o.box(), dir.path() + QStringLiteral("/备份/"));
        QCOMPARE(o.presence(), QStringLiteral("没有备份文件!"));
        QStringList tail = o.folders().mid(o.folders().size() - 3);
        for (QString& t : tail)
            t = t.trimmed();
        // Sub-folders in pinyin order (the programs run in the Chinese locale).
        QCOMPARE(tail, (QStringList{QStringLiteral("备份"), QStringLiteral("二月"), QStringLiteral("一月")}));
        // Enter opens the current folder too.
        list->setCurrentItem(list->findItems(QStringLiteral("二月"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(o.box(), dir.path() + QStringLiteral("/备份/二月/"));
    }

    void enterInTheFolderBoxMovesOnToTheStartButton()
    {
        Opened o(QStringLiteral("frm备份"));
        auto* box = o.get<QLineEdit>("Text1");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), o.get("Command1"));
    }

    // The restore window, open beside the main window, has the folder
    // list's path in its box again when the operator reaches it again from
    // the main window (by 数据恢复), and keeps a folder the operator typed
    // when he comes back to it from another program.
    void activationSetsTheBoxAgain_data()
    {
        QTest::addColumn<bool>("fromTheMainWindow");
        QTest::newRow("from the main window") << true;
        QTest::newRow("from another program") << false;
    }
    void activationSetsTheBoxAgain()
    {
        QFETCH(bool, fromTheMainWindow);
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        maint::ui::MaintMainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.entry(QStringLiteral("数据恢复"))->trigger();
        std::unique_ptr<QWidget> restore;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frm恢复") && w->isVisible())
                restore.reset(w);
        QVERIFY(restore);
        QVERIFY(QTest::qWaitForWindowActive(restore.get()));
        auto* box = restore->findChild<QLineEdit*>(QStringLiteral("Text1"));
        QCOMPARE(box->text(), dir.path() + u'/');
        box->setFocus();
        box->selectAll();
        typeCharacters(restore.get(), QStringLiteral("/别处/"));

        if (fromTheMainWindow) {
            main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main));
            main.entry(QStringLiteral("数据恢复"))->trigger();
            QVERIFY(QTest::qWaitForWindowActive(restore.get()));
        } else {
            toAnotherProgramAndBack(restore.get());
        }
        QCOMPARE(box->text(), fromTheMainWindow ? dir.path() + u'/' : QStringLiteral("/别处/"));
    }

    // A folder typed into the backup window stays there when the operator
    // goes to another program (to look up the folder's name) and comes back,
    // and 开始备份 writes the backup into it.
    void theTypedFolderIsKeptBackFromAnotherProgram()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("备份")));
        QDir::setCurrent(dir.path());
        Opened o(QStringLiteral("frm备份"));
        auto* box = o.get<QLineEdit>("Text1");
        const QString folder = dir.filePath(QStringLiteral("备份"));
        box->setFocus();
        box->selectAll();
        typeCharacters(o.w.get(), folder);
        toAnotherProgramAndBack(o.w.get());
        QCOMPARE(o.box(), folder);
        ui::MessageRecorder r;
        o.start();
        QCOMPARE(last(r), QStringLiteral("数据备份|数据备份完成！"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("备份/") + maint::backupFileName())).isFile());
        QVERIFY(!QFileInfo::exists(dir.filePath(maint::backupFileName())));
    }

    // A folder typed into the box stays there after the window's own
    // message box closes — a refusal, and "数据备份完成！" too, so a second
    // 开始备份 goes where the first went — until the window is activated
    // again from another window, which sets the folder list's path again.
    void theTypedFolderIsKept_data()
    {
        QTest::addColumn<QString>("typed"); // under the test's folder
        QTest::addColumn<QString>("told");
        QTest::newRow("refused: a missing folder")
            << QStringLiteral("没有的目录/") << QStringLiteral("Velmora库管|数据备份没有完成：");
        QTest::newRow("refused: a file") << QStringLiteral("文件.txt")
                                         << QStringLiteral("Velmora库管|数据备份没有完成：");
        QTest::newRow("backed up") << QStringLiteral("备份") << QStringLiteral("数据备份|数据备份完成！");
    }
    void theTypedFolderIsKept()
    {
        QFETCH(QString, typed);
        QFETCH(QString, told);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("备份")));
        QFile file(dir.filePath(QStringLiteral("文件.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("用户的文件") > 0);
        file.close();
        QDir::setCurrent(dir.path());
        Opened o(QStringLiteral("frm备份"));
        auto* box = o.get<QLineEdit>("Text1");
        const QString folder = dir.filePath(typed);
        box->setFocus();
        box->selectAll();
        typeCharacters(o.w.get(), folder);
        QCOMPARE(o.box(), folder);
        MessageBoxes boxes;
        for (int time = 1; time <= 2; ++time) {
            o.start();
            QCOMPARE(boxes.texts.size(), time);
            QVERIFY2(boxes.texts.last().startsWith(told), qPrintable(boxes.texts.last()));
            QVERIFY(QTest::qWaitForWindowActive(o.w.get()));
            QCOMPARE(o.box(), folder);
        }
        QVERIFY(!QFileInfo::exists(dir.filePath(maint::backupFileName())));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("备份/") + maint::backupFileName())).isFile(),
            typed == QStringLiteral("备份"));

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        o.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(o.w.get()));
        QCOMPARE(o.box(), dir.path() + u'/');
    }

    // A typed path that names a file is no folder, and is told so.
    void aFileIsNoFolder_data() { withAndWithoutClosingSlash(); }
    void aFileIsNoFolder()
    {
        QFETCH(QString, ending);
        QTemporaryDir dir;
        const QString notes = dir.filePath(QStringLiteral("笔记.txt"));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("用户的笔记") > 0);
        file.close();
        Opened o(QStringLiteral("frm备份"));
        o.get<QLineEdit>("Text1")->setText(notes + ending);
        ui::MessageRecorder r;
        o.start();
        QCOMPARE(last(r),
            QStringLiteral("Velmora库管|数据备份没有完成：\n“%1”不是文件夹。").arg(QDir::toNativeSeparators(notes)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("笔记.txt") });
    }

    // An empty box names the current folder, as a file name alone does: the
    // backup goes there, not into the root folder.
    void anEmptyBoxBacksUpIntoTheCurrentFolder()
    {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        const QString atRoot = QStringLiteral("/") + maint::backupFileName();
        QVERIFY(!QFileInfo::exists(atRoot));
        Opened o(QStringLiteral("frm备份"));
        o.get<QLineEdit>("Text1")->clear();
        ui::MessageRecorder r;
        o.start();
        const bool leftAtRoot = QFile::remove(atRoot);
        QCOMPARE(last(r), QStringLiteral("数据备份|数据备份完成！"));
        QVERIFY(!leftAtRoot);
        QVERIFY(QFileInfo(dir.filePath(maint::backupFileName())).isFile());
        OtherConnection copy(dir.filePath(maint::backupFileName()));
        QCOMPARE(copy.texts(QStringLiteral("PRAGMA integrity_check")), QStringList { QStringLiteral("ok") });
    }

    void backupWritesTheFileEachTime()
    {
        QTemporaryDir dir;
        Opened o(QStringLiteral("frm备份"));
        o.w->setFolder(dir.path());
        ui::MessageRecorder r;
        o.start();
        const QString file = dir.filePath(maint::backupFileName());
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(last(r), QStringLiteral("数据备份|数据备份完成！"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Information);
        // A second backup replaces the first without a question.
        m_db->warehouse(QStringLiteral("新仓"));
        o.start();
        QCOMPARE(r.messages.size(), 2);
        OtherConnection copy(file);
        QCOMPARE(copy.texts(QStringLiteral("SELECT 仓库名称 FROM 仓库资料")), QStringList{QStringLiteral("新仓")});
    }

    void backupIntoAFolderThatIsNotThere_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("with /") << QStringLiteral("/没有这个目录/");
        QTest::newRow("without /") << QStringLiteral("/没有这个目录");
    }
    void backupIntoAFolderThatIsNotThere()
    {
        QFETCH(QString, typed);
        Opened o(QStringLiteral("frm备份"));
        o.get<QLineEdit>("Text1")->setText(typed);
        ui::MessageRecorder r;
        o.start();
        QVERIFY(!QFileInfo::exists(QStringLiteral("/没有这个目录") + maint::backupFileName()));
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages[0].title, QStringLiteral("Velmora库管"));
        QCOMPARE(r.messages[0].icon, MsgIcon::Exclamation);
        QVERIFY2(r.messages[0].text.contains(QStringLiteral("/没有这个目录")), qPrintable(r.messages[0].text));
    }

    // A folder typed into the box, with its closing "/" or without it: the
    // backup goes into that folder, and the restore finds it there.
    void typedFolder_data() { withAndWithoutClosingSlash(); }
    void typedFolder()
    {
        QFETCH(QString, ending);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bk")));
        const QString typed = dir.filePath(QStringLiteral("bk")) + ending;
        const auto type = [&](Opened& o) {
            auto* box = o.get<QLineEdit>("Text1");
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, typed);
            QCOMPARE(o.box(), typed);
        };
        m_db->warehouse(QStringLiteral("东仓"));
        ui::MessageRecorder r;
        {
            Opened o(QStringLiteral("frm备份"));
            type(o);
            o.start();
        }
        QCOMPARE(last(r), QStringLiteral("数据备份|数据备份完成！"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("bk/") + maint::backupFileName())).isFile());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        m_db->warehouse(QStringLiteral("后加的仓"));
        Opened o(QStringLiteral("frm恢复"));
        type(o);
        o.start();
        QCOMPARE(last(r), QStringLiteral("数据恢复|恢复数据完成！"));
        QCOMPARE(db::texts(QStringLiteral("SELECT 仓库名称 FROM 仓库资料")), QStringList{QStringLiteral("东仓")});
    }

    void restore()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("空"));
        m_db->warehouse(QStringLiteral("东仓"));
        maint::backup(dir.filePath(maint::backupFileName()));
        m_db->warehouse(QStringLiteral("后加的仓"));

        Opened o(QStringLiteral("frm恢复"));
        ui::MessageRecorder r;
        o.w->setFolder(dir.filePath(QStringLiteral("空")));
        QCOMPARE(o.presence(), QStringLiteral("没有备份文件!"));
        o.start();
        QCOMPARE(last(r), QStringLiteral("Velmora库管|没有发现备份数据！"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Exclamation);
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 2);

        o.w->setFolder(dir.path());
        QCOMPARE(o.presence(), dir.filePath(maint::backupFileName()));
        screenshot(o.w.get(), QStringLiteral("frm恢复-found"));
        o.start();
        QCOMPARE(last(r), QStringLiteral("数据恢复|恢复数据完成！"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Information);
        QCOMPARE(db::texts(QStringLiteral("SELECT 仓库名称 FROM 仓库资料")), QStringList{QStringLiteral("东仓")});
    }

    // Opened on a folder that holds a backup: the presence line is empty
    // until the folder changes, and the restore works at once.
    void restoreAtOnceFromTheStartFolder()
    {
        QTemporaryDir dir;
        m_db->warehouse(QStringLiteral("东仓"));
        maint::backup(dir.filePath(maint::backupFileName()));
        m_db->warehouse(QStringLiteral("后加的仓"));
        QDir::setCurrent(dir.path());
        Opened o(QStringLiteral("frm恢复"));
        QCOMPARE(o.presence(), QString());
        ui::MessageRecorder r;
        o.start();
        QCOMPARE(last(r), QStringLiteral("数据恢复|恢复数据完成！"));
        QCOMPARE(db::texts(QStringLiteral("SELECT 仓库名称 FROM 仓库资料")), QStringList{QStringLiteral("东仓")});
        QCOMPARE(o.presence(), QString());
    }

    void restoreOfABadFileSaysNothingChanged_data()
    {
        QTest::addColumn<bool>("laterRelease"); // else a file that is no database
        QTest::addColumn<QString>("reason");
        QTest::newRow("no database") << false << QStringLiteral("不是本系统的备份文件");
        QTest::newRow("a later release") << true << QStringLiteral("备份文件属于更新的版本");
    }
    void restoreOfABadFileSaysNothingChanged()
    {
        QFETCH(bool, laterRelease);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        if (laterRelease) {
            maint::backup(dir.filePath(maint::backupFileName()));
            OtherConnection later(dir.filePath(maint::backupFileName()));
            QVERIFY(later.exec(QStringLiteral("PRAGMA user_version = 99")));
        } else {
            QFile bad(dir.filePath(maint::backupFileName()));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("no database");
            bad.close();
        }
        m_db->warehouse(QStringLiteral("东仓"));
        Opened o(QStringLiteral("frm恢复"));
        o.w->setFolder(dir.path());
        ui::MessageRecorder r;
        o.start();
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages[0].title, QStringLiteral("Velmora库管"));
        QVERIFY2(r.messages[0].text.startsWith(QStringLiteral("数据没有恢复，数据库保持原样：\n"))
                && r.messages[0].text.contains(reason),
            qPrintable(r.messages[0].text));
        QCOMPARE(rowCount(QStringLiteral("仓库资料")), 1);
    }

    // A backup whose index of the lines no longer matches them (its stored
    // definition names another column): the restore is refused, naming the
    // first findings of the integrity check. Where the check stopped at its
    // limit, "等" ends them, never the limit told as their number; where it
    // did not, their true number.
    void aDamagedBackupNamesItsFirstFindings_data()
    {
        QTest::addColumn<int>("documents"); // of five lines each
        QTest::addColumn<QString>("ending");
        QTest::newRow("400 lines, more than the check names") << 80 << QStringLiteral("……等");
        QTest::newRow("10 lines") << 2 << QStringLiteral("……（共10项）");
    }
    void aDamagedBackupNamesItsFirstFindings()
    {
        QFETCH(int, documents);
        QFETCH(QString, ending);
        QTemporaryDir dir;
        manyDocuments(documents);
        const QString file = dir.filePath(maint::backupFileName());
        maint::backup(file);
        {
            OtherConnection damaged(file);
            QVERIFY(
                damaged.exec(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                                            "'CREATE INDEX 库存业务货品明细_单号 ON 库存业务货品明细 (货品编码)' "
                                            "WHERE name = '库存业务货品明细_单号'; PRAGMA writable_schema = OFF;")));
        }
        m_db->warehouse(QStringLiteral("东仓"));
        Opened o(QStringLiteral("frm恢复"));
        o.w->setFolder(dir.path());
        ui::MessageRecorder r;
        o.start();
        QStringList told { QStringLiteral("Velmora库管|数据没有恢复，数据库保持原样："),
            QStringLiteral("备份文件已损坏，不能恢复：") };
        for (int row = 1; row <= 5; ++row)
            told << QStringLiteral("索引“库存业务货品明细_单号”缺少第%1行").arg(row);
        told << ending;
        QCOMPARE(last(r), told.join(u'\n'));
        QVERIFY2(latinWordsIn(r.messages.last().text).isEmpty(), qPrintable(r.messages.last().text));
        QVERIFY(db::exists(QStringLiteral("SELECT 1 FROM 仓库资料 WHERE 仓库名称 = '东仓'")));
    }
};

QTEST_MAIN(TestMaintFolderWindows)
#include "TestMaintFolderWindows.moc"
