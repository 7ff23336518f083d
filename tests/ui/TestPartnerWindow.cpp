/*
 * Tests the partner window (frm来往单位) end to end. Each test makes a fresh TestDb, usually filled by
 * fixture with three partners, and opens the window through test::ShownWindow. The test drives it
 * by clicks and keys, while MessageRecorder collects message boxes and feeds them queued answers,
 * and ModalRecorder's onModal handles the query and print dialogs in place of the user. Results
 * are read from the window's list and boxes, and from the database through partners::load,
 * db::exists and row counts. main hands the arguments to test::runLockHolder before any test runs,
 * so the lock test can hold a record from a QProcess; printing writes PDFs into a temporary folder
 * that pdftotext reads back.
 */
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/Messages.h"
#include "core/ui/Startup.h"
#include "core/ui/Modal.h"
#include "core/ui/report/ReportPreview.h"
#include "masterdata/Partners.h"
#include "masterdata/RecordLock.h"
#include "masterdata/ui/PartnerWindow.h"
#include "support/ExternalTools.h"
#include "support/LockHolder.h"
#include "support/TestDb.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <optional>

using namespace vrmx;
using namespace vrmx::masterdata;
using vrmx::masterdata::ui::PartnerWindow;
using vrmx::ui::Answer;
using vrmx::test::last;
using vrmx::ui::MessageRecorder;

namespace {

// Three partners: two customers and one supplier. The name with a quote, percent sign and
// underscore tests the query's literal matching. Only 乙客户 gets a mobile number and an address, so
// queries on those columns find exactly that partner.
void fixture(test::TestDb& t)
{
    t.partner(QStringLiteral("乙客户"), QStringLiteral("客户"));
    t.partner(QStringLiteral("甲供应商"), QStringLiteral("供应商"));
    t.partner(QStringLiteral("O'Neil 100%_公司"), QStringLiteral("客户"));
    // The mobile column's name ends in a blank, and every use of it in these tests keeps that
    // blank.
    db::exec(QStringLiteral("UPDATE 来往单位资料 SET \"手机号码 \" = '13800138000', 地址 = '东大街1号' WHERE 单位名称 = '乙客户'"));
}

struct Window : test::ShownWindow<PartnerWindow> {
    // Shorthand for the window's QLineEdit children by object name.
    QLineEdit* box(const char* name) { return get<QLineEdit>(name); }
    // In edit mode Frame7 is shown and Frame6 hidden; any other mix counts as not editing.
    bool editing() { return get("Frame7")->isVisible() && !get("Frame6")->isVisible(); }
    // Runs the query dialog with a column (-1: none chosen) and a value.
    void query(vrmx::ui::ModalRecorder& modals, const QString& column, const QString& value)
    {
        // The handler keeps references to column and value, so it must run during the click below.
        // findText returns -1 for a column not in the list, which leaves no column chosen.
        modals.onModal = [&](QWidget* d) {
            auto* columns = d->findChild<QComboBox*>(QStringLiteral("Combo1"));
            columns->setCurrentIndex(columns->findText(column));
            d->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(value);
            test::screenshot(d, QStringLiteral("Frm来往单位查询"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("CMDOK")), Qt::LeftButton);
        };
        // Command2 opens the query dialog, and the handler set above fills it and presses CMDOK.
        click("Command2");
    }
};

// The printout's text as laid out, blanks kept.
QString pdfText(const QString& pdf)
{
    // -layout keeps the page's columns and blanks; "-" sends the text to standard output, which
    // runProgram returns.
    return test::runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

} // namespace

class TestPartnerWindow : public QObject {
    Q_OBJECT
private slots:
    // Applied once for the whole run, before any window is built.
    void initTestCase() { vrmx::ui::applyAppearance(); }
    // Every test acts as the admin user.
    void init() { Session::app().YHname = Session::adminName(); }

    void emptyTableThenFirstPartner()
    {
        test::TestDb t;
        MessageRecorder r;
        Window win;
        // With no partners, edit and delete are disabled, and adding disables the list until the
        // edit ends.
        QVERIFY(win.listed().isEmpty());
        QVERIFY(!win.button("CmdEdit")->isEnabled());
        QVERIFY(!win.button("Cmddel")->isEnabled());
        win.click("CmdAdd");
        QVERIFY(win.editing());
        QVERIFY(!win.get("ListView1")->isEnabled());

        win.click("Cmdupdate");
        // Checks come in order, name first and category second, and each failed check keeps the
        // window in edit mode.
        QCOMPARE(last(r), QStringLiteral("消息|单位名称不能为空！"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Information);
        win.box("Txt名称")->setText(QStringLiteral("丙公司"));
        win.click("Cmdupdate");
        QCOMPARE(last(r), QStringLiteral("消息|单位类别不能为空！"));
        QVERIFY(win.editing());
        win.get<QComboBox>("Cmb类别")->setEditText(QStringLiteral("代理商"));
        win.box("Text7")->setText(QStringLiteral("139"));
        win.box("Text14")->setText(QStringLiteral("a@b.cn"));
        test::screenshot(&win.w, QStringLiteral("frm来往单位-编辑"));
        win.click("Cmdupdate");
        // The two refusals are the only messages; the save that works shows none.
        QCOMPARE(r.messages.size(), 2);
        QVERIFY(!win.editing());
        QCOMPARE(win.listed(), QStringList{"丙公司"});
        QVERIFY(win.button("CmdEdit")->isEnabled());
        QVERIFY(win.button("Cmddel")->isEnabled());
        const auto saved = partners::load(QStringLiteral("丙公司"));
        QCOMPARE(saved->value(QStringLiteral("手机号码 ")), QStringLiteral("139"));
        QCOMPARE(saved->value(QStringLiteral("Email")), QStringLiteral("a@b.cn"));
        QCOMPARE(saved->value(QStringLiteral("单位类别")), QStringLiteral("代理商"));
        // The fax box was left empty and is stored as NULL.
        QVERIFY(db::exists(QStringLiteral("SELECT 1 FROM 来往单位资料 WHERE 传真 IS NULL")));
    }

    // 添加 from the keys: whatever page was shown, the first page comes with
    // the focus at the name; the name typed there and the category are saved.
    void addFromTheKeys_data()
    {
        QTest::addColumn<int>("pageBefore");
        QTest::newRow("first page shown") << 0;
        QTest::newRow("其它信息 shown") << 1;
    }
    void addFromTheKeys()
    {
        QFETCH(int, pageBefore);
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Window win;
        auto* tabs = win.get<QTabBar>("TabStrip1");
        tabs->setCurrentIndex(pageBefore);
        const auto focused = [&] { return win.w.focusWidget() ? win.w.focusWidget()->objectName() : QString(); };
        const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(win.w.focusWidget(), Qt::Key(key), modifiers);
        };
        // Tab and Enter to a button press it.
        const auto pressButton = [&](const QString& name) {
            // Tab moves the focus at most 30 times to reach the button; the QCOMPARE then fails if
            // it was not reached.
            for (int i = 0; i < 30 && focused() != name; ++i)
                press(Qt::Key_Tab);
            QCOMPARE(focused(), name);
            press(Qt::Key_Return);
        };
        pressButton(QStringLiteral("CmdAdd"));
        QVERIFY(win.editing());
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(win.get("Frame2")->isVisible());
        // Adding moves to the first page with Frame2 shown and the focus in the name box, even
        // when 其它信息 was shown before.
        QCOMPARE(focused(), QStringLiteral("Txt名称"));
        QTest::keyClicks(win.w.focusWidget(), QStringLiteral("Keys Co"));
        // Enter in the name box moves the focus to Text6, which is saved as 电话.
        press(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text6"));
        QTest::keyClicks(win.w.focusWidget(), QStringLiteral("555"));
        pressButton(QStringLiteral("Cmdupdate"));  // the category is still empty
        QCOMPARE(last(r), QStringLiteral("消息|单位类别不能为空！"));
        // A refused save puts the focus on the empty field, here the category box.
        QCOMPARE(focused(), QStringLiteral("Cmb类别"));
        press(Qt::Key_Down);  // the list's first entry, 供应商
        pressButton(QStringLiteral("Cmdupdate"));
        // Only the category refusal was shown; the second save succeeds without a message.
        QCOMPARE(r.messages.size(), 1);
        QVERIFY(!win.editing());
        const auto saved = partners::load(QStringLiteral("Keys Co"));
        QVERIFY(saved);
        QCOMPARE(saved->value(QStringLiteral("单位类别")), QStringLiteral("供应商"));
        QCOMPARE(saved->value(QStringLiteral("电话")), QStringLiteral("555"));
        QCOMPARE(saved->value(QStringLiteral("开户银行")), QString());
    }

    // The pages from the keys as in a tab widget: Ctrl+Tab and Ctrl+PgDn go
    // to the next, Ctrl+Shift+Tab and Ctrl+PgUp to the previous (round);
    // a box of the page that goes hands the focus to the page shown.
    void pageKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier);
    }
    // With two pages, next and previous both go from page 0 to page 1 and back, so every key row
    // expects 1 and then 0.
    void pageKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Window win;
        auto* tabs = win.get<QTabBar>("TabStrip1");
        win.get("ListView1")->setFocus();
        QTest::keyClick(win.w.focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(win.get("Frame3")->isVisible());
        // While browsing, a page change leaves the focus in the list.
        QCOMPARE(win.w.focusWidget()->objectName(), QStringLiteral("ListView1"));  // browsing: the list keeps it
        QTest::keyClick(win.w.focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(tabs->currentIndex(), 0);

        win.click("CmdEdit");
        win.box("Text6")->setFocus();
        // While editing, the focus is in Text6 on page 0. After the switch it moves to Text11 on
        // page 1, since its box is no longer shown.
        QTest::keyClick(win.w.focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(win.w.focusWidget()->objectName(), QStringLiteral("Text11"));
        QVERIFY(r.messages.isEmpty());
    }

    void listedByCategoryAndFirstShown()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Window win;
        // The supplier is listed before the customers, and the first listed partner is shown on
        // opening.
        QCOMPARE(win.listed(), (QStringList{"甲供应商", "乙客户", "O'Neil 100%_公司"}));
        QCOMPARE(win.w.currentName(), QStringLiteral("甲供应商"));
        win.select(1);
        QCOMPARE(win.box("Text7")->text(), QStringLiteral("13800138000"));
        QCOMPARE(win.box("Text9")->text(), QStringLiteral("东大街1号"));
        test::screenshot(&win.w, QStringLiteral("frm来往单位-浏览"));
        auto* tabs = win.get<QTabBar>("TabStrip1");
        tabs->setCurrentIndex(1);
        QVERIFY(win.get("Frame3")->isVisible());
        QVERIFY(!win.get("Frame2")->isVisible());
        test::screenshot(&win.w, QStringLiteral("frm来往单位-其它信息"));
        tabs->setCurrentIndex(0);
        QVERIFY(win.get("Frame2")->isVisible());

        // A change saved: the view shows the first listed partner again.
        win.select(2);
        win.click("CmdEdit");
        QVERIFY(win.editing());
        win.box("Text3")->setText(QStringLiteral("张经理"));
        win.click("Cmdupdate");
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(win.w.currentName(), QStringLiteral("甲供应商"));
        QCOMPARE(partners::load(QStringLiteral("O'Neil 100%_公司"))->value(QStringLiteral("联系人")), QStringLiteral("张经理"));
        // Saving left no row in 记录锁, so the edit's lock is gone.
        QCOMPARE(test::rowCount(QStringLiteral("记录锁")), 0);
    }

    void aLongNameShowsItsStart()
    {
        // A customer of 38 characters: cut in the list with the whole name
        // in its tooltip, and shown from its start in the name box.
        test::TestDb t;
        fixture(t);
        // 38 characters, long enough to be cut in the list, unlike 乙客户, whose tooltip is empty.
        const QString name = test::longName(QStringLiteral("某某"), 38);
        t.partner(name, QStringLiteral("客户"));
        MessageRecorder r;
        Window win;
        auto* list = win.get<QTreeWidget>("ListView1");
        const QStringList listed = win.listed();
        const int row = int(listed.indexOf(name));
        QVERIFY(row >= 0);
        QCOMPARE(test::toolTipAt(list, list->model()->index(row, 0)), name);
        QVERIFY(test::toolTipAt(list, list->model()->index(int(listed.indexOf(QStringLiteral("乙客户"))), 0)).isEmpty());
        win.select(row);
        QLineEdit* box = win.box("Txt名称");
        QCOMPARE(box->text(), name);
        // Cursor 0 keeps the start of the name in view in the box.
        QCOMPARE(box->cursorPosition(), 0);
        QCOMPARE(test::toolTipOf(box), name);
        test::screenshot(&win.w, QStringLiteral("frm来往单位-长名称"));
        QVERIFY(r.messages.isEmpty());
    }

    void duplicateNameStaysInEdit()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        Window win;
        win.click("CmdAdd");
        win.get<QComboBox>("Cmb类别")->setEditText(QStringLiteral("客户"));
        // Differs from the stored name only in letter case and is still refused as a duplicate.
        win.box("Txt名称")->setText(QStringLiteral("o'neil 100%_公司"));
        win.click("Cmdupdate");
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.last().title, QStringLiteral("Velmora库管6.4"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Exclamation);
        // After the refusal the window stays in edit mode with the typed name kept; cancelling
        // then shows the first partner again with no row added (still 3).
        QVERIFY(win.editing());
        QCOMPARE(win.box("Txt名称")->text(), QStringLiteral("o'neil 100%_公司"));
        win.click("Cmdcancel");
        QVERIFY(!win.editing());
        QCOMPARE(win.w.currentName(), QStringLiteral("甲供应商"));
        QCOMPARE(test::rowCount(QStringLiteral("来往单位资料")), 3);
    }

    void query_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        // Without a column, the query shows this message and the list keeps all three partners.
        QTest::newRow("no column") << "" << "x" << QStringList{"甲供应商", "乙客户", "O'Neil 100%_公司"}
                                   << "查询|请输入查询项目名称";
        // A match anywhere in the value: 13800138000 contains 0013.
        QTest::newRow("mobile number column") << "手机号码 " << "0013" << QStringList{"乙客户"} << "";
        QTest::newRow("quote, percent, underscore") << "单位名称" << "'Neil 100%_" << QStringList{"O'Neil 100%_公司"} << "";
        // The underscore is matched as itself, so 乙客户 does not match _客 and nothing is found.
        QTest::newRow("underscore no wildcard") << "单位名称" << "_客" << QStringList{} << "查询|没有你要查询的记录";
        // An empty value lists every partner with a name, but on 地址 only partners whose address is
        // filled.
        QTest::newRow("empty value, every name") << "单位名称" << "" << QStringList{"甲供应商", "乙客户", "O'Neil 100%_公司"} << "";
        QTest::newRow("empty value, only filled") << "地址" << "" << QStringList{"乙客户"} << "";
    }
    void query()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        Window win;
        win.select(1);
        win.query(modals, column, value);
        QCOMPARE(modals.names(), QStringList{"Frm来往单位查询"});
        QCOMPARE(win.listed(), expected);
        QCOMPARE(last(r), message);
        // When nothing matches, the partner selected before the query stays shown.
        if (expected.isEmpty())
            QCOMPARE(win.w.currentName(), QStringLiteral("乙客户"));  // the view stays
    }

    void queryOffersEveryColumn()
    {
        test::TestDb t;
        QCOMPARE(partners::columns().first(), QStringLiteral("单位名称"));
        QVERIFY(partners::columns().contains(QStringLiteral("手机号码 ")));
        // The query offers 15 columns, with 单位名称 first. A column text carrying a quote and SQL
        // makes searchQuery throw DbError.
        QCOMPARE(partners::columns().size(), 15);
        QVERIFY_THROWS_EXCEPTION(DbError, partners::searchQuery(QStringLiteral("单位名称\" OR 1=1 --"), QString()));
    }

    void deleting()
    {
        test::TestDb t;
        t.partner(QStringLiteral("唯一"), QStringLiteral("客户"));
        MessageRecorder r;
        Window win;
        // The first delete question gets Cancel and the record stays. The second question has no
        // queued answer, and the record is deleted.
        r.answers = {Answer::Cancel};
        win.click("Cmddel");
        QCOMPARE(last(r), QStringLiteral("删除询问？|真的要删除唯一的记录吗？"));
        QCOMPARE(win.listed(), QStringList{"唯一"});
        win.click("Cmddel");
        QVERIFY(win.listed().isEmpty());
        QVERIFY(!win.editing());
        QVERIFY(!win.button("CmdEdit")->isEnabled());
        QVERIFY(!win.button("Cmddel")->isEnabled());
        // With the last record gone, edit and delete are disabled and no partner is current.
        QCOMPARE(win.w.currentName(), QString());
    }

    void lockedByASecondProgram()
    {
        test::TestDb t;
        fixture(t);
        QProcess holder;
        // The process holds the lock on 甲供应商 in 来往单位资料 under the user 王五 until releaseLockHolder.
        QVERIFY(test::startLockHolder(holder, t.path(), QStringLiteral("王五"), QStringLiteral("来往单位资料"),
                                      QStringLiteral("甲供应商")));
        MessageRecorder r;
        Window win;
        win.click("CmdEdit");
        // Editing a locked record is refused with an Information message naming the holder, and
        // the window stays in browse mode.
        QCOMPARE(last(r), QStringLiteral("Velmora库管6.4|该记录正由用户王五编辑，请稍后再试！"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Information);
        QVERIFY(!win.editing());
        win.click("Cmddel");  // answered OK, then refused
        QCOMPARE(last(r), QStringLiteral("Velmora库管6.4|该记录正由用户王五编辑，请稍后再试！"));
        QCOMPARE(win.listed().size(), 3);
        // Another partner is free; and once the other program lets go, this one is too.
        win.select(1);
        win.click("CmdEdit");
        QVERIFY(win.editing());
        win.click("Cmdcancel");
        QVERIFY(test::releaseLockHolder(holder));
        win.select(0);
        win.click("CmdEdit");
        QVERIFY(win.editing());
    }

    void relatedBusiness()
    {
        test::TestDb t;
        MessageRecorder r;
        {
            Window empty;
            // With no partner listed, Command3 does nothing and the window stays shown.
            empty.click("Command3");
            QVERIFY(empty.w.isVisible());
        }
        fixture(t);
        Window win;
        win.select(1);
        // With a partner selected, the window hides and the detail window opens as a top-level
        // window, with the partner's name in its DFDW property.
        win.click("Command3");
        QVERIFY(!win.w.isVisible());
        QWidget* detail = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frm单位业务明细查询") && w->isVisible())
                detail = w;
        QVERIFY(detail);
        QCOMPARE(detail->property("DFDW").toString(), QStringLiteral("乙客户"));
        detail->close();
    }

    void printing()
    {
        test::TestDb t;
        fixture(t);
        QTemporaryDir out;
        // The print dialog's output goes to PDF files in this folder. They are numbered in print
        // order, -1 first and -2 second.
        report::setPdfFolder(out.path());
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        Window win;
        win.select(1);
        bool all = false;
        modals.onModal = [&](QWidget* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("打印"));
            QVERIFY(d->findChild<QRadioButton*>(QStringLiteral("OP1"))->isChecked());
            // The first print keeps OP1, which prints the selected partner only; the second checks
            // OP2, which prints every partner.
            if (all)
                d->findChild<QRadioButton*>(QStringLiteral("OP2"))->setChecked(true);
            test::screenshot(d, QStringLiteral("frm打印询问"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        };
        win.click("Command1");
        all = true;
        win.click("Command1");
        // Later tests write no PDFs.
        report::setPdfFolder(QString());
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.texts().join(QLatin1Char('\n'))));

        // The one-record printout holds only 乙客户's data, with the 地址 label and values, and no 单位编号
        // text.
        const QString one = pdfText(QDir(out.path()).filePath(QStringLiteral("RP来往单位-1.pdf")));
        QVERIFY(one.contains(QStringLiteral("来往单位资料")));
        QVERIFY(one.contains(QStringLiteral("乙客户")));
        QVERIFY(!one.contains(QStringLiteral("甲供应商")));
        QVERIFY(one.contains(QStringLiteral("地址：")));
        QVERIFY(one.contains(QStringLiteral("东大街1号")));
        QVERIFY(one.contains(QStringLiteral("13800138000")));
        QVERIFY(!one.contains(QStringLiteral("单位编号")));
        const QString everyone = pdfText(QDir(out.path()).filePath(QStringLiteral("RP来往单位-2.pdf")));
        for (const char* name : {"乙客户", "甲供应商", "O'Neil 100%_公司"})
            QVERIFY2(everyone.contains(QString::fromUtf8(name)), name);
        test::pdfPictures(QDir(out.path()).filePath(QStringLiteral("RP来往单位-2.pdf")), QStringLiteral("RP来往单位"), 60);
    }

    void printingErrorsAreShown()
    {
        test::TestDb t;
        fixture(t);
        MessageRecorder r;
        vrmx::ui::ModalRecorder modals;
        Window win;
        modals.onModal = [&](QWidget* d) {
            // While OK is pressed, any statement that reads 来往单位资料 throws. The hook is removed
            // right after, so the test's later reads work.
            Database::instance().setStatementHook([](const QString& sql) {
                if (sql.contains(QStringLiteral("来往单位资料")))
                    throw DbError(QStringLiteral("读写数据库文件时出错"));
            });
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
            Database::instance().setStatementHook(nullptr);
            QVERIFY(!d->isVisible());
        };
        win.click("Command1");
        // The DbError text is shown as an error message, and the print dialog has already closed.
        QCOMPARE(last(r), QStringLiteral("错误提示|读写数据库文件时出错"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A run that runLockHolder takes as a lock holder exits with its value, and no test runs.
    if (const std::optional<int> held = test::runLockHolder(app.arguments()))
        return *held;
    TestPartnerWindow test;
    // Needed because main is written by hand instead of using QTEST_MAIN.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestPartnerWindow.moc"
