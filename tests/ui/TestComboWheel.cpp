// The mouse wheel over a drop-down of any window: without the focus the box
// keeps its entry and the focus stays where it was, the wheel going on to
// what holds the box; with the focus the wheel steps its entries as ever.
#include "app/windows/WindowCatalog.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/WindowRegistry.h"
#include "support/ui/CommandWindows.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <memory>

using namespace vrmx;

namespace {

// The wheel events a drop-down's parents get while it lives.
class WheelPassedOn : public QObject {
public:
    explicit WheelPassedOn(QComboBox* combo)
        : m_combo(combo)
    {
        qApp->installEventFilter(this);
    }
    ~WheelPassedOn() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && watched != m_combo && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isAncestorOf(m_combo))
            ++count;
        return false;
    }

private:
    QComboBox* m_combo;
};

// The drop-downs of a window the user can reach: shown and enabled.
QList<QComboBox*> dropDownsOf(QWidget* window)
{
    QList<QComboBox*> out;
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (combo->isVisibleTo(window) && combo->isEnabled() && combo->window() == window)
            out << combo;
    return out;
}

// A control of the window that takes the focus and is no drop-down: where
// the focus is while the wheel turns over a box.
QWidget* otherControl(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !qobject_cast<QComboBox*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()))
            return w;
    return nullptr;
}

QString shown(const QComboBox* combo)
{
    return QStringLiteral("%1 “%2”").arg(combo->currentIndex()).arg(combo->currentText());
}

// The tool's windows come from a registry of their own: the two programs
// share some window names.
ui::WindowRegistry& toolWindows()
{
    static ui::WindowRegistry registry;
    static const bool filled = (app::registerMaintenanceWindows(registry), true);
    Q_UNUSED(filled);
    return registry;
}

const QStringList& toolWindowNames()
{
    static const QStringList names { QStringLiteral("frm备份"), QStringLiteral("frm恢复") };
    return names;
}

test::OpenedWindow open(const QString& name, bool editing)
{
    if (!toolWindowNames().contains(name))
        return test::openWindow(name, editing);
    QWidget* w = toolWindows().create(name, nullptr, true);
    w->show();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("window not active");
    return test::OpenedWindow { std::unique_ptr<QWidget>(w), w };
}

// The drop-downs of a window opened afresh, browsing or, where it has 添加
// or 新增, editing; none where it has neither for editing.
int dropDownCount(const QString& window, bool editing)
{
    const test::OpenedWindow o = open(window, editing);
    if (!o.window || (editing && !test::addButton(o.window)))
        return 0;
    return int(dropDownsOf(o.window).size());
}

} // namespace

class TestComboWheel : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDb> m_db;

    // Two of everything a drop-down lists, so that the wheel has an entry
    // to step to in every box.
    void fill()
    {
        m_db = std::make_unique<test::TestDb>();
        m_db->warehouse(QStringLiteral("一号仓"));
        m_db->warehouse(QStringLiteral("二号仓"));
        for (const char16_t* sql : { u"INSERT INTO 货品类别 (类别名称) VALUES ('五金'), ('电器')",
                 u"INSERT INTO 计量单位 (计量单位) VALUES ('个'), ('箱')",
                 u"INSERT INTO 部门资料 (部门名称) VALUES ('一车间'), ('二车间')" })
            db::exec(QString::fromUtf16(sql));
        m_db->goods(QStringLiteral("G1"), QStringLiteral("货品一"), QStringLiteral("个"), 1, 2, QStringLiteral("五金"));
        m_db->partner(QStringLiteral("甲供应商"), QStringLiteral("供应商"));
        m_db->partner(QStringLiteral("乙客户"), QStringLiteral("客户"));
        m_db->user(QStringLiteral("张三"));
    }

private slots:
    void initTestCase() { test::registerAllWindows(); }
    void init()
    {
        fill();
        Session::app().YHname = Session::adminName();
    }
    void cleanup() { m_db.reset(); }

    // Each drop-down of every window of both programs that has one,
    // browsing and editing, from a window opened afresh for it: the focus in
    // another control, the wheel turned over the box one notch each way
    // leaves its entry and the focus as they were and goes on to the box's
    // parents; given the focus, the box steps to another entry.
    void theWheelTurnsOnlyAFocusedDropDown_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("editing");
        fill();
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        for (const QString& name : test::commandWindows(true) + toolWindowNames())
            for (const bool editing : { false, true })
                if (dropDownCount(name, editing) > 0)
                    QTest::newRow(qPrintable(name + (editing ? QStringLiteral(", editing") : QString())))
                        << name << editing;
        m_db.reset();
    }
    void theWheelTurnsOnlyAFocusedDropDown()
    {
        QFETCH(QString, window);
        QFETCH(bool, editing);
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        const int boxes = dropDownCount(window, editing);
        QVERIFY(boxes > 0);
        for (int i = 0; i < boxes; ++i) {
            const test::OpenedWindow o = open(window, editing);
            QComboBox* combo = dropDownsOf(o.window).value(i);
            QVERIFY(combo);
            const QString name = combo->objectName();
            // A list the machine makes (its volumes) may hold one entry.
            if (combo->count() == 1)
                combo->addItem(combo->itemText(0), combo->itemData(0));
            QVERIFY2(combo->count() >= 2, qPrintable(name + QStringLiteral(": fewer than two entries")));
            QWidget* focus = otherControl(o.window);
            QVERIFY2(focus, qPrintable(name));
            focus->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), focus);
            const QString before = shown(combo);
            {
                const WheelPassedOn passedOn(combo);
                for (const int notches : { -1, 1 })
                    test::turnWheelOver(combo, notches);
                QCOMPARE(shown(combo), before);
                QCOMPARE(QApplication::focusWidget(), focus);
                QVERIFY2(passedOn.count >= 2, qPrintable(name + QStringLiteral(": the wheel stopped at the box")));
            }
            QVERIFY(messages.messages.isEmpty());
            QVERIFY(modals.shown.isEmpty());

            combo->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(combo->hasFocus());
            const int index = combo->currentIndex();
            test::turnWheelOver(combo, index + 1 < combo->count() ? -1 : 1);
            QVERIFY2(combo->currentIndex() != index, qPrintable(name));
        }
    }
};

QTEST_MAIN(TestComboWheel)
#include "TestComboWheel.moc"
