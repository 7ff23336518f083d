#include "documents/ui/LineCellEditor.h"

#include "core/Format.h"
#include "core/ui/Messages.h"
#include "core/ui/engine/QtLineGrid.h"
#include "documents/CellInput.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>

namespace vrmx::documents::ui {

LineCellEditor::LineCellEditor(vrmx::ui::QtLineGrid& grid, QWidget* window)
    : QLineEdit(window), m_grid(grid), m_table(grid.table())
{
    setObjectName(QStringLiteral("Text1"));
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);  // no tab stop
    setReadOnly(true);
    setAlignment(Qt::AlignRight);  // as the numbers in the cells
    QPalette p = palette();
    p.setColor(QPalette::Text, QColor(0, 0, 255));
    setPalette(p);
    hide();
}

void LineCellEditor::open(int row, int col)
{
    m_row = row;
    m_col = col;
    const QRect cell = m_table->visualRect(m_table->model()->index(row - 1, col));
    const QPoint origin = m_table->viewport()->mapTo(parentWidget(), cell.topLeft());
    setGeometry(QRect(origin, cell.size()));
    setText(m_grid.text(row, col));
    show();
    raise();
    setSelection(0, int(text().size()));
    setFocus(Qt::MouseFocusReason);
}

void LineCellEditor::refuse(const Refusal& message, bool selectAll)
{
    vrmx::ui::show(message, window());
    if (selectAll)
        this->selectAll();
    setFocus(Qt::OtherFocusReason);
}

bool LineCellEditor::leave(bool focusGrid)
{
    if (!isOpen())
        return true;
    QScopedValueRollback<bool> busy(m_busy, true);
    const cell::LeaveOutcome o = cell::onLeave(text(), m_negatives);
    if (text() != o.text)
        setText(o.text);
    for (const Refusal& m : o.messages)
        vrmx::ui::show(m, window());
    std::optional<Refusal> tooLarge;
    if (!o.cancel) {
        // The line as it will be: this cell's text beside the other one's value.
        const auto typed = [this](int col) -> std::optional<double> {
            if (col != m_col)
                return m_grid.value(m_row, col);
            double v = 0;
            return fmt::parseNumber(text(), &v) ? std::optional<double>(v) : std::nullopt;
        };
        tooLarge = cell::beyondMax(m_row, typed(3), typed(4));
        if (tooLarge)
            vrmx::ui::show(*tooLarge, window());
    }
    if (o.cancel || tooLarge) {
        if (o.selectAll || tooLarge)
            selectAll();
        setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (focusGrid)
        m_table->setFocus(Qt::OtherFocusReason);
    commit();
    return true;
}

void LineCellEditor::commit()
{
    if (m_row >= 1 && m_row < m_grid.rows()) {
        m_grid.setText(m_row, m_col, text());
        if (const auto amount = cell::lineAmount(m_grid.value(m_row, 3), m_grid.value(m_row, 4)))
            m_grid.setText(m_row, 5, *amount);
    }
    hide();
}

void LineCellEditor::discard()
{
    hide();
}

void LineCellEditor::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab has passed the gate as Tab does, the cell committed: the
    // grid's own Ctrl+Tab leaves it.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && !isOpen() && m_table->hasFocus()) {
        QKeyEvent key(QEvent::KeyPress, event->key(), event->modifiers());
        QApplication::sendEvent(m_table, &key);
        return;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const cell::EnterOutcome o = cell::onEnter(text(), m_negatives);
    switch (o.step) {
    case cell::EnterOutcome::Step::StayWithZero:
        setText(QStringLiteral("0"));
        break;
    case cell::EnterOutcome::Step::Refuse: {
        QScopedValueRollback<bool> busy(m_busy, true);
        refuse(*o.message, o.selectAll);
        break;
    }
    case cell::EnterOutcome::Step::Leave:
        leave();
        break;
    }
}

void LineCellEditor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Message boxes and other windows take the focus without leaving the
    // box; the gate has run the check before any control of the window
    // takes it. What is left (focus moved by code) still gets the check,
    // and a refused text takes the focus back.
    if (m_busy || !isOpen() || event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason)
        return;
    if (!leave(false))
        QTimer::singleShot(0, this, [this] {
            if (isOpen())
                setFocus(Qt::OtherFocusReason);
        });
}

bool LineCellEditor::focusNextPrevChild(bool next)
{
    // Tab has passed the window's focus gate, which committed the cell and
    // gave the grid the focus: the focus goes on from the grid, as the grid's
    // own Tab takes it, not from the box, which is no stop of the tab order.
    if (!isOpen() && m_table->hasFocus()) {
        QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
        QApplication::sendEvent(m_table, &tab);
        return true;
    }
    return QLineEdit::focusNextPrevChild(next);
}

} // namespace vrmx::documents::ui
