#include "core/ui/Conventions.h"

#include "core/ui/ActivationHistory.h"
#include "core/ui/DateBox.h"
#include "core/ui/EnterKey.h"
#include "core/ui/TitleBar.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTranslator>

namespace vrmx::ui {

namespace {

// The keys every window shares, watched for the whole application:
// - Enter on a focused push or tool button presses it, as Space does;
// - Enter anywhere else goes first to the focused control and, while none
//   takes it, up through its parents to the top of its window (a dialog, a
//   child window of the main window, a window of its own). There, where the
//   window has a default button (visible and enabled), it presses it;
//   elsewhere the focus moves on as Tab leaves the control. A control that
//   does its own Enter keeps it: one that takes the key (a cell editor, a
//   pick list's filter box) stops it before the top, one whose Enter moved
//   the focus or opened a window gets nothing more, and a list or grid
//   keeps its own (its activation) and the focus;
// - Enter on a date box or an editable drop-down goes straight to the top
//   of its window, before the control and any filter of its own: their own
//   Enter only announces the date again or adds the typed text to the list;
// - no other button is pressed by Enter unless its window makes it the
//   default one: Qt makes every button of a dialog "auto-default", so that
//   the first one in the tab order (or the last one focused) took Enter in a
//   text box or a grid. Each button is told otherwise as it is polished,
//   before its window first shows; the buttons of Qt's own dialogs (a button
//   box's) keep Qt's ways;
// - a list or grid takes no Tab of its own (each is told so as it is
//   polished): Tab leaves it, the arrow keys move within it;
// - Tab and Shift+Tab on a date box leave it whole, as Enter does; entered
//   by either, a date box has its first part (the year) selected, so that a
//   whole date typed goes in whole (Qt selects the last part, the day, when
//   it is entered backwards);
// - F4 and Alt+Down in a date box, or a click on its arrow, drop its
//   calendar down (ui::openCalendar);
// - an access key clicks its button (push, tool, check or option button)
//   as it is pressed, so that the next key acts on what the click left: Qt
//   shows the press and clicks 100 ms later, and a second access key typed
//   meanwhile reached the window as it was (a button the first click then
//   hid). A held key's repeats stay Qt's, one click for each press shown,
//   and so does a key that several buttons share, which moves the focus
//   among them;
// - an access key, a menu's or a shortcut's command, a click elsewhere and
//   the default button pressed by Enter first take what is typed in the
//   focused date or number box as leaving it takes it (a part still open,
//   the day waiting for a second digit, is finished): whatever then acts on
//   the box's value finds it as the box shows it;
// - Ctrl+F4 closes the window the focus is in as its close box does: a
//   child window of the main window, or a dialog, with the same questions
//   and checks;
// - Down in a drop-down that shows no entry picks its first entry;
// - the mouse wheel over a value box without the focus (a drop-down, a
//   date or number box) is not its own: Qt gave the box the focus and
//   stepped its entry, date or number, so that a form scrolled with the
//   wheel changed whatever box passed under the pointer, to be saved with
//   the form. The box takes the focus by a click or Tab alone, and the
//   wheel goes on to what holds the box (the form, the list).
class WindowKeys : public QObject {
public:
    explicit WindowKeys(QObject* parent)
        : QObject(parent)
    {
        // A window-less program (a test's) has no focus to follow.
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            connect(app, &QApplication::focusChanged, this, [this] { m_focusMoved = true; });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            auto* button = qobject_cast<QPushButton*>(watched);
            if (button && !button->isDefault() && !qobject_cast<QDialogButtonBox*>(button->parentWidget()))
                button->setAutoDefault(false);
            // A list or grid is one stop of its window's tab order: Tab
            // leaves it, the arrow keys move within it.
            if (auto* view = qobject_cast<QAbstractItemView*>(watched))
                view->setTabKeyNavigation(false);
            if (auto* box = valueBox(watched); box && box->focusPolicy() == Qt::WheelFocus)
                box->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Qt sends this for a key press before it looks for its shortcut.
            m_keyRepeats = static_cast<QKeyEvent*>(event)->isAutoRepeat();
            return false;
        }
        if (event->type() == QEvent::Shortcut) {
            finishTypingInFocus();
            return accessKey(watched, static_cast<QShortcutEvent*>(event));
        }
        if (!watched->isWidgetType())
            return false;
        auto* date = qobject_cast<QDateTimeEdit*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            return date && enteredBackwards(date, static_cast<QFocusEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return pressed(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        case QEvent::Wheel:
            return passWheelOn(watched, event);
        case QEvent::KeyPress:
            break;
        default:
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(event))
            return enter(static_cast<QWidget*>(watched), key);
        if (date && leaveWhole(date, key))
            return true;
        if (date && date->calendarPopup() && opensList(event)) {
            if (!key->isAutoRepeat())
                openCalendar(date);
            return true;
        }
        if (key->key() == Qt::Key_F4 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
            return closeWindowOf(static_cast<QWidget*>(watched), key->isAutoRepeat());
        if (auto* combo = qobject_cast<QComboBox*>(watched))
            stepFromNoEntry(combo, key);
        return false;
    }

private:
    // Enter as it reaches a widget: the control it was pressed on first,
    // then, while none takes it, each parent in turn (Qt passes a key on to
    // the parent widget).
    bool enter(QWidget* w, const QKeyEvent* key)
    {
        if (key != m_press || !m_reached || w != m_reached->parentWidget()) {
            m_press = key;
            m_pressedOn = w;
            m_focus = focusIn(w);
            m_focusMoved = false;
        }
        m_reached = w;
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            if (!button->isEnabled())
                return false;
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        if (w == m_pressedOn && ownEnterUnwanted(w))
            return windowEnter(topOf(w), key);
        if (w != topOf(w))
            return false;
        return windowEnter(w, key);
    }

    // A button's own access key, pressed (not repeated) and not shared with
    // another button: the button is clicked now, as Qt clicks it 100 ms
    // later, a check box or option button given the focus as Qt gives it.
    bool accessKey(QObject* watched, const QShortcutEvent* shortcut) const
    {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || shortcut->isAmbiguous() || m_keyRepeats || shortcut->key() != button->shortcut())
            return false;
        if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
            button->setFocus();
        button->click();
        return true;
    }

    // A date box's own Enter announces its date as changed again (Qt's spin
    // boxes emit their value on Enter), which would run again whatever
    // follows the date; an editable drop-down's adds the typed text to its
    // list. Neither is wanted anywhere, and Tab does neither.
    static bool ownEnterUnwanted(const QWidget* w)
    {
        auto* combo = qobject_cast<const QComboBox*>(w);
        return qobject_cast<const QAbstractSpinBox*>(w) || (combo && combo->isEditable());
    }

    // Qt's date box takes a Tab and a Shift+Tab for each of its parts before
    // it lets go; it is one stop of the tab order instead, left whole as
    // Enter leaves it. Its parts are reached by typing and the arrow keys.
    static bool leaveWhole(QDateTimeEdit* date, const QKeyEvent* key)
    {
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        moveFocusOn(date, key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return true;
    }

    // Qt selects a date box's last part when the focus comes to it
    // backwards; it gets the focus as from a Tab instead, its first part
    // selected.
    static bool enteredBackwards(QDateTimeEdit* date, const QFocusEvent* focus)
    {
        if (focus->reason() != Qt::BacktabFocusReason)
            return false;
        QFocusEvent forwards(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(date, &forwards);
        return true;
    }

    // A press on a date box's arrow drops its calendar down; a press
    // anywhere but in the focused box first finishes what is typed there.
    static bool pressed(QWidget* w, const QMouseEvent* press)
    {
        auto* date = qobject_cast<QDateTimeEdit*>(w);
        if (date && press->button() == Qt::LeftButton && onCalendarArrow(date, press->position().toPoint())) {
            if (press->type() == QEvent::MouseButtonPress)
                openCalendar(date);
            return true;
        }
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != w && !focus->isAncestorOf(w))
            finishTypingInFocus();
        return false;
    }

    // A box whose value the wheel steps: a drop-down, a date or number box.
    static QWidget* valueBox(QObject* o)
    {
        if (qobject_cast<QComboBox*>(o) || qobject_cast<QAbstractSpinBox*>(o))
            return static_cast<QWidget*>(o);
        return nullptr;
    }

    // The wheel over a value box without the focus, left unaccepted: Qt
    // then offers it to the box's parents, up to its window, as to any
    // control that does not take it.
    static bool passWheelOn(QObject* watched, QEvent* wheel)
    {
        QWidget* box = valueBox(watched);
        if (!box || box->hasFocus())
            return false;
        wheel->ignore();
        return true;
    }

    // Qt steps Down and Up from the current entry, also where an editable
    // drop-down's text has been emptied and shows none (a form cleared for
    // the next entry): Down would pick the second entry, or nothing with one.
    // Such a box is set to no entry first, from where Qt's own Down picks the
    // first entry and announces it as a pick; Up then picks nothing.
    static void stepFromNoEntry(QComboBox* combo, const QKeyEvent* key)
    {
        if ((key->key() != Qt::Key_Down && key->key() != Qt::Key_Up)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return;
        const int index = combo->currentIndex();
        if (index < 0 || !combo->currentText().isEmpty() || combo->itemText(index).isEmpty())
            return;
        const QSignalBlocker quiet(combo); // what it shows does not change
        combo->setCurrentIndex(-1);
    }

    // The control that has the focus in a widget's window; the window itself
    // when none has it (keys then go to the window).
    static QWidget* focusIn(QWidget* w)
    {
        QWidget* window = w->window();
        return window->focusWidget() ? window->focusWidget() : window;
    }

    // The top of the window a widget is in, where the window's own Enter is
    // done: a dialog, a child window of the main window, or a window.
    static QWidget* topOf(QWidget* w)
    {
        for (; w->parentWidget() && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<QDialog*>(w) || qobject_cast<QMdiSubWindow*>(w))
                return w;
        return w;
    }

    // Enter that no control of the window took, at the window's top.
    bool windowEnter(QWidget* top, const QKeyEvent* key)
    {
        m_reached = nullptr;
        if (qobject_cast<QMainWindow*>(top)
            || !(top->windowType() == Qt::Window || top->windowType() == Qt::Dialog
                || top->windowType() == Qt::SubWindow))
            return false;
        // The control's own Enter moved the focus or opened a window: nothing more.
        if (!m_pressedOn || m_focusMoved || focusIn(top) != m_focus)
            return true;
        if (QPushButton* button = defaultButton(top)) {
            finishTypingInFocus();
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        if (!qobject_cast<QAbstractItemView*>(m_pressedOn))
            moveFocusOn(m_pressedOn);
        return true;
    }

    static QPushButton* defaultButton(QWidget* top)
    {
        for (QPushButton* button : top->findChildren<QPushButton*>())
            if (button->isDefault() && button->isVisible() && button->isEnabled() && topOf(button) == top)
                return button;
        return nullptr;
    }

    static bool closeWindowOf(QWidget* focus, bool repeat)
    {
        for (QWidget* w = focus; w; w = w->parentWidget()) {
            if (auto* child = qobject_cast<QMdiSubWindow*>(w)) {
                if (!repeat)
                    child->close();
                return true;
            }
            if (!w->isWindow())
                continue;
            // The main window itself (its menus, its toolbar): its active child.
            QWidget* target = w;
            if (auto* main = qobject_cast<QMainWindow*>(w)) {
                auto* area = qobject_cast<QMdiArea*>(main->centralWidget());
                target = area ? area->activeSubWindow() : nullptr;
            } else if (!qobject_cast<QDialog*>(w)) {
                target = nullptr;
            }
            if (!target)
                return false;
            if (!repeat)
                target->close();
            return true;
        }
        return false;
    }

    // The last Enter: the key press, the widget it was pressed on and the
    // last one it reached, the focus in that window when it was pressed and
    // whether the focus has moved since.
    const QKeyEvent* m_press = nullptr;
    QPointer<QWidget> m_pressedOn;
    QPointer<QWidget> m_reached;
    QPointer<QWidget> m_focus;
    bool m_focusMoved = false;
    // Whether the last key pressed is a held key's repeat.
    bool m_keyRepeats = false;
};

} // namespace

QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void setUpConventions()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // Not qApp, which takes the application for a QApplication: the window
    // tests' start-up sets this up in their window-less programs too.
    QCoreApplication* app = QCoreApplication::instance();
    auto* qt = new QTranslator(app);
    if (qt->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), qtTranslationsFolder()))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    app->installEventFilter(new WindowKeys(app));
    followActivations();
    followTitleBars();
}

} // namespace vrmx::ui
