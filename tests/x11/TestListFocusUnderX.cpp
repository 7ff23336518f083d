// The list windows of master data and the maintenance tool's users window
// from the keys alone, on a desktop with a window manager
// (tests/x11/run-under-x.sh): once 保存, 更新 or 取消 pressed by its access
// key has done its work, the list has the focus, as after Enter on the
// button, and Down moves on to its next row.
#include "app/windows/WindowCatalog.h"
#include "core/Session.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "maint/ui/UsersWindow.h"
#include "masterdata/SimpleLists.h"
#include "masterdata/ui/PartnerWindow.h"
#include "masterdata/ui/SimpleListWindow.h"
#include "support/TestDb.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <memory>

using namespace vrmx;
using namespace Qt::StringLiterals;
using vrmx::ui::MessageRecorder;

namespace {

const QString Warehouses = u"frm仓库资料"_s;
const QString Partners = u"frm来往单位"_s;
const QString Users = u"frm用户"_s;

// The window a form name stands for, with three rows in its list.
std::unique_ptr<QDialog> openWith3Rows(const QString& form, test::TestDb& t)
{
    const QStringList rows { u"Alpha"_s, u"Beta"_s, u"Gamma"_s };
    if (form == Partners) {
        for (const QString& r : rows)
            t.partner(r, u"客户"_s);
        return std::make_unique<masterdata::ui::PartnerWindow>(nullptr);
    }
    if (form == Users) {
        Session::app().DBpath = t.path();
        t.warehouse(u"北库"_s);
        for (const QString& r : rows)
            t.user(r, {}, { u"北库"_s });
        return std::make_unique<maint::ui::UsersWindow>(nullptr);
    }
    const masterdata::SimpleListKind& kind = *masterdata::simpleListKind(form);
    for (const QString& r : rows)
        masterdata::SimpleListStore(kind).save(std::nullopt, { r, QString() });
    return std::make_unique<masterdata::ui::SimpleListWindow>(kind);
}

// A key pressed as the desktop delivers it: to the window, where Qt finds
// the shortcut or the focused control.
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

} // namespace

class TestListFocusUnderX : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == u"xcb"_s, "run through tests/x11/run-under-x.sh");
        vrmx::ui::applyAppearance();
        app::registerMaintenanceWindows(vrmx::ui::WindowRegistry::instance());
    }
    void init() { Session::app().YHname = Session::adminName(); }

    // 添加 (Alt+A) and a typed name, or 修改 (Alt+E), then 保存, 更新 or 取消
    // by its access key (Alt+S, Alt+U, Alt+C), or by Enter on it: the window
    // browses again with the list focused, and Down moves on from its first
    // row. Every simple list by its keys, and Enter in each window.
    void theListHasTheFocusAfterTheButton_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("start"); // the access key of 添加 or 修改
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field"); // the control left by the button, if not where the start put the focus
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("accessKey"); // the button's, or 0: Enter on the button
        const auto row = [](const QString& form, const char* steps, int start, const QString& typed,
                             const QString& field, const QString& button, int accessKey) {
            QTest::newRow(
                qPrintable(form + u", "_s + QString::fromUtf8(steps) + (accessKey ? u", Alt"_s : u", Enter"_s)))
                << form << start << typed << field << button << accessKey;
        };
        for (const masterdata::SimpleListKind& k : masterdata::simpleListKinds()) {
            const QString form = k.formName();
            for (const int alt : { 1, 0 }) {
                if (!alt && form != Warehouses)
                    continue; // one template: Enter in one of its members
                row(form, "添加, 保存", Qt::Key_A, u"Delta"_s, {}, u"Command5"_s, alt * Qt::Key_S);
                row(form, "修改, 取消", Qt::Key_E, u"x"_s, {}, u"Command6"_s, alt * Qt::Key_C);
            }
        }
        row(Partners, "修改, 保存", Qt::Key_E, {}, {}, u"Cmdupdate"_s, Qt::Key_S);
        row(Partners, "修改, 保存", Qt::Key_E, {}, {}, u"Cmdupdate"_s, 0);
        row(Partners, "修改, 取消", Qt::Key_E, u"x"_s, {}, u"Cmdcancel"_s, Qt::Key_C);
        row(Users, "修改, 更新", Qt::Key_E, {}, {}, u"Command5"_s, Qt::Key_U);
        row(Users, "修改, 更新", Qt::Key_E, {}, {}, u"Command5"_s, 0);
        row(Users, "修改, 取消", Qt::Key_E, u"x"_s, {}, u"Command6"_s, Qt::Key_C);
        row(Users, "修改, the warehouses, 更新", Qt::Key_E, {}, u"ListView2"_s, u"Command5"_s, Qt::Key_U);
    }
    void theListHasTheFocusAfterTheButton()
    {
        QFETCH(QString, form);
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(int, accessKey);
        test::TestDb t;
        MessageRecorder r;
        const std::unique_ptr<QDialog> w = openWith3Rows(form, t);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* list = w->findChild<QTreeWidget*>(u"ListView1"_s);
        QCOMPARE(list->currentIndex().row(), 0);
        const auto editing = [&] { return !list->isEnabled(); };

        press(w.get(), Qt::Key(start), Qt::AltModifier);
        QTRY_VERIFY(editing());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus));
        for (const QChar c : typed)
            QTest::keyClick(w->windowHandle(), c.toLatin1());
        if (!field.isEmpty())
            w->findChild<QWidget*>(field)->setFocus(Qt::TabFocusReason);
        if (accessKey) {
            press(w.get(), Qt::Key(accessKey), Qt::AltModifier);
        } else {
            w->findChild<QPushButton*>(button)->setFocus(Qt::TabFocusReason);
            press(w.get(), Qt::Key_Return);
        }
        QTRY_VERIFY(!editing());
        QVERIFY2(r.messages.isEmpty(), qPrintable(test::last(r)));

        QCOMPARE(QApplication::focusWidget(), list);
        press(w.get(), Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
    }
};

QTEST_MAIN(TestListFocusUnderX)
#include "TestListFocusUnderX.moc"
