#include "core/ui/EnterKey.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>

namespace vrmx::ui {

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool opensList(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_F4 && modifiers == Qt::NoModifier)
        || (key->key() == Qt::Key_Down && modifiers == Qt::AltModifier);
}

std::optional<QString> opensCellEditor(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return std::nullopt;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_F2 && modifiers == Qt::NoModifier)
        return QString();
    // A paste types the clipboard's text: the editor takes it as it takes a
    // paste into it, line breaks and length included.
    if (key->matches(QKeySequence::Paste)) {
        const QString pasted = QGuiApplication::clipboard()->text();
        return pasted.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(pasted);
    }
    const QString typed = key->text();
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    if (typed.trimmed().isEmpty() || !typed.front().isPrint())
        return std::nullopt;
    return typed;
}

void moveFocusOn(QWidget* from, bool forward)
{
    // Tab sent to the window moves on from its focused control; sent to the
    // control itself, a date box would only step to its next section. A
    // child window of the main window is the window here: sent to the main
    // window, Tab would go on into the other child windows.
    QWidget* window = from;
    while (!window->isWindow() && window->windowType() != Qt::SubWindow && window->parentWidget())
        window = window->parentWidget();
    QKeyEvent tab(
        QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(window, &tab);
}

} // namespace vrmx::ui
