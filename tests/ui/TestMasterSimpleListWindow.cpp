/*
 * Qt Test cases for SimpleListWindow, the one window used by every kind returned from
 * simpleListKinds(). The _data slots call forms(), so those cases run once per kind. Each case
 * opens its own TestDb and records messages with MessageRecorder, whose answers list scripts
 * replies to questions in order. The Window helper reads the browse or edit state from which
 * frames are visible. In these tests CmdAdd, CmdEdit and CmdDel start an action, Command5 saves,
 * Command6 cancels and Command4 asks to close.
 */
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/Messages.h"
#include "core/ui/Startup.h"
#include "masterdata/SimpleLists.h"
#include "masterdata/ui/SimpleListWindow.h"
#include "support/TestDb.h"
#include "support/ui/UiTestSupport.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vrmx;
using namespace vrmx::masterdata;
using vrmx::ui::Answer;
using vrmx::test::last;
using vrmx::ui::MessageRecorder;

namespace {

struct Window : test::ShownWindow<masterdata::ui::SimpleListWindow> {
    // simpleListKind is dereferenced without a check, so form must name a known kind.
    explicit Window(const QString& form) : ShownWindow(*simpleListKind(form)) {}
    QLineEdit* key() { return get<QLineEdit>("Text1"); }
    // Edit mode shows Frame3 and hides Frame2; browse mode is the reverse.
    bool editing() { return get("Frame3")->isVisible() && !get("Frame2")->isVisible(); }
};

// Adds one data row per kind, named and keyed by its form name.
void forms()
{
    QTest::addColumn<QString>("form");
    for (const SimpleListKind& k : simpleListKinds())
        QTest::newRow(qPrintable(k.formName())) << k.formName();
}

} // namespace

class TestMasterSimpleListWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { vrmx::ui::applyAppearance(); }
    void init() { Session::app().YHname = Session::adminName(); }

    void emptyTableThenFirstRecord_data() { forms(); }
    void emptyTableThenFirstRecord()
    {
        QFETCH(QString, form);
        test::TestDb t;
        MessageRecorder r;
        Window win(form);
        QCOMPARE(win.w.windowTitle(), QString::fromUtf16(simpleListKind(form)->caption));
        QVERIFY(win.listed().isEmpty());
        // With no record there is nothing to edit or delete, so only adding is possible.
        QVERIFY(!win.get("Frame1")->isEnabled());
        QVERIFY(!win.button("CmdEdit")->isEnabled());
        QVERIFY(!win.button("CmdDel")->isEnabled());
        QVERIFY(win.button("CmdAdd")->isEnabled());
        test::screenshot(&win.w, form + QStringLiteral("-空"));

        // Adding to the empty table and cancelling leaves it as it was.
        win.click("CmdAdd");
        QVERIFY(win.editing());
        // Command6 cancels, and the table stays empty.
        win.click("Command6");
        QVERIFY(!win.editing());
        QVERIFY(!win.button("CmdEdit")->isEnabled());

        win.click("CmdAdd");
        QVERIFY(win.key()->hasFocus());
        win.key()->insert(QStringLiteral("第一"));
        // Only some kinds have a second field; the if skips kinds whose window has no Text2.
        if (auto* extra = win.get<QLineEdit>("Text2"))
            extra->insert(QStringLiteral("东区"));
        test::screenshot(&win.w, form + QStringLiteral("-编辑"));
        win.click("Command5");
        QVERIFY(r.messages.isEmpty());
        QVERIFY(!win.editing());
        QCOMPARE(win.listed(), QStringList{QStringLiteral("第一")});
        // After saving, the boxes show the saved record because it is the only one listed.
        QCOMPARE(win.key()->text(), QStringLiteral("第一"));
        QVERIFY(win.button("CmdEdit")->isEnabled());
        QVERIFY(win.button("CmdDel")->isEnabled());
        test::screenshot(&win.w, form + QStringLiteral("-浏览"));
    }

    // A name of 30 characters: cut in the list with the whole name in its
    // tooltip, shown from its start in the key box.
    void aLongNameShowsItsStart_data() { forms(); }
    void aLongNameShowsItsStart()
    {
        QFETCH(QString, form);
        test::TestDb t;
        MessageRecorder r;
        Window win(form);
        const QString name = test::longName(QStringLiteral("某某"), 30);
        win.click("CmdAdd");
        win.key()->insert(name);
        win.click("Command5");
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(win.listed(), QStringList{name});
        QCOMPARE(win.key()->text(), name);
        // Cursor position 0 keeps the start of the name visible in the box.
        QCOMPARE(win.key()->cursorPosition(), 0);
        QCOMPARE(test::toolTipOf(win.key()), name);
        auto* list = win.get<QAbstractItemView>("ListView1");
        QCOMPARE(test::toolTipAt(list, list->model()->index(0, 0)), name);
        test::screenshot(&win.w, form + QStringLiteral("-长名称"));
    }

    void keyChecksOnSave_data() { forms(); }
    void keyChecksOnSave()
    {
        QFETCH(QString, form);
        const SimpleListKind& kind = *simpleListKind(form);
        test::TestDb t;
        // Two records are saved straight through the store, with an empty second field, before the
        // window opens, so both are listed at start.
        SimpleListStore(kind).save(std::nullopt, {QStringLiteral("Alpha"), QString()});
        SimpleListStore(kind).save(std::nullopt, {QStringLiteral("Beta"), QString()});
        MessageRecorder r;
        Window win(form);

        win.click("CmdAdd");
        // Saving an empty key raises emptyKeyText with an exclamation icon and keeps edit mode.
        win.click("Command5");
        QCOMPARE(last(r), QStringLiteral("消息|") + kind.emptyKeyText());
        QCOMPARE(r.messages.last().icon, MsgIcon::Exclamation);
        QVERIFY(win.editing());

        // "bETA" differs from "Beta" only in case and is still refused as a duplicate; the refused
        // key is left selected, so the next typing replaces it.
        QTest::keyClicks(win.key(), QStringLiteral("bETA"));
        win.click("Command5");
        QCOMPARE(last(r), QStringLiteral("消息|") + kind.duplicateText());
        QVERIFY(win.editing());
        QCOMPARE(win.key()->selectedText(), QStringLiteral("bETA"));

        // Corrected, it saves; the boxes show the first listed record, not the saved one.
        QTest::keyClicks(win.key(), QStringLiteral("  "));
        win.click("Command5");
        QCOMPARE(r.messages.size(), 2);
        QCOMPARE(win.listed(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("  ")}));
        QCOMPARE(win.key()->text(), QStringLiteral("Alpha"));

        // A change cancelled returns to the record shown before.
        win.select(1);
        // Row 1 is Beta; editing selects its key, "Gamma" replaces it, and cancelling restores
        // Beta without adding a fourth record.
        win.click("CmdEdit");
        QCOMPARE(win.key()->selectedText(), QStringLiteral("Beta"));
        QTest::keyClicks(win.key(), QStringLiteral("Gamma"));
        win.click("Command6");
        QCOMPARE(win.key()->text(), QStringLiteral("Beta"));
        QCOMPARE(SimpleListStore(kind).keys().size(), 3);
    }

    void deleting()
    {
        test::TestDb t;
        t.warehouse(QStringLiteral("甲'库"));
        MessageRecorder r;
        Window win(QStringLiteral("frm仓库资料"));
        // The first answer cancels the delete, so the question is asked with the name, quote mark
        // included, and the record stays; on the second click the record is deleted.
        r.answers = {Answer::Cancel};
        win.click("CmdDel");
        QCOMPARE(last(r), QStringLiteral("删除询问？|真的要删除甲'库吗？"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Question);
        QCOMPARE(win.listed(), QStringList{QStringLiteral("甲'库")});

        win.click("CmdDel");
        QCOMPARE(r.messages.size(), 2);
        QVERIFY(win.listed().isEmpty());
        QCOMPARE(win.key()->text(), QString());
        QVERIFY(!win.button("CmdEdit")->isEnabled());
        QVERIFY(!win.button("CmdDel")->isEnabled());
    }

    void warehouseInUse()
    {
        test::TestDb t;
        t.warehouse(QStringLiteral("甲"));
        t.goods(QStringLiteral("G1"), QStringLiteral("螺丝"));
        // A stock row for G1 in 甲 puts the warehouse in use, so a rename is refused and edit mode
        // is kept, and a delete is refused under a different title.
        t.stock(QStringLiteral("甲"), QStringLiteral("G1"), 5, 1, 5);
        MessageRecorder r;
        Window win(QStringLiteral("frm仓库资料"));
        win.click("CmdEdit");
        win.key()->insert(QStringLiteral("乙"));
        win.click("Command5");
        QCOMPARE(last(r), QStringLiteral("消息|该仓库已有业务记录或库存，不能修改！"));
        QCOMPARE(r.messages.last().icon, MsgIcon::Exclamation);
        QVERIFY(win.editing());
        win.click("Command6");
        win.click("CmdDel");
        QCOMPARE(last(r), QStringLiteral("删除不成功|该仓库已有业务记录或库存，不能删除！"));
        QCOMPARE(win.listed(), QStringList{QStringLiteral("甲")});
    }

    void closeQuestion_data() { forms(); }
    void closeQuestion()
    {
        QFETCH(QString, form);
        const SimpleListKind& kind = *simpleListKind(form);
        test::TestDb t;
        MessageRecorder r;
        Window win(form);
        // One answer for each close attempt: Command4 and the close box are cancelled, and the
        // Escape question is accepted, which hides the window.
        r.answers = {Answer::Cancel, Answer::Cancel, Answer::Ok};
        win.click("Command4");
        QCOMPARE(last(r), QString::fromUtf16(kind.closeTitle) + QLatin1Char('|') + QString::fromUtf16(kind.closeQuestion));
        QVERIFY(win.w.isVisible());
        QVERIFY(!win.w.close());  // the close box asks the same
        QCOMPARE(r.messages.size(), 2);
        QVERIFY(win.w.isVisible());
        // In browse mode Escape asks the same close question.
        QTest::keyClick(&win.w, Qt::Key_Escape);
        QCOMPARE(r.messages.size(), 3);
        QVERIFY(!win.w.isVisible());
    }

    void escapeWhileEditingDoesNothing()
    {
        test::TestDb t;
        MessageRecorder r;
        Window win(QStringLiteral("frm货品类别"));
        win.click("CmdAdd");
        // In edit mode, Escape in the key box asks nothing and keeps editing.
        QTest::keyClick(win.key(), Qt::Key_Escape);
        QVERIFY(r.messages.isEmpty());
        QVERIFY(win.editing());
    }

    void enterMovesOn_data()
    {
        forms();
    }
    void enterMovesOn()
    {
        QFETCH(QString, form);
        test::TestDb t;
        MessageRecorder r;
        Window win(form);
        win.click("CmdAdd");
        // Return moves the focus from the key to Text2 where it exists, then to the save button,
        // without saving or raising the empty-key message.
        QTest::keyClick(win.key(), Qt::Key_Return);
        if (auto* extra = win.get<QLineEdit>("Text2")) {
            QVERIFY(extra->hasFocus());
            QTest::keyClick(extra, Qt::Key_Return);
        }
        QVERIFY(win.button("Command5")->hasFocus());
        QVERIFY(r.messages.isEmpty());
    }
};

QTEST_MAIN(TestMasterSimpleListWindow)
#include "TestMasterSimpleListWindow.moc"
