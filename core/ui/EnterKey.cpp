#include "core/ui/EnterKey.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace vrmx::ui {

namespace {

// Watches one control for Enter.
class EnterMovesOn : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isEnter(event))
            return false;
        moveFocusOn(static_cast<QWidget*>(watched));
        return true;
    }
};

} // namespace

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
    const QString typed = key->text();
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    if (typed.trimmed().isEmpty() || !typed.front().isPrint())
        return std::nullopt;
    return typed;
}

void moveFocusOn(QWidget* from)
{
    // Tab sent to the window moves on from its focused control; sent to the
    // control itself, a date box would only step to its next section.
    QWidget* window = from->window();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(window, &tab);
}

void enterMovesOn(std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls) {
        // The keys of an editable drop-down reach its line edit past any filter.
        if (auto* combo = qobject_cast<QComboBox*>(control->parentWidget()); combo && combo->lineEdit() == control)
            control = combo;
        control->installEventFilter(new EnterMovesOn(control));
    }
}

} // namespace vrmx::ui
