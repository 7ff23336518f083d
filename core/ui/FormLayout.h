#pragma once

#include <QFont>
#include <QRect>

class QWidget;

namespace vrmx::ui {

// Window layouts are given in twips, fifteen to a pixel.
inline int px(int twips)
{
    return (twips + 7) / 15;
}
inline QRect px(const QRect& twips)
{
    return QRect(px(twips.left()), px(twips.top()), px(twips.width()), px(twips.height()));
}

// Places a control at a rectangle in twips. A control whose text needs more
// room than the rectangle gives (the fonts differ from those the layout was
// made for) grows around the rectangle's centre.
void place(QWidget* control, int left, int top, int width, int height);

// A window of fixed client size in twips.
void setFixedClientSize(QWidget* window, int width, int height);

// The faces the layouts name: a Kai face for 楷体 and a serif face for 宋体.
QFont kaiFont(qreal points, bool bold = false);
QFont songFont(qreal points, bool bold = false);
// The program's ordinary user-interface font.
QFont uiFont();

} // namespace vrmx::ui
