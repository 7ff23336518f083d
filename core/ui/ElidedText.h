#pragma once

// Names too wide for their room show their start, "…" and the whole in a
// tooltip, in every kind of control.

#include <QLabel>
#include <QString>

class QAbstractItemView;
class QComboBox;
class QFont;
class QLineEdit;
class QModelIndex;

namespace vrmx::ui {

// A name or code wider than its room shows its start and "…", and the whole
// of it in its tooltip, whatever control shows it: report grids, lists,
// titles, line edits. A text that fits shows as it is and has no tooltip of
// this kind.

// What shows of `text` in `width` pixels: all of it, or its start and "…",
// so that a cut text or number never passes for a whole one. Where not even
// "…" fits, "…" still shows, as far as it goes.
QString elidedText(const QString& text, const QFont& font, int width);

// A figure is never cut, but an unrounded one (more than two decimals, as a
// cost price is stored) may show up to its second decimal and "…". Where
// such a figure may be cut: after its second decimal; -1 for any other text.
qsizetype cutAfterSecondDecimal(QStringView figure);
// The least a cell must show of a figure: all of it, or an unrounded one up
// to its second decimal and "…".
QString leastOfFigure(const QString& figure);
// What a cell `width` pixels wide shows of a one-line text: all of it; an
// unrounded figure that does not fit, up to its second decimal and "…"
// where that fits; anything else as elidedText.
QString cellText(const QString& text, const QFont& font, int width);

// An item view's cells show their text on one line (a line break, tab or
// control character as a blank, oneLine), its start and "…" when it does not
// fit, and such a cell's tooltip holds the whole text (a tooltip the model
// gives wins). Gives the view its item delegate: a view that paints its own
// cells (the report grids) uses elidedText instead.
// Its selected cells show in the highlight colours, or by the focus as the
// report grids' do (lookByFocus, core/ui/SelectionLook.h).
enum class Selection { Highlighted, ByFocus };
void tipElidedCells(QAbstractItemView* view, Selection selection = Selection::Highlighted);
// The tooltip a cell of such a view shows: its whole text when the cell cuts
// it, else empty.
QString elidedCellTip(const QAbstractItemView* view, const QModelIndex& index);
// What a cell of such a view shows of its text.
QString shownCellText(const QAbstractItemView* view, const QModelIndex& index);
// The pixels a column of such a view takes beside the room its cells draw
// their texts in (margins, the grid line): a column shows a text whole in
// its advance in the view's font and these.
int besideCellText(const QAbstractItemView* view);

// A line edit that receives names shows their start: a text set while the
// box has not the focus, and the text of a box the focus leaves for another
// control, show from their first character; a text wider than the box is
// whole in its tooltip (unless the box has a tooltip of its own).
void showStartOf(QLineEdit* edit);
// The tooltip of such a box: its whole text when the box cuts it, else empty;
// always empty unless the box shows its text as typed (no password).
QString elidedEditTip(const QLineEdit* edit);
// The pixels a line edit paints its text in.
int editRoom(const QLineEdit* edit);

// A drop-down list (not editable) that offers names shows the start of a
// chosen name wider than its box and "…", the whole name in its tooltip
// (unless the box has a tooltip of its own). Its open list is Qt's.
void elideChoice(QComboBox* box);
// What such a box shows of its chosen entry.
QString shownChoice(const QComboBox* box);
// Its tooltip: the whole chosen entry when the box cuts it, else empty.
QString elidedChoiceTip(const QComboBox* box);

// A one-line label (a window's title) whose text, when wider than the label,
// shows its start and "…", the whole in its tooltip; text() stays whole.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as it shows.
    QString shownText() const;
    // The tooltip: the whole text when it is cut, else the label's own.
    QString tipText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int room() const;
};

} // namespace vrmx::ui
