#pragma once

// The pages, copies and paper fit a print chooses, without painting.

#include <QList>
#include <QString>

#include <utility>

namespace vrmx::report {

// What of a report laid out on pages a print puts on paper: the pages the
// user chose, in the order and as often as they go onto the paper, and how
// a page meets a paper it does not fit. Nothing here paints: the printer
// (ReportPrinter) lays the whole report out first, so that "%P" and
// "第N页 共M页" count every page of it whatever is printed.

// The pages and copies a print asks for, as a print dialog leaves them.
struct PageRequest {
    enum class Range { All, FromTo, Current, List };
    Range range = Range::All;
    int from = 0; // FromTo: the first and last page, from 1
    int to = 0;
    int current = 0; // Current: the page shown, from 1
    QList<std::pair<int, int>> list; // List: ranges from 1 ("1-3,5" as {1,3},{5,5})
    int copies = 1;
    bool collate = true; // copies as whole sets: 2,3,2,3 rather than 2,2,3,3
    bool lastFirst = false; // the last page first
};

// The indexes (from 0) of the pages to paint, in order, of a report of
// `pageCount` pages: the pages asked for that the report has, each once,
// unless `paintCopies` (a print to a file, which holds every copy: a
// printer makes the copies itself), then every copy, collated or not.
// Empty when no page asked for is in the report.
QList<int> pagesToPaint(const PageRequest& request, int pageCount, bool paintCopies);

// The pages asked for in words, for a job's name: "第2-3页", "第5页",
// "第1-3,5页"; empty for the whole report.
QString rangeText(const PageRequest& request, int pageCount);

// Reads a page list as a print server takes it ("1-3,5,8-"): false for a
// text that is not one. An open end runs to `pageCount`.
bool parsePageList(const QString& text, int pageCount, QList<std::pair<int, int>>& list);

// How a page `pageWidth` by `pageHeight` goes onto a paper `paperWidth` by
// `paperHeight` as the user lays it (all in one unit), with at least
// `sideMargin` at each side and `endMargin` at its top and bottom: at its
// own size as laid where it fits; turned where it fits turned; else scaled
// down, turned where that leaves it larger, never cut. A page of height 0
// (a layout not yet cut into pages) is fitted by its width alone.
struct PaperFit {
    bool turned = false;
    double scale = 1;
    bool tooShort = false; // the page fits across the paper as laid, not down it
    bool operator==(const PaperFit&) const = default;
};
PaperFit fitPaper(
    double pageWidth, double pageHeight, double paperWidth, double paperHeight, double sideMargin, double endMargin);

// What the user is told of a fit other than the page's own size on the
// paper, in the print dialog's words: "纸张A5比报表窄，将改为横向打印。",
// "纸张A6比报表窄，将缩小到72%打印。" (横向 also where the scaled page is
// turned), "纸张Letter比报表的页面短，将缩小到93%打印。"; empty where it
// fits as laid.
QString fitText(const PaperFit& fit, const QString& paper, bool landscapeAsLaid);

} // namespace vrmx::report
