#pragma once

// A layout's bands laid out on pages, the first of a print's two passes, so
// that page numbers know the number of pages.

#include "core/report/Layout.h"
#include "core/report/ReportSource.h"

#include <memory>
#include <vector>

namespace vrmx::report {

// One printed occurrence of a section on a page.
struct Band {
    int section = 0; // the section's number in the layout, from 1
    int top = 0; // twips from the top of the page's printable area
    int group = -1; // the parent row it belongs to (group header, detail, group footer)
    int row = -1; // the detail row it prints
};

// A layout bound to its rows and laid out on pages: the first of the two
// passes of a print. The report header opens the first page, the page header
// heads every page, each group prints its header, its detail rows and its
// footer, the report footer closes the last group, and the page footer sits
// at the foot of every page. A band that does not fit moves to the next page,
// a group header together with its first detail row. Knowing the number of
// pages, the second pass paints the bands with text(), where "%p" and "%P"
// in a caption become this page's number and the number of pages.
class ReportPlan {
public:
    // Checks that every field and sum names a column of the rows (a field of
    // a group header or footer a key field of the command); throws
    // std::invalid_argument with the control and column otherwise.
    ReportPlan(const Layout& layout, std::shared_ptr<const ReportData> data, int pageHeight);

    const Layout& layout() const { return m_layout; }
    const ReportData& data() const { return *m_data; }
    int pageHeight() const { return m_pageHeight; }

    int pageCount() const { return int(m_pages.size()); }
    const std::vector<Band>& page(int index) const { return m_pages.at(index); } // from 0
    // How far down its page the deepest page prints, in twips: the page's
    // height where a page footer sits at every foot.
    int depth() const;

    // What a label, field or sum prints in a band on page pageNumber (from 1).
    QString text(const Band& band, int control, int pageNumber) const;

private:
    struct Binding {
        int column = -1; // position in the rows, or in the group key
        bool groupKey = false;
        bool date = false;
        bool groupSum = false;
        std::vector<double> sums; // per group, or one for the whole report
    };
    void bind();
    void paginate();
    void computeSums(Binding& b) const;

    Layout m_layout;
    std::shared_ptr<const ReportData> m_data;
    int m_pageHeight;
    std::vector<std::vector<Binding>> m_bindings; // [section][control], from 0
    std::vector<std::vector<Band>> m_pages;
};

} // namespace vrmx::report
