#pragma once

// Driving the windows of the stock report family as a user does, and
// reading their printouts and workbooks back.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QComboBox;
class QWidget;

namespace vrmx::stock::ui {
class StockReportWindow;
}

namespace vrmx::test {

// A stock report window by its name, through the window registry, shown.
stock::ui::StockReportWindow* openStockReport(const QString& name);
// A window made elsewhere (openChildWindow …), shown.
stock::ui::StockReportWindow* showStockReport(QWidget* window);

template <typename T = QWidget> T* control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromUtf8(name));
}
void clickButton(QWidget* window, const char* name);
QStringList comboItems(const QComboBox* box);

// The grid's rows from `from` on as the user reads them, cells joined by "|".
QStringList gridRows(const stock::ui::StockReportWindow* window, int from = 0);

// While it lives, prints go to PDFs and exports to workbooks in a folder of
// its own.
class ReportOutputs {
public:
    ReportOutputs();
    ~ReportOutputs();
    QString path() const { return m_dir.path(); }
    // The n-th PDF of a layout.
    QString pdf(const QString& layout, int n = 1) const;
    // The one workbook written, and its rows as texts (test::workbookTexts).
    QString workbookFile() const;
    QList<QStringList> workbook() const;

private:
    QTemporaryDir m_dir;
};

// Each expected line, in this order, among the lines of a PDF's text.
void expectLines(const QString& pdf, const QStringList& expected);

} // namespace vrmx::test
