#include "core/ui/report/BusyWindow.h"

#include "core/report/Busy.h"
#include "core/ui/KeptOnScreen.h"
#include "core/ui/WindowPlacement.h"
#include "core/ui/XServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QWindow>

#include <optional>
#include <utility>

// Resources of a static library are registered by hand; outside any namespace.
static void initBusyResources()
{
    Q_INIT_RESOURCE(report_busy);
}

namespace vrmx {

namespace {

struct BusyState {
    int depth = 0;
    QPointer<BusyWindow> window;
    std::optional<ui::KeptOnScreen> keptOnScreen;
    QElapsedTimer sinceTick;
};

BusyState& state()
{
    static BusyState s;
    return s;
}

// What the user does while the work runs reaches the busy window alone: its
// close box closes it. Keys and clicks meant for the other windows, and a
// window manager's close of them (Alt+F4 goes to the main window, as the
// busy window takes no activation), are dropped rather than kept for when
// the work is done, as a press on a button that started the work would
// start it again.
class InputOnlyTo : public QObject {
public:
    explicit InputOnlyTo(BusyWindow* window)
        : m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputOnlyTo() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputOnlyTo(const InputOnlyTo&) = delete;
    InputOnlyTo& operator=(const InputOnlyTo&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isInput(event))
            return false;
        if (auto* w = qobject_cast<QWidget*>(watched))
            return w->window() != m_window;
        if (auto* window = qobject_cast<QWindow*>(watched))
            return !m_window || window != m_window->windowHandle();
        return false;
    }

private:
    static bool isInput(const QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // A window manager's close, as its close box asks.
            return event->spontaneous();
        default:
            return false;
        }
    }

    QPointer<BusyWindow> m_window;
};

// Positions in pixels: the window's client area is 4680 × 1605 twips.
constexpr int kClientWidth = 312;
constexpr int kClientHeight = 107;

} // namespace

// An owned busy window is its owner's dialog, so that a window manager keeps
// it above the owner, also where the owner is raised after it shows.
BusyWindow::BusyWindow(const BusyWords& words, QWidget* owner)
    : QWidget(owner ? owner->window() : nullptr,
        (owner ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    initBusyResources();
    setObjectName(QStringLiteral("frm汇总数据"));
    // The user's window stays the active one: taking activation away and
    // giving it back would run its activation handling in the middle of the work.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(words.caption);
    setWindowIcon(QIcon(QPixmap(clipResource())));
    setFixedSize(kClientWidth, kClientHeight);

    auto* label1 = new QLabel(words.text, this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->move(86, 53);
    label1->adjustSize();
    auto* label2 = new QLabel(this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(4, 84, 306, 20);

    m_animate.setParent(this);
    m_animate.Move(15, 10);
    m_animate.setAutoPlay(true);
    m_animate.setCenter(false);
    m_animate.setTransparent(true);
    m_animate.setResource(clipResource());

    if (owner)
        ui::centreFrameOnOwner(this);
    else
        ui::centreFrameOnScreen(this);
}

BusyWords BusyWindow::reportWords()
{
    return { QStringLiteral("汇总数据"), QStringLiteral("正在汇总数据请稍候......") };
}

QString BusyWindow::clipResource()
{
    return QStringLiteral(":/vrmx/busy/summing.gif");
}

BusyScope::BusyScope()
{
    begin(BusyWindow::reportWords(), nullptr);
}

BusyScope::BusyScope(const BusyWords& words, QWidget* owner)
{
    m_engineTicks.emplace();
    begin(words, owner);
}

void BusyScope::begin(const BusyWords& words, QWidget* owner)
{
    BusyState& s = state();
    ++s.depth;
    if (s.window) {
        s.window->raise();
        return;
    }
    s.window = new BusyWindow(words, owner);
    s.window->show();
    busy::setTicker(&BusyScope::tick);
    // A window manager maps the window a moment after show(): wait for that
    // (a second at most), so the one paint before the work starts really shows.
    QElapsedTimer mapping;
    mapping.start();
    do
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    while (s.window && s.window->windowHandle() && !s.window->windowHandle()->isExposed() && mapping.elapsed() < 1000);
    if (s.window) {
        s.window->repaint();
        s.keptOnScreen.emplace(s.window);
    }
    s.sinceTick.start();
}

BusyScope::~BusyScope()
{
    BusyState& s = state();
    if (s.depth > 1) {
        --s.depth;
        return;
    }
    s.keptOnScreen.reset();
    if (s.window) {
        // A platform that gave an owned busy window the activation after all
        // (Qt's offscreen one) gives it back to the owner's window. The
        // reports' is left alone: a child window of the main window may be
        // on its way to the activation as it closes.
        QWidget* owner = s.window->parentWidget();
        const bool wasActive = s.window->isActiveWindow();
        s.window->hide();
        if (owner && wasActive && owner->isVisible())
            owner->activateWindow();
        // What came for the other windows since the last tick goes with the
        // work: every event the window system has sent by now is dispatched,
        // their input dropped. The scope stays open meanwhile, so that work
        // a dispatched event starts (an activation's) only nests in it.
        const InputOnlyTo busyWindow(s.window);
        ui::x11::dispatchSentEvents(xcb_window_t(s.window->winId()));
    }
    --s.depth;
    busy::setTicker(nullptr);
    // Gone for whatever asks while it is taken down.
    delete std::exchange(s.window, nullptr).data();
}

BusyWindow* BusyScope::window()
{
    return state().window;
}

void BusyScope::tick()
{
    BusyState& s = state();
    // Also once the user has closed it: the work goes on, and so does
    // the rule for what the user does meanwhile.
    if (!s.window || s.sinceTick.elapsed() < 40)
        return;
    s.sinceTick.restart();
    const InputOnlyTo busyWindow(s.window);
    QCoreApplication::processEvents();
}

} // namespace vrmx
