#pragma once

#include "core/Refusal.h"

#include <QLineEdit>

#include <functional>
#include <optional>

class QTableWidget;

namespace vrmx::masterdata::ui {

// A borderless box laid over one cell of a grid to edit it. Enter or leaving
// it checks the text: a refused text shows its message and keeps the focus in
// the box, so it never reaches the cell; an accepted text is written into the
// cell the box was opened on, and the box hides. A read-only box shows the
// value and can be left, writing nothing. Enter also moves the grid on to the
// next row's cell; Esc closes the box without writing; Tab and Shift+Tab
// leave the grid for the next or previous control.
class CellEditor : public QLineEdit {
public:
    using Check = std::function<std::optional<Refusal>(const QString&)>;
    // `transform` turns an accepted text into what the cell receives.
    CellEditor(QTableWidget* grid, Check check, std::function<QString(const QString&)> transform = {});

    void open(int row, int column);
    bool isOpen() const { return isVisible(); }
    // Checks and writes the cell; false when refused (the message is shown
    // once per text). Hides the box when done.
    bool commit();
    // Hides the box without writing (the window is being cancelled).
    void discard();
    // Leaving the box for this control writes nothing (the window's 取消).
    void setCancelControl(QWidget* control) { m_cancel = control; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool refuse(const Refusal& r);
    // Enter's and Tab's check and commit, the grid taking the focus; false
    // when refused (the box keeps the focus).
    bool leave();

    QTableWidget* m_grid;
    Check m_check;
    std::function<QString(const QString&)> m_transform;
    QWidget* m_cancel = nullptr;
    int m_row = -1;
    int m_column = -1;
    bool m_reported = false;
    bool m_inMessage = false;
    bool m_discarding = false;  // Esc: the focus leaves without writing
};

} // namespace vrmx::masterdata::ui
