/*
 * Small helpers shared by the master-data input boxes. One colours a box's text blue and shows its
 * text from the start. One places a box from a rectangle in twips. One decides whether a focus
 * loss counts as leaving for another control of the same window.
 */
#include "masterdata/ui/Fields.h"

#include "core/ui/ElidedText.h"
#include "core/ui/FormLayout.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace vrmx::masterdata::ui {

void styleField(QWidget* field)
{
    QPalette p = field->palette();
    // The blue is set for all three colour groups, so a disabled panel still shows its values in
    // blue.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text, QColor(0, 0, 255));
    field->setPalette(p);
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (auto* combo = qobject_cast<QComboBox*>(field))
        edit = combo->lineEdit();
    if (edit)
        vrmx::ui::showStartOf(edit);
}

void placeBox(QWidget* box, int left, int top, int width, int height)
{
    // The twips rectangle is converted to pixels. Only a height the box's size hint needs more of
    // is changed, centred on the old middle. For example, top 100 and height 20 give a centre y of
    // 109; if 24 is needed, the box moves to top 97 and height 24.
    QRect r = vrmx::ui::px(QRect(left, top, width, height));
    const int needed = box->sizeHint().height();
    if (needed > r.height()) {
        const int centre = r.center().y();
        r.setHeight(needed);
        r.moveTop(centre - needed / 2);
    }
    box->setGeometry(r);
}

bool leavesForControl(const QFocusEvent* event)
{
    // Focus lost because the window was deactivated, or because a popup opened, does not count as
    // leaving the box.
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace vrmx::masterdata::ui
