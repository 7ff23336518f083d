#include "core/ui/DateBox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace vrmx::ui {

namespace {

// The calendar a date box drops down. Qt's own moves the box's date with
// every arrow key in it (each move announced, as if the user had picked it)
// and keeps the last one on Esc; here the box changes only when a day is
// picked.
class CalendarPopup : public QFrame {
public:
    explicit CalendarPopup(QDateTimeEdit* box)
        : QFrame(box, Qt::Popup)
        , m_box(box)
    {
        setObjectName(QStringLiteral("日历"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(this);
        m_calendar->setDateRange(box->minimumDate(), box->maximumDate());
        m_calendar->setSelectedDate(box->date());
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(m_calendar);
        setFocusProxy(m_calendar);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) { pick(day); });
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) { pick(day); });
    }

    void popUp()
    {
        adjustSize();
        const QRect box(m_box->mapToGlobal(QPoint(0, 0)), m_box->size());
        QPoint at = box.bottomLeft() + QPoint(0, 1);
        if (const QScreen* screen = m_box->screen()) {
            const QRect room = screen->availableGeometry();
            if (at.y() + height() > room.bottom() && box.top() - height() >= room.top())
                at.setY(box.top() - height());
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width() + 1)));
        }
        move(at);
        show();
        m_calendar->setFocus(Qt::PopupFocusReason);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Esc closes the calendar whatever part of it has the focus.
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    void pick(QDate day)
    {
        const QPointer<QDateTimeEdit> box = m_box;
        close();
        if (box && day.isValid())
            box->setDate(day);
    }

    QPointer<QDateTimeEdit> m_box;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace

void finishTyping(QAbstractSpinBox* box)
{
    if (box)
        box->interpretText();
}

void finishTypingInFocus()
{
    finishTyping(qobject_cast<QAbstractSpinBox*>(QApplication::focusWidget()));
}

bool onCalendarArrow(const QDateTimeEdit* box, const QPoint& at)
{
    if (!box->calendarPopup())
        return false;
    // Qt's date box draws its drop-down as an editable drop-down list's.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    return box->style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, at, box) == QStyle::SC_ComboBoxArrow;
}

void openCalendar(QDateTimeEdit* box)
{
    if (!box->isEnabled() || box->isReadOnly())
        return;
    finishTyping(box);
    (new CalendarPopup(box))->popUp();
}

} // namespace vrmx::ui
