/*
 * Builds the about box as a frameless dialog laid out in twips, with the picture filling it. A
 * click accepts it at once. Timer1 is single-shot and accepts the box one second after it starts;
 * it starts only while m_timerOn is set, either from showEvent or from setTimerEnabled on a box
 * that is already visible. The first paint schedules shown for the next pass of the event loop.
 */
#include "core/ui/AboutBox.h"

#include "core/ui/FormLayout.h"
#include "core/ui/Pictures.h"
#include "core/ui/WindowPlacement.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace vrmx::ui {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm关于"));
    centreFrameOnScreen(this);
    setWindowTitle(QStringLiteral("关于Velmora库管"));
    // Same size as Picture1's geometry, so the picture covers the whole client area with no
    // margin.
    setFixedClientSize(this, 6945, 4470);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(px(QRect(0, 0, 6945, 4470)));
    picture->setPixmap(pictures::about(picture->size()));

    auto* shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setFrameShape(QFrame::Box);
    shape->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 1px solid rgb(16, 52, 98); background: transparent; }"));
    shape->setGeometry(px(QRect(2235, 1590, 2565, 1140)));

    auto* version = new QLabel(QStringLiteral("V7.0222"), this);
    version->setObjectName(QStringLiteral("Label2"));
    version->setFont(songFont(21.75, true));
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("color: rgb(16, 52, 98);"));
    place(version, 2685, 1650, 1695, 435);

    auto* edition = new QLabel(QStringLiteral("标准版"), this);
    edition->setObjectName(QStringLiteral("Label1"));
    edition->setFont(kaiFont(26.25, true));
    edition->setAlignment(Qt::AlignCenter);
    edition->setStyleSheet(QStringLiteral("color: rgb(170, 40, 30);"));
    place(edition, 2685, 2130, 1680, 525);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    m_timer->setSingleShot(true);
    // A tick closes the box exactly as a click does, with the dialog's Accepted result.
    connect(m_timer, &QTimer::timeout, this, &QDialog::accept);
}

void AboutBox::setTimerEnabled(bool on)
{
    m_timerOn = on;
    // Switching off stops a running count; switching on while hidden waits for showEvent to start
    // it.
    if (!on)
        m_timer->stop();
    else if (isVisible())
        m_timer->start();
}

bool AboutBox::timerEnabled() const
{
    return m_timerOn;
}

void AboutBox::mousePressEvent(QMouseEvent* event)
{
    // Accepted so the press stops here and is not passed on to the parent.
    event->accept();
    accept();
}

void AboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_timerOn)
        m_timer->start();
}

void AboutBox::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!m_painted) {
        // The flag is never reset, so shown fires once per box, even when the box is hidden and
        // shown again.
        m_painted = true;
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &AboutBox::shown);
    }
}

} // namespace vrmx::ui
