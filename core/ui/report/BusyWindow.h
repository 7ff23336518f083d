#pragma once

// The busy window and its scope, shown while a long computation runs.

#include "core/report/Busy.h"
#include "core/ui/report/CAnimate.h"

#include <QWidget>

#include <optional>

namespace vrmx {

// What a busy window says: its caption and the text beside its animation.
struct BusyWords {
    QString caption;
    QString text;
};

// The busy window (objectName frm汇总数据): a small fixed top-level window
// that says what runs beside a looping animation of our own. The reports'
// says "正在汇总数据请稍候......" under "汇总数据", centred on the screen;
// another is centred on the window `owner` is in.
class BusyWindow : public QWidget {
public:
    explicit BusyWindow(const BusyWords& words = reportWords(), QWidget* owner = nullptr);

    static BusyWords reportWords();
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
    // The reports' busy window.
    BusyScope();
    // A busy window of `words`, centred on the window `owner` is in, for work
    // made of long calls into the engine: its statements tick as well
    // (busy::EngineTicks). No window of the program may then read the
    // database as it paints or as its timers run.
    BusyScope(const BusyWords& words, QWidget* owner);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // The busy window on screen, or nullptr.
    static BusyWindow* window();
    // Lets the animation advance; cheap enough to call for every row.
    static void tick();

private:
    void begin(const BusyWords& words, QWidget* owner);

    std::optional<busy::EngineTicks> m_engineTicks;
};

} // namespace vrmx
