#include "core/ui/SelectionLook.h"

#include <QStyleOptionViewItem>
#include <QWidget>

namespace vrmx::ui {

void lookByFocus(QStyleOptionViewItem* option, const QWidget* view)
{
    if (view && view->hasFocus())
        return;
    // A third of the highlight over the base: plainly a selection, and light
    // enough that every text colour of a cell (blue, red, black) reads on it.
    constexpr float Share = 1.0f / 3;
    QPalette& p = option->palette;
    const QColor highlight = p.color(QPalette::Highlight).toRgb();
    const QColor base = p.color(QPalette::Base).toRgb();
    const auto mix = [](float h, float b) { return h * Share + b * (1 - Share); };
    p.setColor(QPalette::Highlight,
        QColor::fromRgbF(mix(highlight.redF(), base.redF()), mix(highlight.greenF(), base.greenF()),
            mix(highlight.blueF(), base.blueF())));
    p.setBrush(QPalette::HighlightedText, p.brush(QPalette::Text));
}

} // namespace vrmx::ui
