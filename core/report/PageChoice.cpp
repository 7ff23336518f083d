/*
 * Turns a print dialog's choices into the 0-based page indexes to paint, a range text for the
 * job's name and a parsed page list, and works out how a page meets its paper along with the
 * message about that fit. pagesToPaint and rangeText both start from pagesAskedFor, so they see
 * the same clipped, ordered, de-duplicated pages. fitText words a PaperFit that fitPaper returns.
 */
#include "core/report/PageChoice.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vrmx::report {

namespace {

// The pages asked for, from 1, in the report's order, each once.
QList<int> pagesAskedFor(const PageRequest& request, int pageCount)
{
    QList<std::pair<int, int>> ranges;
    switch (request.range) {
    case PageRequest::Range::All:
        ranges = { { 1, pageCount } };
        break;
    case PageRequest::Range::FromTo:
        ranges = { { request.from, request.to } };
        break;
    case PageRequest::Range::Current:
        ranges = { { request.current, request.current } };
        break;
    case PageRequest::Range::List:
        ranges = request.list;
        break;
    }
    // Marking flags, rather than collecting the ranges, drops duplicates and overlaps and restores
    // report order: on 5 pages, the list {5,5},{1,3},{2,9} yields 1,2,3,4,5, with 9 clipped to 5.
    QList<bool> asked(pageCount, false);
    for (const auto& [from, to] : std::as_const(ranges))
        for (int p = std::max(1, from); p <= std::min(pageCount, to); ++p)
            asked[p - 1] = true;
    QList<int> pages;
    for (int p = 1; p <= pageCount; ++p)
        if (asked[p - 1])
            pages.append(p);
    return pages;
}

} // namespace

QList<int> pagesToPaint(const PageRequest& request, int pageCount, bool paintCopies)
{
    QList<int> pages = pagesAskedFor(request, pageCount);
    if (request.lastFirst)
        std::reverse(pages.begin(), pages.end());
    // Copies multiply pages only when paintCopies is set, and a copy count below 1 counts as one.
    const int copies = paintCopies ? std::max(1, request.copies) : 1;
    QList<int> painted;
    painted.reserve(pages.size() * copies);
    // For pages 2 and 3 with two copies, collating gives indexes 1,2,1,2; otherwise it gives
    // 1,1,2,2.
    if (request.collate) {
        for (int c = 0; c < copies; ++c)
            for (int p : std::as_const(pages))
                painted.append(p - 1);
    } else {
        for (int p : std::as_const(pages))
            for (int c = 0; c < copies; ++c)
                painted.append(p - 1);
    }
    return painted;
}

QString rangeText(const PageRequest& request, int pageCount)
{
    const QList<int> pages = pagesAskedFor(request, pageCount);
    // A request covering every page gives an empty text, the same as a request naming none, so the
    // whole report gets no range in its name.
    if (pages.isEmpty() || pages.size() == pageCount)
        return QString();
    QStringList runs;
    for (qsizetype i = 0; i < pages.size();) {
        qsizetype j = i;
        // Grows a run while each next page is one higher, so pages 1,2,3,5 become "1-3" and "5".
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1)
            ++j;
        runs << (j == i ? QString::number(pages[i]) : QStringLiteral("%1-%2").arg(pages[i]).arg(pages[j]));
        i = j + 1;
    }
    return QStringLiteral("第%1页").arg(runs.join(u','));
}

bool parsePageList(const QString& text, int pageCount, QList<std::pair<int, int>>& list)
{
    list.clear();
    for (const QString& part : text.split(u',')) {
        const QString run = part.trimmed();
        // An empty part, as in "1,,3" or a trailing comma, rejects the whole text.
        if (run.isEmpty())
            return false;
        const qsizetype dash = run.indexOf(u'-');
        bool ok1 = true, ok2 = true;
        int from = 0, to = 0;
        if (dash < 0) {
            from = to = run.toInt(&ok1);
        } else {
            // A leading dash starts at page 1 and an open end runs to pageCount, so "8-" on 5
            // pages fails the to < from test below.
            from = dash == 0 ? 1 : run.first(dash).trimmed().toInt(&ok1);
            const QString end = run.sliced(dash + 1).trimmed();
            to = end.isEmpty() ? pageCount : end.toInt(&ok2);
        }
        if (!ok1 || !ok2 || from < 1 || to < from)
            return false;
        list.append({ from, to });
    }
    return !list.isEmpty();
}

PaperFit fitPaper(
    double pageWidth, double pageHeight, double paperWidth, double paperHeight, double sideMargin, double endMargin)
{
    // A hundredth of the unit's worth of rounding does not make a page
    // larger than its paper.
    constexpr double Slack = 0.01;
    // The scale at which the page fits a room, at most its own size.
    const auto scaleIn = [&](double width, double height) {
        // With Slack, a page 210.005 wide counts as fitting a room 210 wide instead of scaling to
        // 0.99998.
        const double across = pageWidth <= width + Slack ? 1 : std::max(0.0, width) / pageWidth;
        const double down = pageHeight <= height + Slack ? 1 : std::max(0.0, height) / pageHeight;
        return std::min(across, down);
    };
    if (pageWidth <= 0)
        return {};
    const double asLaid = scaleIn(paperWidth - 2 * sideMargin, paperHeight - 2 * endMargin);
    if (asLaid >= 1)
        return {};
    // tooShort is judged against the paper as laid, even when the page is then turned.
    const bool tooShort = pageWidth <= paperWidth - 2 * sideMargin + Slack;
    // Turning swaps the paper's sides while the side and end margins keep their roles.
    const double turned = scaleIn(paperHeight - 2 * sideMargin, paperWidth - 2 * endMargin);
    if (turned >= 1)
        return { true, 1, tooShort };
    // On a tie the page stays as laid.
    return turned > asLaid ? PaperFit { true, turned, tooShort } : PaperFit { false, asLaid, tooShort };
}

QString fitText(const PaperFit& fit, const QString& paper, bool landscapeAsLaid)
{
    if (!fit.turned && fit.scale >= 1)
        return QString();
    // The orientation flips from the laid one only when the fit turns the page.
    const QString orientation = landscapeAsLaid != fit.turned ? QStringLiteral("横向") : QStringLiteral("纵向");
    // The tiny epsilon keeps a scale of 0.72 at 72% instead of flooring 71.99999 to 71.
    const int percent = int(std::floor(fit.scale * 100 + 1e-9));
    QString how;
    if (fit.turned && fit.scale < 1)
        how = QStringLiteral("改为%1并缩小到%2%打印").arg(orientation).arg(percent);
    else if (fit.turned)
        how = QStringLiteral("改为%1打印").arg(orientation);
    else
        how = QStringLiteral("缩小到%1%打印").arg(percent);
    return fit.tooShort ? QStringLiteral("纸张%1比报表的页面短，将%2。").arg(paper, how)
                        : QStringLiteral("纸张%1比报表窄，将%2。").arg(paper, how);
}

} // namespace vrmx::report
