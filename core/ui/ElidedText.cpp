#include "core/ui/ElidedText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QTreeView>

namespace vrmx::ui {

namespace {

// The style options a view and a line edit paint with come from protected
// members; these open them to the measuring below, which must agree with
// the painting to the pixel.
struct ViewOptions : QAbstractItemView {
    using QAbstractItemView::initViewItemOption;
};
struct EditOptions : QLineEdit {
    using QLineEdit::initStyleOption;
};

// Whether a text is wider than `width`, measured as the styles measure it
// when they decide to elide.
bool wider(const QString& text, const QFont& font, int width)
{
    return QFontMetricsF(font).horizontalAdvance(text) > width;
}

// The delegate of tipElidedCells: paints as the style does (which elides at
// the right) and adds the tooltip of a cut cell.
class ElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The whole text of a cell the style cuts in `option`'s rectangle.
    QString tip(const QModelIndex& index, QStyleOptionViewItem option) const
    {
        initStyleOption(&option, index);
        if (!(option.features & QStyleOptionViewItem::HasDisplay) || option.text.isEmpty())
            return {};
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        // The style's text room, less the margin it keeps on both sides when
        // it draws the text there: its focus frame's margin, which the style
        // gives, and one pixel more, which it does not (every Qt style draws
        // item texts through QCommonStyle, which adds it).
        constexpr int PixelBesideFocusFrame = 1;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, widget) + PixelBesideFocusFrame;
        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        return wider(option.text, option.font, room.width() - 2 * margin) ? option.text : QString();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid() || index.data(Qt::ToolTipRole).isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString whole = tip(index, option);
        if (whole.isEmpty())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QToolTip::showText(event->globalPos(), whole, view->viewport(), view->visualRect(index));
        return true;
    }
};

// What showStartOf installs on a line edit.
class StartOfText : public QObject {
public:
    explicit StartOfText(QLineEdit* edit)
        : QObject(edit)
        , m_edit(edit)
    {
        edit->installEventFilter(this);
        // The line edit of a drop-down hears of the focus through the
        // drop-down, which is its focus proxy.
        if (QWidget* proxy = edit->focusProxy())
            proxy->installEventFilter(this);
        // A text set from outside puts the cursor at its end, which scrolls
        // a long name to its tail; the user's own moves come with the focus.
        connect(edit, &QLineEdit::cursorPositionChanged, this, [edit](int, int now) {
            if (now != 0 && !edit->hasFocus() && !edit->hasSelectedText())
                edit->setCursorPosition(0);
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QLineEdit* edit = m_edit;
        if (event->type() == QEvent::FocusOut) {
            // Not when a menu or another window takes the focus for a while:
            // the user comes back to the place they left.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                edit->setCursorPosition(0);
        } else if (event->type() == QEvent::ToolTip && watched == edit && edit->toolTip().isEmpty()) {
            const QString whole = elidedEditTip(edit);
            if (!whole.isEmpty()) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), whole, edit);
                return true;
            }
        }
        return false;
    }

private:
    QLineEdit* m_edit;
};

} // namespace

QString elidedText(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
    return elided.isEmpty() && !text.isEmpty() ? QStringLiteral("…") : elided;
}

void tipElidedCells(QAbstractItemView* view)
{
    view->setTextElideMode(Qt::ElideRight);
    // A wrapped text would show a line from its middle in a row one line high.
    if (auto* table = qobject_cast<QTableView*>(view))
        table->setWordWrap(false);
    else if (auto* tree = qobject_cast<QTreeView*>(view))
        tree->setWordWrap(false);
    view->setItemDelegate(new ElidingDelegate(view));
}

QString elidedCellTip(const QAbstractItemView* view, const QModelIndex& index)
{
    const auto* delegate = dynamic_cast<const ElidingDelegate*>(view->itemDelegate());
    if (!delegate || !index.isValid())
        return {};
    QStyleOptionViewItem option;
    (view->*(&ViewOptions::initViewItemOption))(&option);
    option.rect = view->visualRect(index);
    return delegate->tip(index, option);
}

void showStartOf(QLineEdit* edit)
{
    if (edit->property("vrmxShowsStart").toBool())
        return;
    edit->setProperty("vrmxShowsStart", true);
    new StartOfText(edit);
    if (!edit->hasFocus())
        edit->setCursorPosition(0);
}

QString elidedEditTip(const QLineEdit* edit)
{
    // A password, or any text the box hides, is never shown in a tooltip.
    if (edit->echoMode() != QLineEdit::Normal)
        return {};
    // The room QLineEdit paints its text in: the style's contents (the
    // style gives them) less the text margins and the two pixels QLineEdit
    // keeps on each side, which neither the style nor QLineEdit tells.
    constexpr int HorizontalMargin = 2;
    QStyleOptionFrame option;
    (edit->*(&EditOptions::initStyleOption))(&option);
    const QRect contents
        = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    const QString text = edit->text();
    return wider(text, edit->font(), contents.width() - 2 * HorizontalMargin) ? text : QString();
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    // A name shows as it was typed, whatever marks it holds.
    setTextFormat(Qt::PlainText);
    setText(text);
}

int ElidedLabel::room() const
{
    return contentsRect().width() - 2 * margin();
}

QString ElidedLabel::shownText() const
{
    return elidedText(text(), font(), room());
}

QString ElidedLabel::tipText() const
{
    return shownText() == text() ? toolTip() : text();
}

bool ElidedLabel::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(e);
}

void ElidedLabel::paintEvent(QPaintEvent* e)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine;
    style()->drawItemText(&p, r, align, palette(), isEnabled(), shown, foregroundRole());
}

} // namespace vrmx::ui
