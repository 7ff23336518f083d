#pragma once

// A layout's pages painted, onto the preview, a PDF or a print server's
// queue.

#include "core/report/Layout.h"
#include "core/report/PageChoice.h"
#include "core/report/ReportSource.h"

#include <QFont>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace vrmx::report {

// The installed face for a layout's font: "宋体" prints in Noto Serif CJK,
// "楷体_GB2312" in AR PL UKai; other names are taken as they are.
QFont mapFont(const FontSpec& spec);

// How a layout goes onto a paper as the user lays it (paper size and
// orientation): at its own size where it fits with 4 mm at each side (or the
// printer's least margin, where wider), else turned where it fits turned,
// else scaled down to the printable width (fitPaper); centred across the
// page, 12.7 mm at top and bottom. `told` says so in the print dialog's
// words where it is not at its own size as laid (fitText).
struct PaperChoice {
    QPageLayout pageLayout;
    PaperFit fit;
    QString told;
};
PaperChoice fitToPaper(const QPageLayout& chosen, const Layout& layout);

// A4 as fitToPaper lays the layout on it (portrait unless wider than
// portrait A4 takes); the job named by the layout's job name.
void setUpPrinter(QPrinter& printer, const Layout& layout);

// What a print put on paper.
struct Printed {
    int pages = 0; // the pages of the whole report
    QString file; // a print to a file: the file, whole
};

// Prints a layout with its rows in two passes: the first lays the whole
// report out on pages (so "%P" knows the number of pages), the second paints
// them. Throws std::invalid_argument for a field naming a column the rows
// lack.
//
// Onto the preview's pictures (or a PDF printer with no file): every page.
// As the print dialog leaves the printer, only the pages it chose (all, a
// range, the preview's `currentPage`, from 1, or a page list for the print
// server), each numbered as in the whole report, the last first where
// chosen, on the paper chosen as fitToPaper lays it:
// - To a PDF file (the print dialog's "print to file", writePdf): the copies
//   chosen painted into it, collated or not; written whole or not at all
//   (PdfFile), its text layer mended to name the characters printed
//   (repairTextLayer); the printer keeps its output file name. When it
//   cannot be written, a file of that name stays as it was and a
//   RefusalError tells the user which file and why.
// - To a printer of the print server: painted as a PDF of our own, mended
//   alike, and handed to the queue as one job named by the layout's job name
//   and the range ("库存明细表 第2-3页"), with the copies, collation and
//   options chosen (submitPdf). A job the printer does not take (the painting
//   not begun, the server gone, the printer deleted or rejecting jobs) throws
//   a RefusalError under "错误提示": "打印机“…”没有接受打印任务（why），没有打印。"
// A range with no page of the report is refused alike, nothing printed.
Printed printReport(
    QPrinter& printer, const Layout& layout, const std::shared_ptr<const ReportData>& data, int currentPage = 0);

// The same print written to a PDF file, whole or not at all, as above.
int writePdf(const Layout& layout, const std::shared_ptr<const ReportData>& data, const QString& path);

} // namespace vrmx::report
