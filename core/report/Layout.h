#pragma once

// Printed layouts as data: sections and numbered controls in twips, built
// afresh by a function for every print.

#include "core/report/ReportSource.h"

#include <QDate>
#include <QRect>
#include <QString>

#include <initializer_list>
#include <vector>

namespace vrmx::report {

// Twips: 1/1440 inch, 20 to a point, 15 to a screen pixel. All positions and
// sizes of a layout are in twips.

struct FontSpec {
    QString family = QStringLiteral("宋体");
    double points = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ControlKind {
    Label,  // a fixed caption, which a print handler may replace
    Field,  // the value of a column of the group row or of the detail row
    Sum,    // the sum of a column over the group (group sections) or the report
    Line,   // a thin straight line from (left, top) to (left + width, top + height)
    Shape,  // a rectangle
};

enum class Align { Left, Center, Right };

class Control {
public:
    Control(ControlKind kind, const QString& name, const QRect& rect, const FontSpec& font);

    ControlKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    const QRect& rect() const { return m_rect; }  // left, top, width, height from the section's top-left

    const QString& caption() const { return m_caption; }
    Control& setCaption(const QString& caption);
    // A date as a caption shows in the short date form ("2024/3/5").
    Control& setCaption(const QDate& date);

    // The column a field or sum shows; print handlers may bind it to another
    // column of the same result for one print.
    const QString& dataField() const { return m_field; }
    Control& setDataField(const QString& field);

    const QString& format() const { return m_format; }
    Control& setFormat(const QString& format);

    const FontSpec& font() const { return m_font; }
    Control& setFont(const FontSpec& font);
    Control& bold(bool on = true);
    Control& underline(bool on = true);
    Control& points(double size);
    Control& family(const QString& family);

    Align align() const { return m_align; }
    Control& setAlign(Align align);

private:
    ControlKind m_kind;
    QString m_name;
    QRect m_rect;
    QString m_caption;
    QString m_field;
    QString m_format;
    FontSpec m_font;
    Align m_align = Align::Center;
};

enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

class Section {
public:
    Section(SectionKind kind, const FontSpec& layoutFont);

    SectionKind kind() const { return m_kind; }
    int height() const { return m_height; }
    Section& setHeight(int twips);

    // Controls are numbered from 1 in the order they were added, lines
    // included, as print handlers address them. Throws std::out_of_range.
    Control& control(int number);
    const Control& control(int number) const;
    int count() const { return int(m_controls.size()); }
    const std::vector<Control>& controls() const { return m_controls; }

    // Adding controls; each returns the control for further settings. Texts
    // use the layout's font and are centred in their box unless told.
    Control& label(int left, int top, int width, int height, const QString& caption, const QString& name = {});
    Control& field(int left, int top, int width, int height, const QString& dataField, const QString& name = {});
    Control& sum(int left, int top, int width, int height, const QString& dataField, const QString& name = {});
    Control& line(int left, int top, int width, int height, const QString& name = {});
    Control& hline(int left, int top, int width, const QString& name = {}) { return line(left, top, width, 0, name); }
    Control& vline(int left, int top, int height, const QString& name = {}) { return line(left, top, 0, height, name); }
    Control& shape(int left, int top, int width, int height, const QString& name = {});

private:
    Control& add(ControlKind kind, const QString& name, const QRect& rect);

    SectionKind m_kind;
    int m_height = 0;
    FontSpec m_font;
    std::vector<Control> m_controls;
};

// A banded layout: its caption titles the preview, its command (of DE1 or DE2)
// gives the rows. A layout on a grouped command has seven sections — 1 report
// header, 2 page header, 3 group header, 4 detail, 5 group footer, 6 page
// footer, 7 report footer — one on a plain command five: 1 report header,
// 2 page header, 3 detail, 4 page footer, 5 report footer. Build a fresh
// layout for every print, so that captions set for one print never carry over.
class Layout {
public:
    // On a command of the report data source; grouped when the command is.
    Layout(const QString& name, const QString& caption, Source source, const QString& command, int width,
           const FontSpec& font = FontSpec());
    // On rows handed over directly (tests, benchmarks).
    Layout(const QString& name, const QString& caption, bool grouped, int width, const FontSpec& font = FontSpec());

    const QString& name() const { return m_name; }      // "RP货品清单"
    const QString& caption() const { return m_caption; }  // the preview window's title
    Source source() const { return m_source; }
    const QString& command() const { return m_command; }
    bool grouped() const { return m_grouped; }
    int width() const { return m_width; }
    const FontSpec& font() const { return m_font; }

    // Set by some print handlers; nothing reads it.
    QString tag;

    // What a print of this layout is named in the print queue and its
    // spooled file: what is printed ("采购收货单 CG-2026-12-13-0004",
    // "库存明细表 2026-12-01至2026-12-31"), set by the print handler that
    // knows it; the caption where none is set.
    QString jobName() const { return m_jobName.isEmpty() ? m_caption : m_jobName; }
    void setJobName(const QString& name) { m_jobName = name; }

    int sectionCount() const { return int(m_sections.size()); }
    // Sections numbered from 1 in their stored order. Throws std::out_of_range.
    Section& section(int number);
    const Section& section(int number) const;
    // The section of a kind; throws std::out_of_range for a group section of a
    // layout without groups.
    Section& section(SectionKind kind);
    const Section& section(SectionKind kind) const;
    bool has(SectionKind kind) const;

    // A control by its name, in any section. Throws std::out_of_range.
    Control& control(const QString& name);

private:
    void makeSections();

    QString m_name;
    QString m_caption;
    QString m_jobName;
    Source m_source = Source::DE1;
    QString m_command;
    bool m_grouped = false;
    int m_width = 0;
    FontSpec m_font;
    std::vector<Section> m_sections;
};

// A job name for a print of `what` over a period: "库存明细表
// 2026-12-01至2026-12-31"; `what` alone where the dates are not both valid.
QString periodJobName(const QString& what, const QDate& from, const QDate& to);

// Rules a band as a row of a table: along its top and bottom edge, and down
// at each of the given column edges.
void ruleAsTableRow(Section& section, int width, std::initializer_list<int> edges);

// "第 n 页 共 m 页" in six boxes of 567 twips whose left edges are given; the
// numbers centred.
void pageNumbers(Section& section, std::initializer_list<int> lefts);

} // namespace vrmx::report
