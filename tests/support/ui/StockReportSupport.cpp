/*
 * Helpers that open a stock report window, work its controls and read back its grid, PDFs and
 * workbooks. openStockReport registers the windows once and creates one through the registry, then
 * showStockReport checks its type and waits for it to show. ReportOutputs sends prints and exports
 * to its own temporary folder for its lifetime, and its readers look only there.
 */
#include "support/ui/StockReportSupport.h"

#include "core/ui/WindowRegistry.h"
#include "core/ui/report/ReportPreview.h"
#include "stock/ui/StockReportWindow.h"
#include "support/ExternalTools.h"
#include "support/Workbook.h"
#include "support/ui/UiTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

namespace vrmx::test {

stock::ui::StockReportWindow* showStockReport(QWidget* w)
{
    auto* window = dynamic_cast<stock::ui::StockReportWindow*>(w);
    // A widget of any other type ends the whole test run at once instead of failing a single
    // check.
    if (!window)
        qFatal("%s is no stock report window", qPrintable(w->objectName()));
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("%s not shown", qPrintable(w->objectName()));
    return window;
}

stock::ui::StockReportWindow* openStockReport(const QString& name)
{
    registerAllWindows();
    return showStockReport(ui::WindowRegistry::instance().create(name, nullptr, false));
}

void clickButton(QWidget* window, const char* name)
{
    QTest::mouseClick(control<QPushButton>(window, name), Qt::LeftButton);
}

QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QStringList gridRows(const stock::ui::StockReportWindow* w, int from)
{
    QStringList out;
    const QAbstractItemModel* m = w->model();
    // With from = 1 on a model of three rows and two columns, two strings such as "a|b" come back
    // and row 0 is skipped.
    for (int r = from; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

ReportOutputs::ReportOutputs()
{
    report::setPdfFolder(m_dir.path());
    qputenv("VRMX_EXPORT_DIR", m_dir.path().toUtf8());
}

ReportOutputs::~ReportOutputs()
{
    report::setPdfFolder(QString());
    qunsetenv("VRMX_EXPORT_DIR");
}

QString ReportOutputs::pdf(const QString& layout, int n) const
{
    // Layout "RP" with n = 2 gives RP-2.pdf inside the folder; whether the file exists is not
    // checked.
    return QDir(m_dir.path()).filePath(QStringLiteral("%1-%2.pdf").arg(layout).arg(n));
}

QString ReportOutputs::workbookFile() const
{
    const QStringList books = QDir(m_dir.path()).entryList({QStringLiteral("*.xlsx")});
    // No workbook, or more than one, aborts the run rather than picking one.
    if (books.size() != 1)
        qFatal("%lld workbooks written, not one", qlonglong(books.size()));
    return QDir(m_dir.path()).filePath(books.first());
}

QList<QStringList> ReportOutputs::workbook() const
{
    return workbookTexts(readWorkbook(workbookFile()));
}

void expectLines(const QString& pdf, const QStringList& expected)
{
    const QStringList printed = pdfText(pdf).split(u'\n', Qt::SkipEmptyParts);
    int at = 0;
    for (const QString& line : expected) {
        const qsizetype found = printed.indexOf(line, at);
        QVERIFY2(
            found >= 0,
            qPrintable(
                QStringLiteral("“%1” not found after line %2 in:\n%3").arg(line).arg(at).arg(printed.join(u'\n'))));
        // Searching from one past each match keeps the order: expecting A then B in A, x, B
        // matches at 0 and then 2, while in B, A the search for B starts at 1 and fails.
        at = int(found) + 1;
    }
}

} // namespace vrmx::test
