#include "core/ui/Conventions.h"

#include "core/ui/EnterKey.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTranslator>

namespace vrmx::ui {

namespace {

// The keys every window shares, watched for the whole application:
// - Enter on a focused push button presses it, as Space does;
// - no other button is pressed by Enter unless its window makes it the
//   default one: Qt makes every button of a dialog "auto-default", so that
//   the first one in the tab order (or the last one focused) took Enter in a
//   text box or a grid. Each button is told otherwise as it is polished,
//   before its window first shows; the buttons of Qt's own dialogs (a button
//   box's) keep Qt's ways;
// - Ctrl+F4 closes the window the focus is in as its close box does: a
//   child window of the main window, or a dialog, with the same questions
//   and checks.
class WindowKeys : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            auto* button = qobject_cast<QPushButton*>(watched);
            if (button && !button->isDefault() && !qobject_cast<QDialogButtonBox*>(button->parentWidget()))
                button->setAutoDefault(false);
            return false;
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(event)) {
            auto* button = qobject_cast<QPushButton*>(watched);
            if (!button || !button->isEnabled())
                return false;
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        if (key->key() == Qt::Key_F4 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
            return closeWindowOf(static_cast<QWidget*>(watched), key->isAutoRepeat());
        return false;
    }

private:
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
}

} // namespace vrmx::ui
