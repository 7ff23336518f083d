// What the user reads where the database cannot be written or is damaged,
// in the windows where he meets it: a save into a folder that takes no
// journal names the folder and what to do, apart from a read-only file; a
// damaged page met by a ledger, a report, a save or a list says the file is
// damaged and what to do, in the same words everywhere. Exact words, and no
// Latin word outside the names they quote.
#include "TestDocumentSupport.h"

#include "core/Commands.h"
#include "stock/ui/StockReportWindow.h"
#include "support/FileFaults.h"
#include "support/MaintSupport.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/StockReportSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace vrmx;
using namespace vrmx::test;
using namespace vrmx::test::docs;

namespace {

const QString Damaged = u"错误提示|数据库文件已损坏（页面的内容不正确）。"
                        u"请先用维护工具的“修复数据库”修复，或用“数据恢复”恢复备份。"_s;
const QString FolderNotWritable
    = u"错误提示|数据库所在的文件夹“%1”不能写入（没有写入权限），没有保存。"
      u"写入数据库时要在该文件夹中建立日志文件，请让管理员允许当前用户写入该文件夹后再试。"_s;

// A purchase receipt of 2 of `code` into `warehouse`, entered and saved as
// the user does.
void saveAReceipt(const QString& warehouse, const QString& code)
{
    DocWin d(u"采购收货"_s);
    d.click(u"CMD新增"_s);
    d.w.Txt仓库().setText(warehouse);
    d.box(u"Txt对方单位"_s)->setText(u"甲供应商"_s);
    d.pick(1, code, u"螺丝"_s, u"个"_s, u"1.50"_s);
    d.typeInto(1, 4, u"2"_s);
    d.click(u"CMD保存"_s);
}

} // namespace

class TestDatabaseMessages : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startUpMainWindows();
        Clock::setToday(QDate(2024, 3, 31));
    }

    void init()
    {
        m_db = std::make_unique<TestDb>();
        fixture(*m_db);
        // A year of receipts into 总仓, its goods of a category on its stock list.
        manyDocuments(600);
        db::exec(u"INSERT INTO 货品类别 VALUES ('五金')"_s);
        db::exec(u"UPDATE 货品资料 SET 货品类别 = '五金' WHERE 货品编码 LIKE 'M%'"_s);
        for (const QString& code : db::texts(u"SELECT 货品编码 FROM 货品资料 WHERE 货品编码 LIKE 'M%'"_s))
            m_db->stock(u"总仓"_s, code, 0, 0, 0);
        Session::app().GSname = u"星河贸易"_s;
        Session::app().YHname = Session::adminName();
        openMainWindow(QSize(1100, 700));
    }

    void cleanup() { closeMainWindow(); }

    // A co-writer's save killed in a shared folder, then his right to write
    // the database taken from him: the program, started, leaves the database
    // unopened and says to keep his journal, and what plays it back.
    void aCoWritersUnfinishedSaveIsKeptAtTheStart()
    {
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root");
        constexpr uid_t CoWriter = 1234;
        m_main.reset();
        Database::instance().close();
        const QString path = QFileInfo(m_db->path()).canonicalFilePath();
        const QString journal = path + u"-journal"_s;
        QVERIFY(::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 01777) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        QVERIFY(killedSave(path, CoWriter, CoWriter, { CoWriter }));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);

        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        {
            ui::Startup startup({ u"vrmx6.4"_s, u"--database"_s, path });
            QVERIFY(!startup.run());
        }
        QCOMPARE(messages.texts(),
            QStringList { u"数据库文件旁的“%1”是一次没有完成的保存留下的日志文件，留下它的用户现在不能写入数据库文件，"
                          u"数据库没有打开。请不要删除它，否则数据库会停留在保存了一半的状态：请让管理员恢复该用户"
                          u"写入数据库文件的权限，再打开一次数据库，程序会用它撤回这次保存。"_s.arg(journal) });
        QVERIFY2(latinWordsIn(messages.texts().constFirst()).isEmpty(), qPrintable(messages.texts().constFirst()));
        QVERIFY(QFileInfo(journal).size() > 0);
    }

    // Where the user meets the fault, and the page damaged: the leaf of a
    // table or index the window reads ("" for none), the last or one in
    // the middle; or the database's folder read-only.
    void toldWhereTheUserMeetsIt_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<bool>("lastLeaf");
        QTest::addColumn<QString>("told");
        QTest::newRow("a ledger shown, a page of the lines damaged")
            << u"ledger"_s << u"库存业务货品明细"_s << false << Damaged;
        QTest::newRow("a report opened, a page of the lines damaged")
            << u"report"_s << u"库存业务货品明细"_s << false << Damaged;
        QTest::newRow("a document saved, the page it writes its lines into damaged")
            << u"save"_s << u"库存业务货品明细"_s << true << Damaged;
        QTest::newRow("the goods list opened, a page of the goods damaged")
            << u"goods list"_s << u"货品资料"_s << false << Damaged;
        QTest::newRow("a document saved, the database's folder read-only")
            << u"save"_s << QString() << false << FolderNotWritable;
    }
    void toldWhereTheUserMeetsIt()
    {
        QFETCH(QString, where);
        QFETCH(QString, damaged);
        QFETCH(bool, lastLeaf);
        QFETCH(QString, told);
        const QString folder = QFileInfo(m_db->path()).absolutePath();
        std::optional<FolderFault> readOnly;
        if (damaged.isEmpty()) {
            readOnly.emplace(FolderFault::Kind::ReadOnlyFolder, folder);
            if (const QString why = readOnly->unavailable(); !why.isEmpty())
                QSKIP(qPrintable(why));
            QVERIFY(readOnly->arm());
            told = told.arg(QDir::toNativeSeparators(folder));
        } else {
            const QList<Leaf> leaves = leavesOf(damaged);
            QVERIFY(!leaves.isEmpty());
            damagePage(m_db->path(), (lastLeaf ? leaves.last() : leaves.at(leaves.size() / 2)).page);
            m_db->reopen();
        }
        ui::MessageRecorder messages;
        if (where == QLatin1String("ledger")) {
            QWidget* w = m_main->showWindow(u"frm库存明细表"_s, commands::Show::Child);
            QVERIFY(w);
            w->findChild<QComboBox*>()->setCurrentText(u"总仓"_s);
            clickButton(w, "Command4");

        } else if (where == QLatin1String("report")) {
            m_main->run(u"menu供应商供货汇总表"_s);
        } else if (where == QLatin1String("goods list")) {
            // Told once the list has shown the rows it could not read.
            m_main->run(u"menu货品资料"_s);
            QTRY_VERIFY(!messages.messages.isEmpty());
        } else {
            saveAReceipt(East, u"M001"_s);
        }
        if (readOnly)
            readOnly->disarm();
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(last(messages), told);
        QVERIFY2(latinWordsIn(messages.messages.last().text).isEmpty(), qPrintable(messages.messages.last().text));
    }
};

QTEST_MAIN(TestDatabaseMessages)
#include "TestDatabaseMessages.moc"
