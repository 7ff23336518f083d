#pragma once

// The one window of the period report family.

#include "reports/PeriodReport.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QIcon;
class QLabel;

namespace vrmx::ui {
class ReportGridModel;
class ReportGridView;
} // namespace vrmx::ui

namespace vrmx::reports::ui {

class YearSpin;

// The period report window: one class for every member of the family; what
// a window shows and does comes from its row of periodReportForms(). A child
// window of the main window: title, the period (two date pickers or a year),
// the filter list where the member has one, print and export (or refresh)
// buttons, and the grid of the last computation.
//
// It computes when the member's triggers say: when it becomes the main
// window's active child (its first showing included; closing the busy window,
// a preview or a message box is no activation), when a date or the filter
// changes, on 刷新报表. Print and export read its own last computation.
class PeriodReportWindow : public QWidget {
public:
    explicit PeriodReportWindow(const PeriodReportForm& form, QWidget* parent = nullptr);
    ~PeriodReportWindow() override;

    const PeriodReportForm& form() const { return m_form; }

    // Recomputes the report for the range D1 to D2 (both days included) with
    // the filter as chosen; the year windows for the year given.
    void Fill表格(const QDate& D1, const QDate& D2);
    void Fill表格(const QString& Year);

    // The partner of the one-partner window, as its opener set it (the
    // dynamic property "DFDW"; a new one set while the window is open shows
    // in its title and grid at once).
    QString DFDW() const;

    // The last computation (none before the first).
    const std::optional<ReportResult>& lastRun() const { return m_result; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QLabel* label(const char* name, const QString& text, const QRect& place);
    QAbstractButton* button(const char* name, const QString& text, const QRect& place, const QIcon& picture,
        void (PeriodReportWindow::*handler)());
    void fillFilterList();
    void Form_Activate();
    void startFromControls();
    ReportRun runFromControls() const;
    void fill(const ReportRun& run);
    // The last computation without its grid, for a print or an export.
    ReportResult ownRun() const;
    void Command1_Click();
    void Command2_Click();

    const PeriodReportForm& m_form;
    // Twips: where the grid begins, below the layout's place if a button
    // above it needs more height than its own place gives.
    int m_gridTop = 0;
    QLabel* m_title = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QLabel* m_year = nullptr;
    YearSpin* m_spin = nullptr;
    QComboBox* m_filter = nullptr;
    vrmx::ui::ReportGridModel* m_model = nullptr;
    vrmx::ui::ReportGridView* m_grid = nullptr;
    std::optional<ReportResult> m_result;
    bool m_shown = false;
    bool m_partnerChanged = false; // DFDW changed and the window has not yet recomputed
};

} // namespace vrmx::reports::ui
