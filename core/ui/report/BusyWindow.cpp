#include "core/ui/report/BusyWindow.h"

#include "core/report/Busy.h"
#include "core/ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QWindow>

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
    QElapsedTimer sinceTick;
};

BusyState& state()
{
    static BusyState s;
    return s;
}

// Positions in pixels: the window's client area is 4680 × 1605 twips.
constexpr int kClientWidth = 312;
constexpr int kClientHeight = 107;

} // namespace

BusyWindow::BusyWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint)
{
    initBusyResources();
    setObjectName(QStringLiteral("frm汇总数据"));
    // The user's window stays the active one: taking activation away and
    // giving it back would run its activation handling in the middle of the work.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("汇总数据"));
    setWindowIcon(QIcon(QPixmap(clipResource())));
    setFixedSize(kClientWidth, kClientHeight);

    auto* label1 = new QLabel(QStringLiteral("正在汇总数据请稍候......"), this);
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

    ui::centreFrameOnScreen(this);
}

QString BusyWindow::clipResource()
{
    return QStringLiteral(":/vrmx/busy/summing.gif");
}

BusyScope::BusyScope()
{
    BusyState& s = state();
    ++s.depth;
    if (s.window) {
        s.window->raise();
        return;
    }
    s.window = new BusyWindow;
    s.window->show();
    busy::setTicker(&BusyScope::tick);
    // A window manager maps the window a moment after show(): wait for that
    // (briefly), so the one paint before the work starts really shows.
    QElapsedTimer mapping;
    mapping.start();
    do
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    while (s.window && s.window->windowHandle() && !s.window->windowHandle()->isExposed() && mapping.elapsed() < 250);
    if (s.window)
        s.window->repaint();
    s.sinceTick.start();
}

BusyScope::~BusyScope()
{
    BusyState& s = state();
    if (--s.depth > 0)
        return;
    busy::setTicker(nullptr);
    delete s.window;
}

BusyWindow* BusyScope::window()
{
    return state().window;
}

void BusyScope::tick()
{
    BusyState& s = state();
    if (!s.window || s.sinceTick.elapsed() < 40)
        return;
    s.sinceTick.restart();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace vrmx
