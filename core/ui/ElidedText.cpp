#include "core/ui/ElidedText.h"

#include "core/Format.h"
#include "core/OneLine.h"
#include "core/ui/SelectionLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStylePainter>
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
struct ChoiceOptions : QComboBox {
    using QComboBox::initStyleOption;
};

QStyleOptionComboBox choiceOptions(const QComboBox* box)
{
    QStyleOptionComboBox option;
    (box->*(&ChoiceOptions::initStyleOption))(&option);
    return option;
}

// The room a drop-down draws its chosen text in: the style's edit field
// (the style gives it), less the icon and the pixel at each side that
// QCommonStyle keeps there, which no style tells.
int choiceRoom(const QComboBox* box, const QStyleOptionComboBox& option)
{
    constexpr int PixelAtEachSide = 1;
    constexpr int IconGap = 4;
    QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    int width = room.width() - 2 * PixelAtEachSide;
    if (!option.currentIcon.isNull())
        width -= option.iconSize.width() + IconGap;
    return width;
}

// What elideChoice installs on a drop-down: it paints as QComboBox does,
// with the chosen text cut to the room, and tips the whole of a cut one.
class ElidedChoice : public QObject {
public:
    explicit ElidedChoice(QComboBox* box)
        : QObject(box)
        , m_box(box)
    {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box)
            return false;
        if (event->type() == QEvent::Paint) {
            QStyleOptionComboBox option = choiceOptions(m_box);
            const QString shown = shownChoice(m_box);
            if (shown == option.currentText)
                return false;
            QStylePainter painter(m_box);
            painter.setPen(m_box->palette().color(QPalette::Text));
            painter.drawComplexControl(QStyle::CC_ComboBox, option);
            option.currentText = shown;
            painter.drawControl(QStyle::CE_ComboBoxLabel, option);
            return true;
        }
        if (event->type() == QEvent::ToolTip && m_box->toolTip().isEmpty()) {
            const QString whole = elidedChoiceTip(m_box);
            if (!whole.isEmpty()) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), whole, m_box);
                return true;
            }
        }
        return false;
    }

private:
    QComboBox* m_box;
};

// Whether a text is wider than `width`, measured as the styles measure it
// when they decide to elide.
bool wider(const QString& text, const QFont& font, int width)
{
    return QFontMetricsF(font).horizontalAdvance(text) > width;
}

// The room an item view's cell of `option` draws its text in: the style's
// text room, less the margin it keeps on both sides when it draws the text
// there: its focus frame's margin, which the style gives, and one pixel
// more, which it does not (every Qt style draws item texts through
// QCommonStyle, which adds it).
int textRoom(const QStyleOptionViewItem& option)
{
    constexpr int PixelBesideFocusFrame = 1;
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, widget) + PixelBesideFocusFrame;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).width() - 2 * margin;
}

// The delegate of tipElidedCells: paints as the style does (which elides at
// the right) a cell's text on one line, its line breaks, tabs and control
// characters as blanks, and adds the tooltip of a cut cell.
class ElidingDelegate : public QStyledItemDelegate {
public:
    ElidingDelegate(QAbstractItemView* view, Selection selection)
        : QStyledItemDelegate(view)
        , m_selection(selection)
    {
    }

    // What a cell shows of its text in `option`'s rectangle.
    QString shown(const QModelIndex& index, QStyleOptionViewItem option) const
    {
        initStyleOption(&option, index);
        if (!(option.features & QStyleOptionViewItem::HasDisplay) || option.text.isEmpty())
            return {};
        return cellText(option.text, option.font, textRoom(option));
    }

    // Paints what shown() gives, so the style has nothing left to cut: an
    // unrounded figure up to its second decimal rather than where the style
    // would cut it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (m_selection == Selection::ByFocus)
            lookByFocus(&opt, opt.widget);
        if ((opt.features & QStyleOptionViewItem::HasDisplay) && !opt.text.isEmpty())
            opt.text = cellText(opt.text, opt.font, textRoom(opt));
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    // The whole text of a cell the style cuts in `option`'s rectangle.
    QString tip(const QModelIndex& index, const QStyleOptionViewItem& option) const
    {
        const QString whole = oneLine(index.data(Qt::DisplayRole).toString());
        const QString cut = shown(index, option);
        return cut.isEmpty() || cut == whole ? QString() : whole;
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

    // A text on one line (Qt's own would turn each LF into a line break).
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        if (value.userType() == QMetaType::QString)
            return oneLine(value.toString());
        return QStyledItemDelegate::displayText(value, locale);
    }

private:
    Selection m_selection;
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
        } else if (event->type() == QEvent::ToolTip) {
            // Over the box, or over the rest of its drop-down (the arrow,
            // the frame), unless that has a tooltip of its own.
            auto* over = static_cast<QWidget*>(watched);
            if (over->toolTip().isEmpty() && edit->toolTip().isEmpty()) {
                const QString whole = elidedEditTip(edit);
                if (!whole.isEmpty()) {
                    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), whole, over);
                    return true;
                }
            }
        }
        return false;
    }

private:
    QLineEdit* m_edit;
};

} // namespace

namespace {

// The start of a text that does not fit and "…"; "…" alone where not even
// that fits.
QString startAndEllipsis(const QString& text, const QFontMetrics& metrics, int width)
{
    const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
    return elided.isEmpty() && !text.isEmpty() ? QStringLiteral("…") : elided;
}

} // namespace

QString elidedText(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return startAndEllipsis(text, metrics, width);
}

qsizetype cutAfterSecondDecimal(QStringView figure)
{
    const qsizetype point = figure.indexOf(u'.');
    if (point < 0)
        return -1;
    qsizetype end = point + 1;
    while (end < figure.size() && figure[end] >= u'0' && figure[end] <= u'9')
        ++end;
    // With an exponent after the digits, cutting them would change the value.
    const bool exponent = end < figure.size() && (figure[end] == u'e' || figure[end] == u'E');
    return end - point - 1 > 2 && !exponent ? point + 3 : -1;
}

QString leastOfFigure(const QString& figure)
{
    const qsizetype cut = cutAfterSecondDecimal(figure);
    return cut < 0 ? figure : figure.first(cut) + QStringLiteral("…");
}

QString cellText(const QString& text, const QFont& font, int width)
{
    if (!wider(text, font, width))
        return text;
    if (fmt::isNumberText(text)) {
        const QString least = leastOfFigure(text);
        if (least.size() < text.size() && !wider(least, font, width))
            return least;
    }
    return startAndEllipsis(text, QFontMetrics(font), width);
}

void tipElidedCells(QAbstractItemView* view, Selection selection)
{
    view->setTextElideMode(Qt::ElideRight);
    // A wrapped text would show a line from its middle in a row one line high.
    if (auto* table = qobject_cast<QTableView*>(view))
        table->setWordWrap(false);
    else if (auto* tree = qobject_cast<QTreeView*>(view))
        tree->setWordWrap(false);
    view->setItemDelegate(new ElidingDelegate(view, selection));
}

namespace {

// The delegate of a view given tipElidedCells, and the options it paints a
// cell with.
const ElidingDelegate* elidingDelegate(const QAbstractItemView* view, const QModelIndex& index,
    QStyleOptionViewItem* option)
{
    const auto* delegate = dynamic_cast<const ElidingDelegate*>(view->itemDelegate());
    if (!delegate || !index.isValid())
        return nullptr;
    (view->*(&ViewOptions::initViewItemOption))(option);
    option->rect = view->visualRect(index);
    return delegate;
}

} // namespace

QString elidedCellTip(const QAbstractItemView* view, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    const ElidingDelegate* delegate = elidingDelegate(view, index, &option);
    return delegate ? delegate->tip(index, option) : QString();
}

QString shownCellText(const QAbstractItemView* view, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    const ElidingDelegate* delegate = elidingDelegate(view, index, &option);
    return delegate ? delegate->shown(index, option) : QString();
}

int besideCellText(const QAbstractItemView* view)
{
    QStyleOptionViewItem option;
    (view->*(&ViewOptions::initViewItemOption))(&option);
    // Found on a wide cell with a text; a table draws its grid line inside
    // the column's width.
    constexpr int Wide = 1000;
    option.rect = QRect(0, 0, Wide, option.fontMetrics.height());
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    const auto* table = qobject_cast<const QTableView*>(view);
    const int gridLine = table && table->showGrid() ? 1 : 0;
    return Wide - textRoom(option) + gridLine;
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

// The room QLineEdit paints its text in: the style's contents (the style
// gives them) less the text margins and the two pixels QLineEdit keeps on
// each side, which neither the style nor QLineEdit tells.
int editRoom(const QLineEdit* edit)
{
    constexpr int HorizontalMargin = 2;
    QStyleOptionFrame option;
    (edit->*(&EditOptions::initStyleOption))(&option);
    const QRect contents
        = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    return contents.width() - 2 * HorizontalMargin;
}

QString elidedEditTip(const QLineEdit* edit)
{
    // A password, or any text the box hides, is never shown in a tooltip.
    if (edit->echoMode() != QLineEdit::Normal)
        return {};
    const QString text = edit->text();
    return wider(text, edit->font(), editRoom(edit)) ? text : QString();
}

void elideChoice(QComboBox* box)
{
    if (box->property("vrmxElidesChoice").toBool())
        return;
    box->setProperty("vrmxElidesChoice", true);
    new ElidedChoice(box);
}

QString shownChoice(const QComboBox* box)
{
    const QStyleOptionComboBox option = choiceOptions(box);
    if (box->isEditable() || option.currentText.isEmpty())
        return option.currentText;
    return elidedText(option.currentText, box->font(), choiceRoom(box, option));
}

QString elidedChoiceTip(const QComboBox* box)
{
    const QString whole = box->currentText();
    return shownChoice(box) == whole ? QString() : whole;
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
