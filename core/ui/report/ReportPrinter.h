#pragma once

// A layout's pages painted, onto the preview, a PDF or a print server's
// queue.

#include "core/report/Layout.h"
#include "core/report/PageChoice.h"
#include "core/report/ReportSource.h"

#include <QFont>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace vrmx::report {

// The installed face for a layout's font: "宋体" prints in Noto Serif CJK,
// "楷体_GB2312" in AR PL UKai; other names are taken as they are.
QFont mapFont(const FontSpec& spec);

// How a page `page` wide and high (in millimetres) goes onto a paper as the
// user lays it (paper size and orientation): at its own size where it fits
// with 4 mm at each side (or the printer's least margin, where wider) and
// 12.7 mm at top and bottom, else turned where it fits turned, else scaled
// down (fitPaper); centred across the paper, at the top margin. `told` says
// so in the print dialog's words where it is not at its own size as laid
// (fitText).
struct PaperChoice {
    QPageLayout pageLayout;
    PaperFit fit;
    QString told;
};
PaperChoice fitToPaper(const QPageLayout& chosen, QSizeF page);
// A layout onto a paper it is to be cut into pages on: fitted by its width
// alone, as a page of height 0.
PaperChoice fitToPaper(const QPageLayout& chosen, const Layout& layout);

// The layout's own paper: A4 as fitToPaper lays the layout on it (portrait
// unless wider than portrait A4 takes). setUpPrinter gives it to a printer,
// with the job named by the layout's job name.
QPageLayout ownPaper(const Layout& layout);
void setUpPrinter(QPrinter& printer, const Layout& layout);

// A report laid out on pages: the paper they are laid out on (as fitToPaper
// lays the layout on it), the scale the layout is drawn at there, and what a
// page takes of that paper: the layout's width by the depth of its deepest
// page (ReportPlan::depth), in millimetres at that scale.
struct LaidOut {
    QPageLayout pageLayout;
    double scale = 1;
    QSizeF page;
};

// What a print put on paper.
struct Printed {
    int pages = 0; // the pages of the whole report
    QString file; // a print to a file: the file, whole
    LaidOut laidOut; // how its pages are laid out
};

// The pages a print chooses among: the report as laid out on `paper` (a
// paper as the user lays it: the preview's, where the user printed from
// one; invalid: the layout's own paper), and the page the preview shows, from
// 1, for the print dialog's "current page".
struct Shown {
    QPageLayout paper;
    int page = 0;
};

// Prints a layout with its rows in two passes: the first lays the whole
// report out on pages (so "%P" knows the number of pages), the second paints
// them. Throws std::invalid_argument for a field naming a column the rows
// lack.
//
// Onto the preview's pictures (or a PDF printer with no file): every page,
// laid out on the printer's paper as fitToPaper lays the layout on it.
// As the print dialog leaves the printer, only the pages it chose (all, a
// range or a page list, the preview's current page) among the pages of the
// report laid out on the paper `shown` names — whatever paper the printer
// holds — each numbered as in the whole report, the last first where
// chosen; each page goes onto the printer's paper as fitToPaper fits it:
// - To a PDF file (the print dialog's "print to file", writePdf): the copies
//   chosen painted into it, collated or not; written whole or not at all
//   (PdfFile), its text layer mended to name the characters printed
//   (repairTextLayer); the printer keeps its output file name. When it
//   cannot be written, a file of that name stays as it was and a
//   RefusalError tells the user which file and why.
// - To a printer of the print server: painted as a PDF of our own, mended
//   alike, and handed to the queue as one job named by the layout's job name
//   and the range ("库存明细表 第2-3页"), with the copies, collation and
//   options chosen, each with its value (submitPdf). A job the printer does
//   not take (the painting not begun, the server gone, the printer deleted or
//   rejecting jobs) throws a RefusalError under "错误提示":
//   "打印机“…”没有接受打印任务（why），没有打印。"
// A range with no page of the report is refused alike, nothing printed.
Printed printReport(
    QPrinter& printer, const Layout& layout, const std::shared_ptr<const ReportData>& data, const Shown& shown = {});

// The same print written to a PDF file, whole or not at all, as above.
int writePdf(const Layout& layout, const std::shared_ptr<const ReportData>& data, const QString& path);

} // namespace vrmx::report
