#pragma once

// A window kept on the screen while its program does not attend to its
// windows.

#include <memory>

class QWidget;

namespace vrmx::ui {

// While it lives, `window` (a shown top-level window without a minimise
// button) minimised by the window manager is shown again at once, whatever
// the program is doing: a thread of its own, on a connection of its own to
// the X server, sees the window's state change (ICCCM WM_STATE) and maps the
// window again, which asks the window manager to show it. The title bar's
// own rule (TitleBar.h) undoes the same only when the program next attends
// to its windows, which a long computation puts off. Nothing on another
// platform.
class KeptOnScreen {
public:
    explicit KeptOnScreen(QWidget* window);
    ~KeptOnScreen();
    KeptOnScreen(const KeptOnScreen&) = delete;
    KeptOnScreen& operator=(const KeptOnScreen&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace vrmx::ui
