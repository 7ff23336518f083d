#pragma once

// What window tests share: every window registered, screenshots, and the
// helpers that read a window as its user does.

#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

class QAbstractItemView;
class QModelIndex;
class QPrintPreviewDialog;
class QPushButton;
class QWidget;

namespace vrmx::masterdata {
class KeyedListModel;
}

namespace vrmx::test {

// Registers every window of the main program, as the program does before its
// first window shows; a test that opens windows by name calls it first.
void registerAllWindows();

// Saves a picture of a widget as <name>.png into the folder named by the
// environment variable VRMX_SCREENSHOT_DIR; does nothing when it is not set.
// Works under the offscreen platform, so screenshots need no display.
void screenshot(QWidget* widget, const QString& name);

// A typed character, any (a Chinese one as an input method hands it over,
// "−" as a keyboard that has it sends it), as the key event `target` gets;
// QTest::keyClicks takes Latin-1 only. typeCharacters sends each character
// to the control that has the focus in `window` when it comes.
void typeCharacter(QWidget* target, QChar c);
void typeCharacters(QWidget* window, const QString& text);

// The mouse wheel turned by `notches` (positive: away from the user) with the
// pointer over the middle of `w`, as the window system hands it to the
// program: to the widget under the pointer there, passed on to its parents
// while none takes it.
void turnWheelOver(QWidget* w, int notches);

// The last message shown as "title|text"; empty when none was shown.
QString last(const ui::MessageRecorder& r);

// Prints show their preview while it lives (no PDF folder): once the
// preview is the modal window, `seen` looks at it and the preview is closed.
class PreviewWatch {
public:
    explicit PreviewWatch(std::function<void(QPrintPreviewDialog* preview)> seen);

private:
    QTimer m_poll;
};

// The first column of a QTreeWidget's items, and making one current.
QStringList listedIn(QWidget* treeWidget);
void selectIn(QWidget* treeWidget, int row);
// The keys of a list model's rows, in its order.
QStringList keysOf(const masterdata::KeyedListModel* model);

// The tooltip the user gets resting the mouse on a control, or on a cell of
// a view; empty for none.
QString toolTipOf(QWidget* control);
QString toolTipAt(QAbstractItemView* view, const QModelIndex& index);
// Whether a figure shows whole: as it is, or an unrounded one (more than two
// decimals) up to its second decimal and "…".
bool figureShowsWhole(const QString& text, const QString& shown);
// A name of `length` characters: `start`, then 长 repeated, then its last
// character 尾, so that its start and its tail read differently.
QString longName(const QString& start, int length);

// The object names of the controls the focus goes to as Tab, Shift+Tab and
// Shift+Tab again are pressed where it is: for a control that one press
// leaves, the next control of its window's tab order, the control itself
// and the previous one.
QStringList tabAndBackTwice();

// A window under test, shown and active as its opener shows it; its
// controls by object name.
template <typename Window> struct ShownWindow {
    template <typename... Args>
    explicit ShownWindow(Args&&... args)
        : w(std::forward<Args>(args)...)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    template <typename T = QWidget> T* get(const char* name)
    {
        return w.template findChild<T*>(QString::fromUtf8(name));
    }
    QPushButton* button(const char* name) { return get<QPushButton>(name); }
    void click(const char* name) { QTest::mouseClick(get<QAbstractButton>(name), Qt::LeftButton); }
    // The texts of the first column of a list view.
    QStringList listed(const char* list = "ListView1") { return listedIn(get(list)); }
    // Makes an item of a list view current.
    void select(int row, const char* list = "ListView1") { selectIn(get(list), row); }

    Window w;
};

} // namespace vrmx::test
