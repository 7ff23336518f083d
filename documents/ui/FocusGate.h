#pragma once

// A field's leaving check run before the focus moves, so a refused cell keeps
// the focus and cancels the click or key that would have left it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace vrmx::documents::ui {

// Qt cannot refuse a change of focus once it has begun, as a field's
// leaving check must be able to do. The gate stands before the change: while
// a guarded control of its window holds the focus, a mouse press on another
// control of the window that takes the focus, a Tab out of the control (or
// sent to the window, as Enter moving on sends it), and the access key of
// another control first run the control's check. A refused check swallows
// the event, so the focus stays where it is and the click, Tab or access key
// never happens.
class FocusGate : public QObject {
public:
    explicit FocusGate(QWidget* window);
    ~FocusGate() override;

    // `check` answers whether the focus may leave `control` (or any of its
    // children); it shows its own messages. `leave`, if given, is what the
    // control does when the focus leaves it, for a button that does its work
    // while the focus stays (pass()).
    using Check = std::function<bool()>;
    void guard(QWidget* control, Check check, std::function<void()> leave = {});

    // Runs the check of the guarded control that holds the focus, if any,
    // and once it passes the control's leaving: buttons ask it first, so that
    // a click that comes from code or from the keyboard (an access key, which
    // leaves the focus where it is) is stopped, and finds the control left,
    // as a mouse click is and does.
    bool pass();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Guard {
        QPointer<QWidget> control;
        Check check;
        std::function<void()> leave;
    };
    const Guard* focusedGuard() const;
    bool takesFocus(QWidget* target) const;
    bool runCheck(const Guard& guard);

    QWidget* m_window;
    std::vector<Guard> m_guards;
    bool m_swallowPress = false;  // a stopped press: its release is stopped too
    bool m_checking = false;
};

} // namespace vrmx::documents::ui
