#include "core/ui/FormLayout.h"

#include <QWidget>

namespace vrmx::ui {

void place(QWidget* control, int left, int top, int width, int height)
{
    QRect r = px(QRect(left, top, width, height));
    const QSize hint = control->sizeHint();
    if (hint.isValid()) {
        const QPoint centre = r.center();
        if (hint.height() > r.height()) {
            r.setHeight(hint.height());
            r.moveTop(centre.y() - hint.height() / 2);
        }
        if (hint.width() > r.width()) {
            r.setWidth(hint.width());
            r.moveLeft(centre.x() - hint.width() / 2);
        }
    }
    control->setGeometry(r);
}

void setFixedClientSize(QWidget* window, int width, int height)
{
    window->setFixedSize(px(width), px(height));
}

QWidget* chainTabOrder(const QList<QWidget*>& controls)
{
    QWidget* first = nullptr;
    QWidget* previous = nullptr;
    for (QWidget* w : controls) {
        if (!w)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        else
            first = w;
        previous = w;
    }
    return first;
}

QWidget* chainTabOrder(QWidget* window, const QStringList& names)
{
    QList<QWidget*> controls;
    for (const QString& name : names)
        controls << window->findChild<QWidget*>(name);
    return chainTabOrder(controls);
}

namespace {

QFont face(const QStringList& families, qreal points, bool bold)
{
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

QFont kaiFont(qreal points, bool bold)
{
    return face({QStringLiteral("AR PL UKai CN"), QStringLiteral("KaiTi"), QStringLiteral("Noto Serif CJK SC")},
                points, bold);
}

QFont songFont(qreal points, bool bold)
{
    return face({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")},
                points, bold);
}

QFont uiFont()
{
    return face({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"), QStringLiteral("sans-serif")},
                9, false);
}

} // namespace vrmx::ui
