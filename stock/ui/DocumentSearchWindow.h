#pragma once

#include "stock/DocumentSearch.h"

#include <QWidget>

#include <array>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace vrmx::ui {
class ReportGridModel;
class ReportGridView;
} // namespace vrmx::ui

namespace vrmx::stock::ui {

// frm查找单据 ("单据查找"): the documents of one business type the user holds,
// all of them or narrowed by eight exact criteria and a date range, and the
// chosen one opened in its kind's document window. A child window of the
// main window; it lists every document of the type again each time it
// becomes the active child.
class DocumentSearchWindow : public QWidget {
public:
    explicit DocumentSearchWindow(QWidget* parent = nullptr);

    // Empties the grid and fills it by the current search.
    void Fill表格();
    vrmx::ui::ReportGridModel* model() const { return m_model; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const BusinessKind* chosenKind() const;
    void allOfType();
    void CMB业务类型_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    QComboBox* m_type;
    std::array<QLineEdit*, CriterionCount> m_text{};
    std::array<QDateEdit*, 2> m_date{};
    vrmx::ui::ReportGridModel* m_model;
    vrmx::ui::ReportGridView* m_grid;
    DocumentSearch m_search;
    bool m_shown = false;
};

} // namespace vrmx::stock::ui
