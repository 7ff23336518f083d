#include "masterdata/ui/CellEditor.h"

#include "core/ui/Messages.h"
#include "masterdata/ui/Fields.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTimer>

namespace vrmx::masterdata::ui {

CellEditor::CellEditor(QTableWidget* grid, Check check, std::function<QString(const QString&)> transform)
    : QLineEdit(grid->parentWidget()), m_grid(grid), m_check(std::move(check)), m_transform(std::move(transform))
{
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    QPalette p = palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, QColor(0, 0, 255));
    setPalette(p);
    hide();
    connect(this, &QLineEdit::textEdited, this, [this] { m_reported = false; });
}

void CellEditor::open(int row, int column)
{
    QTableWidgetItem* item = m_grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        m_grid->setItem(row, column, item);
    }
    m_row = row;
    m_column = column;
    m_reported = false;
    const QRect cell = m_grid->visualItemRect(item);
    const QPoint origin = m_grid->viewport()->mapTo(parentWidget(), cell.topLeft());
    setGeometry(QRect(origin, cell.size()));
    setText(item->text());
    show();
    raise();
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

bool CellEditor::refuse(const Refusal& r)
{
    if (!m_reported) {
        m_reported = true;
        m_inMessage = true;
        vrmx::ui::show(r, window());
        m_inMessage = false;
    }
    return false;
}

bool CellEditor::commit()
{
    if (!isOpen())
        return true;
    if (!isReadOnly()) {
        if (const auto r = m_check(text()))
            return refuse(*r);
        if (QTableWidgetItem* item = m_grid->item(m_row, m_column))
            item->setText(m_transform ? m_transform(text()) : text());
    }
    hide();
    return true;
}

void CellEditor::discard()
{
    hide();
}

void CellEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The cell keeps its text; the keys go back to the grid.
        m_discarding = true;
        m_grid->setFocus(Qt::OtherFocusReason);
        m_discarding = false;
        discard();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!leave())
            return;
        // The next row's cell is where the next value goes.
        if (m_row + 1 < m_grid->rowCount())
            m_grid->setCurrentCell(m_row + 1, m_column);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool CellEditor::leave()
{
    m_reported = false;
    if (!isReadOnly()) {
        if (const auto r = m_check(text())) {
            refuse(*r);
            setFocus();
            return false;
        }
    }
    // The grid takes the focus before the box hides, so that the focus never
    // passes on to another control; leaving writes the cell, and so does the
    // commit when no focus event came (the window is not the active one).
    m_grid->setFocus(Qt::OtherFocusReason);
    return commit();
}

bool CellEditor::focusNextPrevChild(bool next)
{
    if (!isOpen())
        return QLineEdit::focusNextPrevChild(next);
    // Tab leaves the box as the grid is left: the cell is written first, and
    // the focus goes on from the grid, not from the box.
    if (!leave())
        return true;
    QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
    QApplication::sendEvent(m_grid, &tab);
    return true;
}

void CellEditor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A message box or another window taking the focus is no leaving.
    if (m_inMessage || m_discarding || !isOpen() || !leavesForControl(event))
        return;
    if (m_cancel && QApplication::focusWidget() == m_cancel) {
        discard();
        return;
    }
    if (!commit())
        QTimer::singleShot(0, this, [this] {
            if (isOpen())
                setFocus();
        });
}

} // namespace vrmx::masterdata::ui
