/*
 * Lays out windows whose geometry is given in twips. place turns a rectangle into pixels with px
 * and lets a control whose text needs more room grow around the rectangle's centre; needed narrows
 * a push button's size hint to its caption and margins. roomBeside finds the free pixels right of
 * a control among its shown siblings on the same line, and fitWidths narrows column widths in
 * proportion to a room. chainTabOrder links controls into the tab order, and the font helpers
 * build fonts from lists of families.
 */
#include "core/ui/FormLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace vrmx::ui {

namespace {

// The room a control's text needs. A push button needs its caption and
// margins; the style's own least width for buttons (80 pixels under
// Fusion, for captions in Latin letters) would push a small button of the
// layout into its neighbour and out of the window.
QSize needed(QWidget* control)
{
    QSize hint = control->sizeHint();
    auto* button = qobject_cast<QPushButton*>(control);
    // Any control that is not a push button, or a hint that is invalid, keeps the hint the style
    // gives.
    if (!button || !hint.isValid())
        return hint;
    QStyle* style = button->style();
    // The caption's width, with the mnemonic ampersand not drawn, plus on each side the style's
    // button margin and frame width.
    int width = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width()
        + 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
               + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    // An icon adds its own width and four pixels more.
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    // The hint is only ever narrowed, never widened: with a hint of 80 and a caption of 30 plus 2
    // × (6 + 2), the button needs 46 and gets 46.
    hint.setWidth(std::min(hint.width(), width));
    return hint;
}

} // namespace

void place(QWidget* control, int left, int top, int width, int height)
{
    // px rounds to the nearest pixel, so 1500 and 1507 twips both give 100 pixels and 1508 gives
    // 101.
    QRect r = px(QRect(left, top, width, height));
    const QSize hint = needed(control);
    if (hint.isValid()) {
        // The centre is taken before resizing, so the grown rectangle keeps the old centre.
        const QPoint centre = r.center();
        // Never past the window's top or left edge, where it would be cut.
        if (hint.height() > r.height()) {
            r.setHeight(hint.height());
            // std::min(r.top(), 0) is 0 unless the rectangle already began above the edge. With a
            // top of 10, a height of 20 and a hint of 40, the centre is 19, 19 − 20 is −1, and the
            // top is held at 0.
            r.moveTop(std::max(centre.y() - hint.height() / 2, std::min(r.top(), 0)));
        }
        if (hint.width() > r.width()) {
            r.setWidth(hint.width());
            r.moveLeft(std::max(centre.x() - hint.width() / 2, std::min(r.left(), 0)));
        }
    }
    control->setGeometry(r);
}

int roomBeside(const QWidget* control, int gap)
{
    const QWidget* parent = control->parentWidget();
    const QRect own = control->geometry();
    // Without a parent, the room ends at the control's own right edge.
    int right = parent ? parent->width() : own.right() + 1;
    if (parent) {
        for (const QObject* o : parent->children()) {
            const auto* w = qobject_cast<const QWidget*>(o);
            if (!w || w == control || w->isWindow() || w->isHidden())
                continue;
            const QRect g = w->geometry();
            // Only siblings whose left edge lies right of this control's left edge, and whose rows
            // overlap its rows, can stand beside it.
            if (g.left() <= own.left() || g.bottom() < own.top() || g.top() > own.bottom())
                continue;
            int left = g.left();
            if (const auto* label = qobject_cast<const QLabel*>(w); label && (label->alignment() & Qt::AlignRight))
                left = label->contentsRect().right() + 1 + g.left() - label->margin()
                    - label->fontMetrics().horizontalAdvance(label->text());
            right = std::min(right, left);
        }
    }
    // The result can be zero or negative when a neighbour starts within the gap.
    return right - px(gap) - own.left();
}

QList<int> fitWidths(const QList<int>& widths, int room)
{
    // The sum is kept in 64 bits, so many wide columns cannot overflow it.
    qint64 total = 0;
    for (int w : widths)
        total += w;
    // A total of zero or less comes back unchanged, which also keeps the division below from
    // dividing by zero.
    if (total <= room || total <= 0)
        return widths;
    QList<int> fitted;
    int used = 0;
    for (int i = 0; i < widths.size(); ++i) {
        // The last column takes what the others leave, so nothing is lost to rounding.
        const int w = i + 1 < widths.size() ? int(qint64(widths[i]) * room / total) : room - used;
        fitted << w;
        used += w;
    }
    return fitted;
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
    // Qt uses the first family in the list that it can match.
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
