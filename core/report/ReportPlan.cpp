/*
 * Binds a report layout's controls to the rows and group keys of a ReportData and lays its
 * sections out as bands on pages, all within the constructor; text then gives the printed text of
 * any control in a placed band. bind makes one Binding per control, indexed by section and control
 * number less one, holding the data column, whether it reads a group key or a date, and the
 * precomputed totals for sums. paginate walks the data in order and places report, page, group and
 * detail sections as Bands carrying their top, group and row. A grouping mismatch, or a control
 * bound to a missing column or placed in the wrong section, makes the constructor throw
 * std::invalid_argument.
 */
#include "core/report/ReportPlan.h"

#include "core/report/ReportFormat.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vrmx::report {

namespace {

bool groupSection(SectionKind k)
{
    return k == SectionKind::GroupHeader || k == SectionKind::GroupFooter;
}

// Section and control numbers in the message are the layout's own, counted from 1.
[[noreturn]] void badBinding(const Layout& layout, int section, int control, const QString& why)
{
    throw std::invalid_argument(QStringLiteral("报表%1第%2节第%3个控件：%4")
                                    .arg(layout.name())
                                    .arg(section)
                                    .arg(control)
                                    .arg(why)
                                    .toStdString());
}

// Sums with a running compensation, so that thousands of two-decimal amounts
// add up to what their decimal sum is.
class Summer {
public:
    // Keeps a Neumaier compensated sum: m_comp gathers the low-order part each addition loses to
    // rounding. Adding 1e16, 1 and −1e16 gives 1 where a plain sum gives 0, because 1e16 + 1
    // rounds back to 1e16 and the lost 1 lands in m_comp.
    void add(double v)
    {
        const double t = m_sum + v;
        // The operand with the larger magnitude survives in t, so the lost part is recovered from
        // that side first.
        m_comp += std::fabs(m_sum) >= std::fabs(v) ? (m_sum - t) + v : (v - t) + m_sum;
        m_sum = t;
    }
    double value() const { return m_sum + m_comp; }

private:
    double m_sum = 0;
    double m_comp = 0;
};

} // namespace

ReportPlan::ReportPlan(const Layout& layout, std::shared_ptr<const ReportData> data, int pageHeight)
    : m_layout(layout)
    , m_data(std::move(data))
    , m_pageHeight(pageHeight)
{
    // Group-section fields read group keys and group sums read groups, so a grouped layout needs
    // grouped data, and the reverse.
    if (layout.grouped() != m_data->grouped())
        throw std::invalid_argument(
            QStringLiteral("报表%1与命令%2的分组不一致").arg(layout.name(), m_data->command).toStdString());
    // bind runs first, so a bad binding throws before any paging; both finish in the constructor,
    // so an existing plan is fully laid out.
    bind();
    paginate();
}

void ReportPlan::bind()
{
    const Rowset& rows = m_data->rows;
    // m_bindings is filled in section order, so m_bindings[s − 1][c − 1] belongs to control c of
    // section s.
    for (int s = 1; s <= m_layout.sectionCount(); ++s) {
        const Section& section = m_layout.section(s);
        std::vector<Binding> list(section.count());
        for (int c = 1; c <= section.count(); ++c) {
            const Control& control = section.control(c);
            Binding& b = list[c - 1];
            if (control.kind() == ControlKind::Field) {
                if (groupSection(section.kind())) {
                    b.groupKey = true;
                    // A group section's field reads the group key, so it is matched
                    // case-insensitively against the grouping fields, and its column is the key's
                    // index, not a rowset column; the first match wins.
                    for (int k = 0; b.column < 0 && k < m_data->by.size(); ++k)
                        if (m_data->by.at(k).compare(control.dataField(), Qt::CaseInsensitive) == 0)
                            b.column = k;
                    if (b.column < 0)
                        badBinding(m_layout, s, c,
                            QStringLiteral("“%1”不是命令%2的分组字段").arg(control.dataField(), m_data->command));
                } else if (section.kind() == SectionKind::Detail) {
                    b.column = rows.columnIndex(control.dataField());
                } else {
                    badBinding(m_layout, s, c, QStringLiteral("数据字段只能放在分组节或明细节中"));
                }
                // Dates are recognised by the field's name, as isDateColumn decides; sums never
                // get this flag.
                b.date = isDateColumn(control.dataField());
            } else if (control.kind() == ControlKind::Sum) {
                if (section.kind() == SectionKind::Detail)
                    badBinding(m_layout, s, c, QStringLiteral("合计不能放在明细节中"));
                b.column = rows.columnIndex(control.dataField());
                // In a group header or footer a sum totals its group; in any other non-detail
                // section it totals every row.
                b.groupSum = groupSection(section.kind());
            } else {
                // Labels and other kinds keep a default binding that text reads nothing from.
                continue;
            }
            if (b.column < 0)
                badBinding(m_layout, s, c,
                    QStringLiteral("字段“%1”不在命令%2的结果中").arg(control.dataField(), m_data->command));
            // Sums are computed once here, so drawing a page needs no pass over the rows.
            if (control.kind() == ControlKind::Sum)
                computeSums(b);
        }
        m_bindings.push_back(std::move(list));
    }
}

void ReportPlan::computeSums(Binding& b) const
{
    const auto& rows = m_data->rows.rows;
    // Values that numberOf does not read as a number, such as non-numeric text, add nothing.
    auto sumOf = [&](auto&& indices) {
        Summer s;
        double v = 0;
        for (int r : indices)
            if (numberOf(rows[r].at(b.column), &v))
                s.add(v);
        return s.value();
    };
    if (b.groupSum) {
        // One sum per group, in group order, so band.group indexes it.
        for (const Group& g : m_data->groups)
            b.sums.push_back(sumOf(g.rows));
    } else {
        std::vector<int> all(rows.size());
        for (int i = 0; i < int(all.size()); ++i)
            all[i] = i;
        b.sums.push_back(sumOf(all));
    }
}

void ReportPlan::paginate()
{
    // The first section of each kind, or 0 when the layout has none.
    const auto number = [&](SectionKind k) {
        for (int s = 1; s <= m_layout.sectionCount(); ++s)
            if (m_layout.section(s).kind() == k)
                return s;
        return 0;
    };
    // A section takes part only if it exists and has height or controls; otherwise it is skipped
    // and counts as height 0.
    const auto printable
        = [&](int s) { return s > 0 && (m_layout.section(s).height() > 0 || m_layout.section(s).count() > 0); };
    const int reportHeader = number(SectionKind::ReportHeader);
    const int pageHeader = number(SectionKind::PageHeader);
    const int groupHeader = number(SectionKind::GroupHeader);
    const int detail = number(SectionKind::Detail);
    const int groupFooter = number(SectionKind::GroupFooter);
    const int pageFooter = number(SectionKind::PageFooter);
    const int reportFooter = number(SectionKind::ReportFooter);
    const auto heightOf = [&](int s) { return printable(s) ? m_layout.section(s).height() : 0; };

    // The page footer's height is kept free at the foot of every page; content bands must end
    // above usable.
    const int usable = m_pageHeight - heightOf(pageFooter);
    int y = 0;
    int contentTop = 0;

    auto add = [&](int s, int group, int row) {
        m_pages.back().push_back(Band { s, y, group, row });
        y += m_layout.section(s).height();
    };
    auto newPage = [&](bool first) {
        m_pages.emplace_back();
        y = 0;
        if (first && printable(reportHeader))
            add(reportHeader, -1, -1);
        if (printable(pageHeader))
            add(pageHeader, -1, -1);
        // contentTop marks the end of the page's headers, so a band is never moved off a page that
        // holds nothing else.
        contentTop = y;
    };
    // Places a band, first moving to a new page when it (and what must stay
    // with it) does not fit; on an empty page it goes in whatever its size.
    auto place = [&](int s, int group, int row, int keepWith) {
        if (!printable(s))
            return;
        // With usable 1000 and y 900, a 60-high group header keeping with a 50-high detail gives
        // 900 + 60 + 50 > 1000, so a new page begins. On a page holding only headers, an oversized
        // band goes in anyway.
        if (y + m_layout.section(s).height() + keepWith > usable && y > contentTop)
            newPage(false);
        add(s, group, row);
    };

    newPage(true);
    if (m_data->grouped()) {
        for (int g = 0; g < int(m_data->groups.size()); ++g) {
            const std::vector<int>& rows = m_data->groups[g].rows;
            // A group header keeps one detail band's height with it, so it is not left alone at a
            // page's foot; an empty group needs no room after it.
            place(groupHeader, g, -1, rows.empty() ? 0 : heightOf(detail));
            for (int r : rows)
                place(detail, g, r, 0);
            place(groupFooter, g, -1, 0);
        }
    } else {
        for (int r = 0; r < int(m_data->rows.rows.size()); ++r)
            place(detail, -1, r, 0);
    }
    // The report footer follows the last band, moving to a new page only if it does not fit.
    place(reportFooter, -1, -1, 0);
    // Page footers are added last, when every page exists, at the same top on each page.
    if (printable(pageFooter))
        for (auto& page : m_pages)
            page.push_back(Band { pageFooter, usable, -1, -1 });
}

int ReportPlan::depth() const
{
    // The lowest band bottom on any page; with a page footer this is at least the page height.
    int deepest = 0;
    for (const std::vector<Band>& page : m_pages)
        for (const Band& band : page)
            deepest = std::max(deepest, band.top + m_layout.section(band.section).height());
    return deepest;
}

QString ReportPlan::text(const Band& band, int control, int pageNumber) const
{
    // Bindings are indexed from 0, sections and controls from 1.
    const Control& c = m_layout.section(band.section).control(control);
    const Binding& b = m_bindings.at(band.section - 1).at(control - 1);
    switch (c.kind()) {
    case ControlKind::Label: {
        QString t = c.caption();
        // %p is this page's number and %P the plan's page count; captions without '%' skip the
        // replacement.
        if (t.contains(u'%')) {
            t.replace(QStringLiteral("%p"), QString::number(pageNumber));
            t.replace(QStringLiteral("%P"), QString::number(pageCount()));
        }
        return t;
    }
    case ControlKind::Field: {
        // Group-section fields use band.group and detail fields band.row; at() throws if the band
        // lacks the index it needs.
        const QVariant& v
            = b.groupKey ? m_data->groups.at(band.group).key.at(b.column) : m_data->rows.rows.at(band.row).at(b.column);
        return displayText(v, c.format(), b.date);
    }
    case ControlKind::Sum:
        // A grand total sits at index 0; sums are never treated as dates.
        return displayText(b.sums.at(b.groupSum ? band.group : 0), c.format(), false);
    default:
        return QString();
    }
}

} // namespace vrmx::report
