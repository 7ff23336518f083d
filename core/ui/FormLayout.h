#pragma once

// Window layouts in twips: `ui::place`, controls that grow around their
// centre, fitted widths and tab order.

#include <QFont>
#include <QList>
#include <QRect>
#include <QStringList>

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
// made for) grows around the rectangle's centre, but not past its window's
// top or left edge.
void place(QWidget* control, int left, int top, int width, int height);

// The pixels right of a control on its line, from its left edge up to the
// first thing a user sees beside it (another control, or where the text of a
// caption aligned right in its box begins), less `gap` twips; up to its
// window's edge when nothing stands beside it.
int roomBeside(const QWidget* control, int gap);

// Column widths in pixels narrowed in proportion, where together they are
// wider than `room`, so that every column shows without scrolling sideways;
// widths that fit are kept.
QList<int> fitWidths(const QList<int>& widths, int room);

// A window of fixed client size in twips.
void setFixedClientSize(QWidget* window, int width, int height);

// Chains the controls into the tab order as listed, passing over null ones;
// returns the first control, or null.
QWidget* chainTabOrder(const QList<QWidget*>& controls);
// The same for the window's controls of the given names; a name the window
// has no control of is passed over.
QWidget* chainTabOrder(QWidget* window, const QStringList& names);

// The faces the layouts name: a Kai face for 楷体 and a serif face for 宋体.
QFont kaiFont(qreal points, bool bold = false);
QFont songFont(qreal points, bool bold = false);
// The program's ordinary user-interface font.
QFont uiFont();

} // namespace vrmx::ui
