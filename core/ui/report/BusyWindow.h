#pragma once

// The busy window and its scope, shown while a long computation runs.

#include "core/ui/report/CAnimate.h"

#include <QWidget>

namespace vrmx {

// The busy window "汇总数据" (objectName frm汇总数据): a small fixed top-level
// window, centred on the screen, that says "正在汇总数据请稍候......" beside a
// looping animation of our own, while a long computation runs.
class BusyWindow : public QWidget {
public:
    BusyWindow();

    static QString clipResource(); // the animation, compiled into the program
    CAnimate& animation() { return m_animate; }

private:
    CAnimate m_animate;
};

// Shows the busy window for its lifetime: the first scope shows it and lets
// it paint once, nested scopes only bring it to the front, and the end of the
// outermost scope closes it, also when an error passes through. Long loops
// call tick() (or busy::tick() in the core) so that the animation keeps
// moving and the busy window answers its close box, which closes it while
// the work goes on to its end. What the user does in the other windows
// meanwhile, a close asked of them included, is dropped, to the end of the
// work: at each tick, and at the end what came since the last one, whether
// the busy window is still shown or was closed. Minimised by the window
// manager, the busy window is back at once, also while the work attends to
// nothing (KeptOnScreen.h).
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // The busy window on screen, or nullptr.
    static BusyWindow* window();
    // Lets the animation advance; cheap enough to call for every row.
    static void tick();
};

} // namespace vrmx
