// The mouse wheel over a value box of any window (a drop-down, a date or
// number box): without the focus the box keeps its entry, date or number and
// the focus stays where it was, the wheel going on to what holds the box;
// with the focus the wheel steps it as ever.
#include "app/windows/WindowCatalog.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/ui/Messages.h"
#include "core/ui/Modal.h"
#include "core/ui/WindowRegistry.h"
#include "support/ui/CommandWindows.h"
#include "support/ui/UiTestSupport.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <memory>

using namespace vrmx;

namespace {

// The wheel events a box's parents get while it lives.
class WheelPassedOn : public QObject {
public:
    explicit WheelPassedOn(QWidget* box)
        : m_box(box)
    {
        qApp->installEventFilter(this);
    }
    ~WheelPassedOn() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && watched != m_box && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isAncestorOf(m_box))
            ++count;
        return false;
    }

private:
    QWidget* m_box;
};

// A box whose value the wheel steps: a drop-down, a date or number box.
bool isValueBox(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// The value boxes of a window the user can change: shown, enabled and not
// read-only, in the order the window holds them.
QList<QWidget*> valueBoxesOf(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        auto* spin = qobject_cast<QAbstractSpinBox*>(w);
        if (isValueBox(w) && w->isVisibleTo(window) && w->isEnabled() && w->window() == window
            && !(spin && spin->isReadOnly()))
            out << w;
    }
    return out;
}

// A control of the window that takes the focus and is no value box: where
// the focus is while the wheel turns over a box.
QWidget* otherControl(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !isValueBox(w) && !isValueBox(w->parentWidget()))
            return w;
    return nullptr;
}

// What a box shows: a drop-down's entry, a date or number box's text.
QString shown(const QWidget* box)
{
    if (auto* combo = qobject_cast<const QComboBox*>(box))
        return QStringLiteral("%1 “%2”").arg(combo->currentIndex()).arg(combo->currentText());
    return static_cast<const QAbstractSpinBox*>(box)->text();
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

// The value boxes of a window opened afresh, browsing or, where it has 添加
// or 新增, editing; none where it has neither for editing.
int valueBoxCount(const QString& window, bool editing)
{
    const test::OpenedWindow o = open(window, editing);
    if (!o.window || (editing && !test::addButton(o.window)))
        return 0;
    return int(valueBoxesOf(o.window).size());
}

} // namespace

class TestValueBoxWheel : public QObject {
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

    // Each value box (a drop-down, a date or number box) of every window of
    // both programs that has one, browsing and editing, from a window opened
    // afresh for it: the focus in another control, the wheel turned over the
    // box one notch each way leaves what it shows and the focus as they were
    // and goes on to the box's parents; given the focus, the box steps to
    // another entry, date or number.
    void theWheelTurnsOnlyAFocusedBox_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("editing");
        fill();
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        for (const QString& name : test::commandWindows(true) + toolWindowNames())
            for (const bool editing : { false, true })
                if (valueBoxCount(name, editing) > 0)
                    QTest::newRow(qPrintable(name + (editing ? QStringLiteral(", editing") : QString())))
                        << name << editing;
        m_db.reset();
    }
    void theWheelTurnsOnlyAFocusedBox()
    {
        QFETCH(QString, window);
        QFETCH(bool, editing);
        ui::MessageRecorder messages;
        ui::ModalRecorder modals;
        const int boxes = valueBoxCount(window, editing);
        QVERIFY(boxes > 0);
        for (int i = 0; i < boxes; ++i) {
            const test::OpenedWindow o = open(window, editing);
            QWidget* box = valueBoxesOf(o.window).value(i);
            QVERIFY(box);
            const QString name = box->objectName();
            auto* combo = qobject_cast<QComboBox*>(box);
            // A list the machine makes (its volumes) may hold one entry.
            if (combo && combo->count() == 1)
                combo->addItem(combo->itemText(0), combo->itemData(0));
            QVERIFY2(!combo || combo->count() >= 2, qPrintable(name + QStringLiteral(": fewer than two entries")));
            QWidget* focus = otherControl(o.window);
            QVERIFY2(focus, qPrintable(name));
            focus->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), focus);
            const QString before = shown(box);
            {
                const WheelPassedOn passedOn(box);
                for (const int notches : { -1, 1 }) {
                    test::turnWheelOver(box, notches);
                    QCOMPARE(shown(box), before);
                }
                QCOMPARE(QApplication::focusWidget(), focus);
                QVERIFY2(passedOn.count >= 2, qPrintable(name + QStringLiteral(": the wheel stopped at the box")));
            }
            QVERIFY(messages.messages.isEmpty());
            QVERIFY(modals.shown.isEmpty());

            box->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(box->hasFocus());
            // Down, or up where down steps nothing (the last entry, the least number).
            test::turnWheelOver(box, -1);
            if (shown(box) == before)
                test::turnWheelOver(box, 1);
            QVERIFY2(shown(box) != before, qPrintable(name));
        }
    }
};

QTEST_MAIN(TestValueBoxWheel)
#include "TestValueBoxWheel.moc"
