// The goods editor on a desktop with a window manager
// (tests/x11/run-under-x.sh), which places a window where the program asks:
// opened by the goods list's 添加 or 修改 over the maximised main window, its
// frame stands centred across the screen and 1000 twips below its top. Its
// caption, which the window manager hands back on every activation, tells a
// category's count only on a choice in the category list.
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/FormLayout.h"
#include "support/ui/MainWindowSupport.h"
#include "support/ui/UiTestSupport.h"
#include "x11/FramedWindows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace vrmx;
using namespace Qt::StringLiterals;

namespace {

// Where a modal window `open` shows stands on the screen, its frame drawn
// by the window manager, and its caption; the window is closed by `close`.
struct Placed {
    QRect frame;
    QString caption;
};
Placed placedBy(const std::function<void()>& open, const std::function<void(QWidget*)>& close)
{
    Placed placed;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isActiveWindow())
            return;
        poll.stop();
        placed = { w->frameGeometry(), w->windowTitle() };
        close(w);
    });
    poll.start(50);
    open();
    return placed;
}

} // namespace

class TestGoodsEditorUnderX : public QObject, private test::MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run through tests/x11/run-under-x.sh");
        startUpMainWindows();
    }
    void cleanup() { closeMainWindow(); }

    void opensCentredAcrossTheScreen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("添加") << u"CmdADD"_s << u"货品资料添加"_s;
        QTest::newRow("修改") << u"CmdEdit"_s << u"货品资料修改"_s;
    }
    void opensCentredAcrossTheScreen()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        openDatabase(u"tester"_s);
        Session::app().YHname = Session::adminName(); // who sees every goods item
        m_db->warehouse(u"甲"_s);
        m_db->goods(u"A1"_s, u"螺丝"_s, u"个"_s, 1, 2);
        openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QVERIFY(m_main->isMaximized());
        QWidget* list = openGoodsList();
        QVERIFY(list);

        const Placed editor
            = placedBy([&] { QTest::mouseClick(list->findChild<QToolButton*>(button), Qt::LeftButton); },
                [](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>(u"CMDCancel"_s), Qt::LeftButton); });
        QCOMPARE(editor.caption, caption);
        const QRect screen = m_main->screen()->availableGeometry();
        QVERIFY2(std::abs(editor.frame.center().x() - screen.center().x()) <= 3,
            qPrintable(u"frame %1 to %2 on a screen %3 to %4"_s.arg(editor.frame.left())
                           .arg(editor.frame.right())
                           .arg(screen.left())
                           .arg(screen.right())));
        QCOMPARE(editor.frame.top(), m_main->screen()->geometry().top() + ui::px(1000));
    }

    // 修改 on an item of 五金 shows "货品资料修改", with the focus in the
    // category box. Another program's window activated, then the editor
    // again, and a category typed and left, leave the caption; Down in the
    // box, and a click on an entry of its list, choose a category and tell
    // its count.
    void theCaptionTellsACategoryChosenInTheList()
    {
        openDatabase(u"tester"_s);
        Session::app().YHname = Session::adminName();
        m_db->warehouse(u"甲"_s);
        for (const char16_t* category : { u"五金", u"电器" })
            db::exec(u"INSERT INTO 货品类别 VALUES (?)"_s, { QString::fromUtf16(category) });
        m_db->goods(u"A1"_s, u"螺丝"_s, u"个"_s, 1, 2, u"五金"_s);
        m_db->goods(u"A2"_s, u"螺母"_s, u"个"_s, 1, 2, u"五金"_s);
        m_db->goods(u"B1"_s, u"灯泡"_s, u"个"_s, 1, 2, u"电器"_s);
        const QHash<QString, int> counts { { u"五金"_s, 2 }, { u"电器"_s, 1 } };
        openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        QWidget* list = openGoodsList(u"A1"_s);
        QVERIFY(list);

        QStringList captions;
        const bool came = test::whenFramed(
            u"frm货品编辑"_s,
            [&](QWidget* editor) {
                // Left by 取消 however the checks end.
                const std::unique_ptr<QWidget, void (*)(QWidget*)> cancel(editor,
                    [](QWidget* e) { QTest::mouseClick(e->findChild<QPushButton*>(u"CMDCancel"_s), Qt::LeftButton); });
                auto* category = editor->findChild<QComboBox*>(u"Combo1_0"_s);
                const auto record = [&](const QString& what) { captions << what + u": "_s + editor->windowTitle(); };
                QTRY_VERIFY(editor->isActiveWindow());
                QTRY_COMPARE(QApplication::focusWidget(), category);
                record(u"opened"_s);

                test::OtherProgramWindow other;
                other.activate();
                QTRY_VERIFY(!editor->isActiveWindow());
                other.activate(editor);
                QTRY_VERIFY(editor->isActiveWindow());
                record(u"activated again"_s);

                category->lineEdit()->selectAll();
                test::typeCharacters(category->lineEdit(), u"电器"_s);
                QTest::keyClick(category->lineEdit(), Qt::Key_Tab);
                record(u"typed and left"_s);

                category->setFocus();
                QTest::keyClick(category->lineEdit(), Qt::Key_Down);
                const QString down = category->currentText();
                record(u"Down"_s);

                category->showPopup();
                QAbstractItemView* view = category->view();
                QTRY_VERIFY(view->isVisible());
                const int otherEntry = category->findText(down == u"五金"_s ? u"电器"_s : u"五金"_s);
                const QString clicked = category->itemText(otherEntry);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(otherEntry, 0)).center());
                QTRY_VERIFY(!view->isVisible());
                record(u"clicked"_s);

                const auto told
                    = [&](const QString& c) { return u"%1类货品共有%2条记录！"_s.arg(c).arg(counts.value(c)); };
                captions << u"expected Down: "_s + told(down) << u"expected clicked: "_s + told(clicked);
            },
            [&] { test::clickButton(list, u"CmdEdit"_s); });
        QVERIFY(came);
        QCOMPARE(captions.size(), 7);
        QCOMPARE(captions.mid(0, 3),
            QStringList(
                { u"opened: 货品资料修改"_s, u"activated again: 货品资料修改"_s, u"typed and left: 货品资料修改"_s }));
        QCOMPARE(captions.at(3), u"Down: "_s + captions.at(5).section(u": "_s, 1));
        QCOMPARE(captions.at(4), u"clicked: "_s + captions.at(6).section(u": "_s, 1));
    }
};

QTEST_MAIN(TestGoodsEditorUnderX)
#include "TestGoodsEditorUnderX.moc"
