/*
 * Builds printed layouts as plain data. A Layout fixes its list of sections once, in its
 * constructor, from whether it is grouped. Each Section copies the layout's font and hands it to
 * every control it adds. Each Control setter returns the control, so settings can chain after
 * label, field, sum, line or shape. Lookups by number, kind or name throw std::out_of_range with a
 * message naming what was sought, and free helpers rule table rows, lay out page numbers and name
 * print jobs.
 */
#include "core/report/Layout.h"

#include "core/report/ReportFormat.h"

#include <stdexcept>

namespace vrmx::report {

namespace {

// Marked noreturn, so callers such as section(SectionKind) and control(QString) may end on this
// call without a return.
[[noreturn]] void missing(const QString& what)
{
    throw std::out_of_range(what.toStdString());
}

} // namespace

Control::Control(ControlKind kind, const QString& name, const QRect& rect, const FontSpec& font)
    : m_kind(kind), m_name(name), m_rect(rect), m_font(font)
{
}

Control& Control::setCaption(const QString& caption)
{
    m_caption = caption;
    return *this;
}

Control& Control::setCaption(const QDate& date)
{
    return setCaption(shortDate(date));
}

Control& Control::setDataField(const QString& field)
{
    m_field = field;
    return *this;
}

Control& Control::setFormat(const QString& format)
{
    m_format = format;
    return *this;
}

Control& Control::setFont(const FontSpec& font)
{
    m_font = font;
    return *this;
}

Control& Control::bold(bool on)
{
    m_font.bold = on;
    return *this;
}

Control& Control::underline(bool on)
{
    m_font.underline = on;
    return *this;
}

Control& Control::points(double size)
{
    m_font.points = size;
    return *this;
}

Control& Control::family(const QString& family)
{
    m_font.family = family;
    return *this;
}

Control& Control::setAlign(Align align)
{
    m_align = align;
    return *this;
}

Section::Section(SectionKind kind, const FontSpec& layoutFont) : m_kind(kind), m_font(layoutFont) {}

Section& Section::setHeight(int twips)
{
    m_height = twips;
    return *this;
}

Control& Section::control(int number)
{
    // Numbers run from 1 to count(); with three controls, control(0) and control(4) both throw,
    // and the message gives the total of 3.
    if (number < 1 || number > count())
        missing(QStringLiteral("节中没有第%1个控件（共%2个）").arg(number).arg(count()));
    return m_controls[number - 1];
}

const Control& Section::control(int number) const
{
    // Reuses the bounds check of the non-const overload; that overload changes nothing, so const
    // is cast away here only to share the check.
    return const_cast<Section*>(this)->control(number);
}

Control& Section::add(ControlKind kind, const QString& name, const QRect& rect)
{
    // The control is pushed onto a vector, so a reference returned by an earlier add or control()
    // may stop referring to it once another control is added; finish chaining settings before
    // adding the next one.
    m_controls.emplace_back(kind, name, rect, m_font);
    return m_controls.back();
}

Control& Section::label(int left, int top, int width, int height, const QString& caption, const QString& name)
{
    return add(ControlKind::Label, name, QRect(left, top, width, height)).setCaption(caption);
}

Control& Section::field(int left, int top, int width, int height, const QString& dataField, const QString& name)
{
    return add(ControlKind::Field, name, QRect(left, top, width, height)).setDataField(dataField);
}

Control& Section::sum(int left, int top, int width, int height, const QString& dataField, const QString& name)
{
    return add(ControlKind::Sum, name, QRect(left, top, width, height)).setDataField(dataField);
}

Control& Section::line(int left, int top, int width, int height, const QString& name)
{
    return add(ControlKind::Line, name, QRect(left, top, width, height));
}

Control& Section::shape(int left, int top, int width, int height, const QString& name)
{
    return add(ControlKind::Shape, name, QRect(left, top, width, height));
}

Layout::Layout(const QString& name, const QString& caption, Source source, const QString& commandName, int width,
               const FontSpec& font)
    : m_name(name), m_caption(caption), m_source(source), m_command(commandName),
      m_grouped(report::command(commandName).grouped()), m_width(width), m_font(font)
{
    makeSections();
}

Layout::Layout(const QString& name, const QString& caption, bool grouped, int width, const FontSpec& font)
    : m_name(name), m_caption(caption), m_grouped(grouped), m_width(width), m_font(font)
{
    makeSections();
}

void Layout::makeSections()
{
    using K = SectionKind;
    // Section numbers are positions in this list, so Detail is number 4 in a grouped layout and
    // number 3 in a plain one; print handlers that address sections by number depend on this
    // order.
    const std::vector<K> kinds = m_grouped
        ? std::vector<K>{K::ReportHeader, K::PageHeader, K::GroupHeader, K::Detail, K::GroupFooter, K::PageFooter,
                         K::ReportFooter}
        : std::vector<K>{K::ReportHeader, K::PageHeader, K::Detail, K::PageFooter, K::ReportFooter};
    for (K k : kinds)
        m_sections.emplace_back(k, m_font);
}

Section& Layout::section(int number)
{
    if (number < 1 || number > sectionCount())
        missing(QStringLiteral("报表%1没有第%2节（共%3节）").arg(m_name).arg(number).arg(sectionCount()));
    return m_sections[number - 1];
}

const Section& Layout::section(int number) const
{
    return const_cast<Layout*>(this)->section(number);
}

Section& Layout::section(SectionKind kind)
{
    // Returns the first section of the kind. Both lists hold the five non-group kinds, so only
    // GroupHeader or GroupFooter on a plain layout can reach the throw.
    for (Section& s : m_sections)
        if (s.kind() == kind)
            return s;
    missing(QStringLiteral("报表%1没有分组节").arg(m_name));
}

const Section& Layout::section(SectionKind kind) const
{
    return const_cast<Layout*>(this)->section(kind);
}

bool Layout::has(SectionKind kind) const
{
    for (const Section& s : m_sections)
        if (s.kind() == kind)
            return true;
    return false;
}

Control& Layout::control(const QString& name)
{
    // Searches the sections in order, then their controls in number order, and returns the first
    // match, so a duplicated name finds only its earliest control.
    for (Section& s : m_sections)
        for (int j = 1; j <= s.count(); ++j)
            if (s.control(j).name() == name)
                return s.control(j);
    missing(QStringLiteral("报表%1没有控件%2").arg(m_name, name));
}

void ruleAsTableRow(Section& s, int width, std::initializer_list<int> edges)
{
    // Reads the section's height when called, so set the height first. With height 300 and width
    // 9000, the rules run along y 0 and y 300, and each vertical rule is 300 long.
    s.hline(0, 0, width);
    s.hline(0, s.height(), width);
    for (int x : edges)
        s.vline(x, 0, s.height());
}

void pageNumbers(Section& s, std::initializer_list<int> lefts)
{
    constexpr int kBox = 567;
    // Indexes the first six lefts without a check, so the list must hold at least six. Each box is
    // 567 wide and 255 high at the band's top.
    const auto* x = lefts.begin();
    s.label(x[0], 0, kBox, 255, QStringLiteral("第")).setAlign(Align::Right);
    s.label(x[1], 0, kBox, 255, QStringLiteral("%p"));
    s.label(x[2], 0, kBox, 255, QStringLiteral("页")).setAlign(Align::Left);
    s.label(x[3], 0, kBox, 255, QStringLiteral("共")).setAlign(Align::Right);
    s.label(x[4], 0, kBox, 255, QStringLiteral("%P"));
    s.label(x[5], 0, kBox, 255, QStringLiteral("页")).setAlign(Align::Left);
}

QString periodJobName(const QString& what, const QDate& from, const QDate& to)
{
    // If either date is invalid, `what` comes back unchanged. The three-argument arg fills all
    // placeholders in one pass, so a % sign inside `what` is not taken for a placeholder.
    if (!from.isValid() || !to.isValid())
        return what;
    return QStringLiteral("%1 %2至%3")
        .arg(what, from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace vrmx::report
