#pragma once

// The period report family's member table: everything that differs between
// its windows is a row here.

#include "core/report/Layout.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vrmx::reports {

// What starts a computation of a period report window.
enum Trigger : unsigned {
    OnActivation = 1, // the window becomes the main window's active child (its first showing included)
    OnDates = 2, // DT1 or DT2 changes
    OnFilter = 4, // a pick in the department or category list
    OnRefresh = 8, // Command2 "刷新报表&R" (the year windows)
    OnOpening = 16, // the window's first showing only
};

// The choice a window offers besides its period: none, a department list
// (Cmb部门) or a goods category list (cmb类别). Entry 0 of the list takes all.
enum class FilterList { None, Department, Category };

// The period: two date pickers, or one calendar year chosen with a spin button.
enum class PeriodKind { Range, Year };

// How a grid cell shows its value.
enum class CellFormat {
    Text, // the field's text
    Date, // a date in the short form ("2024/3/5")
    Fixed2, // "0.00"
    Plain, // plain number text, no fixed decimals ("2.5", "3")
};

// How a number of a summary row is carried: as a currency value (four
// decimals, every side converted before they are netted) or as a double.
enum class Number { Money, Double };

// Where a total comes from: the values of the rows as computed, or the
// texts the grid shows, read back (the sum of the rounded figures).
enum class TotalOf { None, Values, Shown };

struct ReportColumn {
    QString header; // as shown, leading blanks included
    int width; // twips; 0 hides the column; -1 keeps the grid's default width
    CellFormat format;
    bool merge = false; // adjacent rows with equal text show as one cell
    bool fit = false; // widens to its longest text (document numbers, business types; dates always do)
};

// A value column of a summary: the column each side sums, how the value is
// carried, and its total. A column without a sum is the gross profit: the
// first value less the second, as a currency value.
struct SummaryValue {
    QString sum; // "金额", "销售金额", "数量"; empty: the profit
    Number number;
    TotalOf total;
    Number totalNumber; // how the total adds up
    CellFormat totalFormat;
};

// One side of a summary: a stored query and, when it holds several business
// types, the one taken.
struct LineSource {
    QString view;
    QString type; // empty: every row of the view
};

// What a work-table row holds of a value: the value as computed, or the text
// the grid shows read back as a number.
enum class Stored { Values, Shown };

// A summary: the forward lines of the period grouped by a key, the return
// lines grouped by the same key and netted against them. The rows are the
// forward groups, or every key of a fixed list (the twelve months).
struct SummarySpec {
    QString key; // the grouping column (the months: the month of 日期)
    LineSource forward;
    std::optional<LineSource> back;
    std::vector<SummaryValue> values;
    QString order; // ORDER BY of the rows over the key f.k (m.k for the months), from the program's own texts
    bool months = false; // the keys are the months 1 to 12 of the period, shown as "1月份" …
    QString filterColumn; // the column the filter list restricts on the forward side ("货品类别")
    bool goodsNames = false; // key is a goods code: 品名规格 and 计量单位 shown after it
    Stored stored = Stored::Values;
    int totalLabelColumn = 0;
    QString totalLabel; // "合计金额："
    std::vector<int> boldTotalColumns; // besides the label and the totals
};

// A column of a detail grid: the field it shows and what a return line does to it.
struct DetailColumn {
    QString field; // of the select; empty: the difference of two other columns
    QString switchedField; // shown instead when the line's switch field is not 0
    bool negateOnReturn = false;
    bool redOnReturn = false;
    int minuend = -1, subtrahend = -1; // a difference column: the two shown values
    TotalOf total = TotalOf::None; // Shown: the sum of the shown values
    Number totalNumber = Number::Money;
    CellFormat totalFormat = CellFormat::Fixed2;
};

// A detail: every line of the period of the given business types, one grid
// row per line, returns negated and red as the columns say.
struct DetailSpec {
    QString view;
    std::vector<DetailColumn> columns; // one per grid column
    QStringList types; // 业务类型 taken
    QStringList returnTypes; // lines shown negated
    QString switchField; // "售价": a line whose value here is not 0 shows the switched fields
    QString partnerColumn; // the column the window's partner (DFDW) restricts
    QString filterColumn; // the column the filter list restricts
    QString order; // ORDER BY, from the program's own texts
    int totalLabelColumn = 0;
    QString totalLabel; // "合计："
    int quantityColumn = -1; // the totals the print shows: TotalSL
    int amountColumn = -1; // and TotalJE
};

// What a print handler writes into a caption of its layout.
enum class CaptionSource {
    Text, // the given text
    CompanyAndText, // GSname followed by the text
    PartnerAndText, // the window's partner (DFDW) followed by the text
    CompanyYearAndText, // GSname, the year computed and the text
    StartDate,
    EndDate,
    QuantityTotal, // the last run's quantity total, plain number text
    AmountTotal, // the last run's amount total, "0.00"
};

struct PrintCaption {
    int section;
    int control;
    CaptionSource source;
    QString text;
};

// A field of the layout bound to another column for this print.
struct PrintBinding {
    int section;
    int control;
    QString field;
};

struct PrintSpec {
    std::function<report::Layout()> layout;
    QString command; // of the report data source
    report::Source source;
    // A detail print reads the lines again: its select list and business
    // types (empty: every type); a summary print reads its work table.
    QString select;
    QStringList types;
    std::vector<PrintCaption> captions;
    std::vector<PrintBinding> bindings;
};

struct ExportSpec {
    QString select; // the select list: a work table's columns, or a detail's fields with aliases
    QString sheet;
};

// Where the controls of a window stand (twips: left, top, width, height);
// a control a window does not have stays empty.
struct WindowPlaces {
    QRect title; // Label3
    QRect startLabel, start; // Label1 and DT1; the year windows: Label1 "查询年份："
    QRect endLabel, end; // Label2 and DT2; the year windows: Label2, the year
    QRect spin; // UpDown1
    QRect filterLabel, filter; // Label4 and the list
    QRect exportButton; // Command2
    QRect printButton; // Command1
    QRect grid; // MSF
};

enum class ExportButton { None, Captioned, IconOnly, Refresh };

// One period report window: one row of the family's table. Everything that
// differs between the windows is here; the window and the engines are one.
struct PeriodReportForm {
    QString window; // "frm供货汇总表"
    QString caption; // the window's caption
    QString title; // Label3
    QString right; // the right the opening command checks; empty: none
    unsigned triggers;
    PeriodKind period = PeriodKind::Range;
    FilterList filter = FilterList::None;
    bool partner = false; // the window shows one partner, DFDW, set by its opener
    std::vector<ReportColumn> grid;
    std::optional<SummarySpec> summary;
    std::optional<DetailSpec> detail;
    QString workTable; // summaries: the table the print and the export read
    QStringList workColumns; // its columns in insertion order
    std::optional<PrintSpec> print;
    std::optional<ExportSpec> exporting;
    ExportButton exportButton = ExportButton::None;
    WindowPlaces places;

    bool computesOn(Trigger t) const { return (triggers & t) != 0; }
};

// Every member, in the order of the report menu.
std::span<const PeriodReportForm> periodReportForms();
// nullptr for a name that is no member.
const PeriodReportForm* periodReportForm(const QString& window);

// Texts of the filter lists' first entries.
const QString& allDepartments(); // "所有部门"
const QString& allCategories(); // "所有类别"

} // namespace vrmx::reports
