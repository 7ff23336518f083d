// The maintenance main window: its menu as the operator sees it, the windows
// it opens by name and the questions and messages of each operation.
#include "app/windows/WindowCatalog.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/ui/Modal.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/DatabaseFile.h"
#include "maint/ui/MaintMainWindow.h"
#include "support/FileFaults.h"
#include "support/MaintSupport.h"
#include "support/ui/UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace vrmx;
using namespace vrmx::test;
using namespace Qt::StringLiterals;
using vrmx::maint::ui::MaintMainWindow;

// Registers the enums with Qt's meta-type system so they can serve as QTest::addColumn types and
// be read with QFETCH.
Q_DECLARE_METATYPE(vrmx::MsgIcon)
Q_DECLARE_METATYPE(vrmx::ui::Answer)

namespace {

// Joins title and text with a bar, which is the form the tests use to compare whole messages.
QString message(const ui::Message& m)
{
    return m.title + u'|' + m.text;
}

// Every recorded message in that title|text form, in the order the messages were shown.
QStringList messages(const ui::MessageRecorder& r)
{
    QStringList out;
    for (const ui::Message& m : r.messages)
        out << message(m);
    return out;
}

QMenu* systemMenu(MaintMainWindow& w)
{
    // Looks up the system menu by its object name. The result is null if no such menu exists.
    return w.findChild<QMenu*>(QStringLiteral("系统"));
}

} // namespace

class TestMaintMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;

private slots:
    void initTestCase()
    {
        ui::applyAppearance();
        app::registerMaintenanceWindows(ui::WindowRegistry::instance());
    }
    // Each test gets its own TestDb. Windows are shown through ShownWindow, and recorders capture
    // the messages and modal windows.
    void init() { m_db = std::make_unique<TestDb>(); }
    void cleanup()
    {
        // Restore windows are modeless and can outlive the main window, as the restore test shows,
        // so they are deleted here. QPointer covers a window that is already gone.
        QList<QPointer<QWidget>> restores;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frm恢复"))
                restores << w;
        for (const QPointer<QWidget>& w : restores)
            delete w.data();
        m_db.reset();
    }

    void windowAndMenuAsGiven()
    {
        ShownWindow<MaintMainWindow> m;
        QCOMPARE(m.w.objectName(), QStringLiteral("frmMain"));
        QCOMPARE(m.w.windowTitle(), QStringLiteral("Velmora软件"));
        // Equal minimum and maximum sizes make the window fixed-size. Together with the missing
        // minimise and maximise hints, it cannot be resized.
        QCOMPARE(m.w.minimumSize(), m.w.maximumSize());
        QVERIFY(!(m.w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QMenu* menu = systemMenu(m.w);
        // The menu bar holds exactly one action: the system menu's own.
        QCOMPARE(m.w.menuBar()->actions(), QList<QAction*> { menu->menuAction() });
        QCOMPARE(menu->title(), QStringLiteral("系统 [&S]"));
        QStringList entries;
        // Each entry becomes objectName|text, with - for a separator and |disabled or |tick added.
        // One list comparison then checks order, captions, separators, enabled state and
        // checkability together.
        for (QAction* a : menu->actions())
            entries << a->objectName() + u'|' + (a->isSeparator() ? QStringLiteral("-") : a->text())
                    + (a->isEnabled() ? QString() : QStringLiteral("|disabled"))
                    + (a->isCheckable() ? QStringLiteral("|tick") : QString());
        // Captions are compared exactly as given, including the double space before &A and the
        // bracketed accelerators of the last entries.
        QCOMPARE(entries,
            (QStringList {
                u"数据备份|数据备份 &B"_s,
                u"数据恢复|数据恢复 &R"_s,
                u"压缩数据库|压缩数据库 &C"_s,
                u"修复|修复数据库 &P"_s,
                u"menu数据升级|数据升级 &U"_s,
                u"A|-"_s,
                u"menu网络设置|网络设置 &N|disabled"_s,
                u"用户资料|用户资料 &O"_s,
                u"B|-"_s,
                u"业务单据清除|业务单据靖除 &W"_s,
                u"货品资料清除|货品资料清除 &H"_s,
                u"dd|-"_s,
                u"menu允许负库存|允许负库存  &A|tick"_s,
                u"修改密码|修改管理员密码 [&M]"_s,
                u"dcd|-"_s,
                u"退出|退出 [&X]"_s,
            }));
        // Centred on the screen.
        const QRect screen = m.w.screen()->availableGeometry();
        // Only the horizontal centre is compared, and one pixel is allowed for rounding an odd
        // width.
        QVERIFY(qAbs(m.w.frameGeometry().center().x() - screen.center().x()) <= 1);
    }

    void opensTheToolsWindowsByName_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        // Each row triggers one menu entry and expects exactly one modal window with the given
        // object name.
        QTest::newRow("backup") << QStringLiteral("数据备份") << QStringLiteral("frm备份");
        QTest::newRow("users") << QStringLiteral("用户资料") << QStringLiteral("frm用户");
        QTest::newRow("password") << QStringLiteral("修改密码") << QStringLiteral("frm修改密码");
    }
    void opensTheToolsWindowsByName()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        ShownWindow<MaintMainWindow> m;
        ui::ModalRecorder modals;
        m.w.entry(entry)->trigger();
        // names() lists the modal windows in the order they opened, so an extra or a missing
        // window fails.
        QCOMPARE(modals.names(), QStringList { window });
    }

    void restoreWindowStaysBesideTheMainWindow()
    {
        ui::ModalRecorder modals;
        // Created on the heap with WA_DeleteOnClose so that triggering 退出 deletes it and the
        // QPointer becomes null.
        QPointer<MaintMainWindow> main = new MaintMainWindow;
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
        main->entry(QStringLiteral("数据恢复"))->trigger();
        // The entry is triggered twice, and the second trigger must not add a second restore
        // window.
        main->entry(QStringLiteral("数据恢复"))->trigger();
        QWidgetList restores;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frm恢复") && w->isVisible())
                restores << w;
        QCOMPARE(restores.size(), 1);
        // The restore window neither passes through a modal call nor is modal itself.
        QVERIFY(modals.names().isEmpty());
        QVERIFY(!restores[0]->isModal());
        QPointer<QWidget> restore = restores[0];
        // Exiting removes the main window, but the restore window must stay visible. cleanup
        // deletes it later.
        main->entry(QStringLiteral("退出"))->trigger();
        QTRY_VERIFY(!main);
        QVERIFY(restore && restore->isVisible());
    }

    void negativeStockTick_data()
    {
        QTest::addColumn<QString>("stored"); // before the window opens; empty: no property
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("afterClick");
        // Each row gives the stored value, the tick shown on opening and the tick after one click.
        // With no property row at all, the tick starts cleared, stays cleared when clicked and
        // writes no row.
        QTest::newRow("allowed") << QStringLiteral("1") << true << false;
        QTest::newRow("not allowed") << QStringLiteral("0") << false << true;
        QTest::newRow("no property") << QString() << false << false;
    }
    void negativeStockTick()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        QFETCH(bool, afterClick);
        // An empty stored value means the whole 数据库属性 table is emptied, not that false is stored.
        if (stored.isEmpty())
            db::exec(QStringLiteral("DELETE FROM 数据库属性"));
        else
            dbprop::set(dbprop::AllowNegativeStock, stored == QLatin1String("1"));
        ShownWindow<MaintMainWindow> m;
        QAction* tick = m.w.entry(QStringLiteral("menu允许负库存"));
        QCOMPARE(tick->isChecked(), shown);
        tick->trigger();
        QCOMPARE(tick->isChecked(), afterClick);
        // With no property row, none may be created. Otherwise the stored value must follow the
        // tick.
        if (stored.isEmpty())
            QCOMPARE(rowCount(QStringLiteral("数据库属性")), 0);
        else
            QCOMPARE(dbprop::get(dbprop::AllowNegativeStock), afterClick);
        // A second click must return the tick to its opening state.
        tick->trigger();
        QCOMPARE(tick->isChecked(), shown);
    }

    void clearingAsksFirst_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<ui::Answer>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("done");
        const QString documents = QStringLiteral("业务单据都要被删除,并将当前库存量转为期初库存量,确认执行吗？");
        const QString goods = QStringLiteral("货品资料清除后,所有货品资料以及业务单据都要被删除确认执行吗？");
        // Each of the two clearings runs once with Cancel and once with OK. An empty done string
        // means nothing may change.
        QTest::newRow("documents, cancel")
            << QStringLiteral("业务单据清除") << ui::Answer::Cancel << documents << QString();
        QTest::newRow("documents, ok") << QStringLiteral("业务单据清除") << ui::Answer::Ok << documents
                                       << QStringLiteral("Velmora库管|业务单据清除完毕");
        QTest::newRow("goods, cancel") << QStringLiteral("货品资料清除") << ui::Answer::Cancel << goods << QString();
        QTest::newRow("goods, ok") << QStringLiteral("货品资料清除") << ui::Answer::Ok << goods
                                   << QStringLiteral("Velmora库管|货品资料清除完毕");
    }
    void clearingAsksFirst()
    {
        QFETCH(QString, entry);
        QFETCH(ui::Answer, answer);
        QFETCH(QString, question);
        QFETCH(QString, done);
        // One warehouse, one goods item with stock and one document with one line give both
        // clearings something to remove.
        m_db->warehouse(QStringLiteral("东仓"));
        m_db->goods(QStringLiteral("A"), QStringLiteral("甲"));
        m_db->stock(QStringLiteral("东仓"), QStringLiteral("A"), 1, 2, 5);
        m_db->document(QStringLiteral("CG-2024-01-02-0001"), QDate(2024, 1, 2), QStringLiteral("东仓"),
            QStringLiteral("采购收货"), QStringLiteral("入库"), QString(), { { QStringLiteral("A"), 2, 4, 8 } });
        // Taken before the window opens and compared after a cancel to show that nothing changed.
        const QString before = snapshot();
        ShownWindow<MaintMainWindow> m;
        ui::MessageRecorder r;
        // The first question is answered with this row's answer.
        r.answers = { answer };
        m.w.entry(entry)->trigger();
        // value(0) returns a default Message when nothing was recorded, so a missing question
        // fails the comparison instead of crashing.
        QCOMPARE(r.messages.value(0).text, question);
        QCOMPARE(r.messages.value(0).title, QStringLiteral("清除确认"));
        QCOMPARE(r.messages.value(0).icon, MsgIcon::Question);
        QCOMPARE(r.messages.value(0).buttons, ui::Buttons::OkCancel);
        if (done.isEmpty()) {
            QCOMPARE(r.messages.size(), 1);
            QCOMPARE(snapshot(), before);
            return;
        }
        // After OK exactly one more message follows, the completion notice, and it carries an
        // information icon.
        QCOMPARE(messages(r).mid(1), QStringList { done });
        QCOMPARE(r.messages.value(1).icon, MsgIcon::Information);
        QCOMPARE(rowCount(QStringLiteral("库存业务")), 0);
        // Both clearings leave no 库存业务 rows. Clearing documents keeps the goods row, and clearing
        // goods removes it too.
        QCOMPARE(rowCount(QStringLiteral("货品资料")), entry == QStringLiteral("业务单据清除") ? 1 : 0);
    }

    void clearingThatFailsSaysSo()
    {
        m_db->warehouse(QStringLiteral("东仓"));
        m_db->goods(QStringLiteral("A"), QStringLiteral("甲"));
        // Another connection holds the write lock while the clearing runs. The lock is released
        // only after the trigger returns.
        shortBusyWait();
        OtherConnection other(m_db->path());
        other.holdWriteLock();
        ShownWindow<MaintMainWindow> m;
        ui::MessageRecorder r;
        m.w.entry(QStringLiteral("货品资料清除"))->trigger();
        other.release();
        // Two messages: the question, then a notice whose text starts with the fixed lead and a
        // newline before the details. The goods row must still be there.
        QCOMPARE(r.messages.size(), 2);
        QCOMPARE(r.messages[1].title, QStringLiteral("Velmora库管"));
        QCOMPARE(r.messages[1].icon, MsgIcon::Exclamation);
        QVERIFY2(r.messages[1].text.startsWith(QStringLiteral("没有清除任何数据：\n")), qPrintable(r.messages[1].text));
        QCOMPARE(rowCount(QStringLiteral("货品资料")), 1);
    }

    void compactAndRepair_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("title");
        QTest::addColumn<MsgIcon>("icon");
        QTest::addColumn<QString>("text"); // the message starts with it
        QTest::newRow("compact") << QStringLiteral("压缩数据库") << QString() << QStringLiteral("压缩完成")
                                 << MsgIcon::Information << QStringLiteral("数据库压缩完成！");
        // While another connection holds the lock, compaction reports under the program title with
        // an information icon, not an exclamation.
        QTest::newRow("compact while locked")
            << QStringLiteral("压缩数据库") << QStringLiteral("lock") << QStringLiteral("Velmora库管")
            << MsgIcon::Information << QStringLiteral("其他程序正在写入数据库");
        // %1 is filled in with the database folder, in native separators, before the comparison.
        QTest::newRow("compact, the database's folder read-only")
            << QStringLiteral("压缩数据库") << QStringLiteral("read-only folder") << QStringLiteral("Velmora库管")
            << MsgIcon::Information
            << QStringLiteral("数据库所在的文件夹“%1”不能写入（没有写入权限），本次操作没有完成。"
                              "写入数据库时要在该文件夹中建立日志文件，请让管理员允许当前用户写入该文件夹后再试。");
        QTest::newRow("repair, sound") << QStringLiteral("修复") << QString() << QStringLiteral("修复")
                                       << MsgIcon::Information << QStringLiteral("修复完成！");
        // A detail row without its document is reported as an error naming the table. The test
        // also checks that the message ends with the advice to restore from a backup.
        QTest::newRow("repair, dangling line")
            << QStringLiteral("修复") << QStringLiteral("dangling") << QStringLiteral("Velmora库管")
            << MsgIcon::Exclamation << QStringLiteral("数据库文件有错误：\n表“库存业务货品明细”");
    }
    void compactAndRepair()
    {
        QFETCH(QString, entry);
        QFETCH(QString, fault);
        QFETCH(QString, title);
        QFETCH(MsgIcon, icon);
        QFETCH(QString, text);
        std::unique_ptr<OtherConnection> other;
        if (fault == QLatin1String("lock")) {
            shortBusyWait();
            other = std::make_unique<OtherConnection>(m_db->path());
            other->holdWriteLock();
        }
        // Foreign keys are switched off only for the insert, so that the dangling row can be
        // written, and are switched on again straight after.
        if (fault == QLatin1String("dangling"))
            Database::instance().execScript(QStringLiteral(
                "PRAGMA foreign_keys = OFF; INSERT INTO 库存业务货品明细 (单号, 货品编码) VALUES ('X', 'Y'); "
                "PRAGMA foreign_keys = ON;"));
        // Held in an optional so the fault exists only in its own row. disarm runs right after the
        // trigger so the folder can be written again.
        std::optional<FolderFault> readOnly;
        if (fault == QLatin1String("read-only folder")) {
            const QString folder = QFileInfo(m_db->path()).absolutePath();
            text = text.arg(QDir::toNativeSeparators(folder));
            readOnly.emplace(FolderFault::Kind::ReadOnlyFolder, folder);
            // Where the platform cannot make a folder read-only, the row is skipped with the
            // reason unavailable gives.
            if (const QString why = readOnly->unavailable(); !why.isEmpty())
                QSKIP(qPrintable(why));
            QVERIFY(readOnly->arm());
        }
        ShownWindow<MaintMainWindow> m;
        ui::MessageRecorder r;
        m.w.entry(entry)->trigger();
        if (readOnly)
            readOnly->disarm();
        // Every row expects exactly one message, and its text must begin with the row's text.
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages[0].title, title);
        QCOMPARE(r.messages[0].icon, icon);
        QVERIFY2(r.messages[0].text.startsWith(text), qPrintable(r.messages[0].text));
        if (fault == QLatin1String("dangling"))
            QVERIFY(r.messages[0].text.endsWith(QStringLiteral("请用“数据恢复”从备份中恢复数据。")));
    }

    // What 修复数据库 tells of a damaged file: "修复完成！" and where the damaged
    // file was kept when every row came back; with rows lost, what each
    // table lost and the advice, the definitions made anew from the program's
    // named; another
    // program in the way as a failure under the product's title.
    void repairTellsWhatItDid_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("title");
        QTest::addColumn<MsgIcon>("icon");
        QTest::addColumn<QString>("text"); // %1 the rows lost, %2 the damaged file kept; the busy refusal's start
        QTest::newRow("an index, every row back")
            << u"index"_s << u"修复"_s << MsgIcon::Information << u"修复完成！\n损坏的数据库文件已保存为“%2”。"_s;
        QTest::newRow("a page of document lines")
            << u"lines"_s << u"修复"_s << MsgIcon::Exclamation
            << u"修复完成！\n表“库存业务货品明细”有%1条记录无法读出\n损坏的数据库文件已保存为“%2”。\n"
               "请核对库存数量：业务单据可能与库存数量不再相符。"_s;
        QTest::newRow("the master table")
            << u"master"_s << u"修复"_s << MsgIcon::Exclamation
            << u"修复完成！\n数据库的表目录已损坏，以下定义已按本程序重建：表“仓库资料”、表“来往单位资料”、"
               "表“计量单位”、表“货品类别”、表“部门资料”、表“货品组成”\n"_s;
        QTest::newRow("another program writing")
            << u"lock"_s << u"Velmora库管"_s << MsgIcon::Exclamation << u"其他程序正在写入数据库"_s;
    }
    void repairTellsWhatItDid()
    {
        QFETCH(QString, fault);
        QFETCH(QString, title);
        QFETCH(MsgIcon, icon);
        QFETCH(QString, text);
        // With 600 documents, each table spans enough leaf pages for the leaves picked below.
        // value() returns a default Leaf for an index that does not exist.
        manyDocuments(600);
        const QString lines = QStringLiteral("库存业务货品明细");
        int lost = 0;
        std::unique_ptr<OtherConnection> other;
        if (fault == QLatin1String("lines")) {
            // The sixth leaf of the lines table. Its cell count is the number of rows the message
            // must report as unreadable.
            const Leaf leaf = leavesOf(lines).value(5);
            lost = leaf.cells;
            damagePage(m_db->path(), leaf.page);
        } else if (fault == QLatin1String("master")) {
            // The second leaf of the schema table. Damage there loses table definitions, and the
            // expected list of rebuilt tables is checked only as a prefix.
            damagePage(m_db->path(), leavesOf(QStringLiteral("sqlite_schema")).value(1).page);
        } else {
            // The remaining rows, index and lock, both damage the third leaf of 库存业务货品明细_单号.
            damagePage(m_db->path(), leavesOf(QStringLiteral("库存业务货品明细_单号")).value(2).page);
        }
        if (fault == QLatin1String("master")) {
            // The file is opened by the repair, as the tool keeps it closed.
            Database::instance().close();
            Session::app().DBpath = m_db->path();
        } else {
            // For the other faults, the test database is reopened on the damaged file.
            m_db->reopen();
        }
        if (fault == QLatin1String("lock")) {
            shortBusyWait();
            other = std::make_unique<OtherConnection>(m_db->path());
            other->holdWriteLock();
        }
        ShownWindow<MaintMainWindow> m;
        ui::MessageRecorder r;
        m.w.entry(QStringLiteral("修复"))->trigger();
        if (other)
            other->release();
        // Kept copies are found by the 仓库管理.mdb.损坏-* pattern. The suffix is not known ahead of
        // time, so the name is read back from the folder.
        const QStringList kept = QDir(m_db->folder()).entryList({ QStringLiteral("仓库管理.mdb.损坏-*") }, QDir::Files);
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages[0].title, title);
        QCOMPARE(r.messages[0].icon, icon);
        QCOMPARE(r.messages[0].buttons, ui::Buttons::Ok);
        // kept.value(0) gives an empty name when nothing was kept, as in the lock row, where copy
        // is then not used.
        const QString copy = QDir::toNativeSeparators(m_db->folder() + u'/' + kept.value(0));
        // For example, if the damaged leaf held 37 cells, %1 becomes 37 and %2 becomes the kept
        // copy's native path.
        if (fault == QLatin1String("lines"))
            text = text.arg(lost).arg(copy);
        else if (fault == QLatin1String("index"))
            text = text.arg(copy);
        // The lock and master texts are compared only as a start. The other two rows must match in
        // full.
        if (fault == QLatin1String("lock") || fault == QLatin1String("master"))
            QVERIFY2(r.messages[0].text.startsWith(text), qPrintable(r.messages[0].text));
        else
            QCOMPARE(r.messages[0].text, text);
        // int(bool) gives 1 kept copy for every row except lock, where none may be kept.
        QCOMPARE(kept.size(), int(fault != QLatin1String("lock")));
    }

    void upgrade_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("older database") << false;
        QTest::newRow("another program holds it") << true;
    }
    void upgrade()
    {
        QFETCH(bool, locked);
        // The shared TestDb is dropped. This test builds its own database in an older format in a
        // temporary folder.
        m_db.reset();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("仓库管理.mdb"));
        createOlderDatabase(path);
        shortBusyWait();
        // The other connection opens in both rows but takes the write lock only when locked is
        // set.
        OtherConnection other(path);
        if (locked)
            other.holdWriteLock();
        {
            ShownWindow<MaintMainWindow> m;
            // On the older database, the negative-stock tick starts cleared.
            QVERIFY(!m.w.entry(QStringLiteral("menu允许负库存"))->isChecked());
            ui::MessageRecorder r;
            m.w.entry(QStringLiteral("menu数据升级"))->trigger();
            // Always two messages: first the warning to close every other user, then the outcome.
            QCOMPARE(r.messages.size(), 2);
            QCOMPARE(message(r.messages[0]),
                QStringLiteral("vrmxmaint|在升级数据之前，请关闭其它所有使用窗口包括网络中的其它终端，"
                               "否则数据升级不能正常完成！"));
            QCOMPARE(r.messages[0].icon, MsgIcon::Information);
            QCOMPARE(r.messages[0].buttons, ui::Buttons::Ok);
            if (locked) {
                QCOMPARE(r.messages[1].title, QStringLiteral("Velmora库管"));
                QVERIFY2(r.messages[1].text.startsWith(QStringLiteral("数据升级没有完成，数据库没有改动：")),
                    qPrintable(r.messages[1].text));
                // A refused upgrade leaves the user version at 0. A finished one raises it to
                // schema::Version.
                QCOMPARE(schema::userVersion(), 0);
            } else {
                QCOMPARE(message(r.messages[1]), QStringLiteral("vrmxmaint|数据升级完毕!"));
                QCOMPARE(r.messages[1].icon, MsgIcon::Information);
                QCOMPARE(schema::userVersion(), schema::Version);
            }
        }
        // Released and closed only after the window is gone, so the next test meets neither a lock
        // nor an open connection.
        other.release();
        Database::instance().close();
    }

    void menuScreenshot()
    {
        ShownWindow<MaintMainWindow> m;
        screenshot(&m.w, QStringLiteral("maint-main"));
        QMenu* menu = systemMenu(m.w);
        // Setting the active action drops the menu down without a click. The menu is a separate
        // popup that must be exposed before it is grabbed.
        m.w.menuBar()->setActiveAction(menu->menuAction());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The window with its menu dropped down, as the operator sees it.
        const QPoint at = m.w.mapFromGlobal(menu->geometry().topLeft());
        // The canvas must fit both the window and the popup, which can extend past the window's
        // edge. For example, a 400×120 window with a 200×250 menu at (10, 20) gives max(400, 210)
        // by max(120, 270), which is 400×270.
        QPixmap shot(QSize(qMax(m.w.width(), at.x() + menu->width()), qMax(m.w.height(), at.y() + menu->height())));
        // White fills the area that neither grab covers.
        shot.fill(Qt::white);
        QPainter p(&shot);
        p.drawPixmap(0, 0, m.w.grab());
        p.drawPixmap(at, menu->grab());
        p.end();
        // The composed pixmap goes into a QLabel because screenshot takes a widget.
        QLabel picture;
        picture.setPixmap(shot);
        picture.resize(shot.size());
        screenshot(&picture, QStringLiteral("maint-main-menu"));
        // Closed so that the popup does not stay open into the next test.
        menu->close();
    }
};

QTEST_MAIN(TestMaintMainWindow)
#include "TestMaintMainWindow.moc"
