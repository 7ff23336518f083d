/*
 * Builds the table of period report windows once. Partner summaries and partner details come from
 * constant member rows through partnerSummary and partnerDetail. Three windows are written out by
 * hand, and makeForms lays all of them out in menu order, followed by the goods forms.
 * periodReportForms keeps the vector in a function-local static, so the span it returns and the
 * pointers periodReportForm returns stay valid for the whole program. Window positions in twips
 * start from framePlaces, which detailPlaces adjusts or single forms override field by field.
 */
#include "reports/PeriodReportForms.h"

#include "core/Database.h"
#include "reports/GoodsReportForms.h"
#include "reports/report/PartnerLayouts.h"

namespace vrmx::reports {

namespace {

using report::Source;

// The member rows hold char16_t literals so that they can be constexpr; s turns each one into a
// QString when a form is built.
QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The arrangement of the supplier summary, which the windows without places
// of their own follow.
WindowPlaces framePlaces()
{
    // Every window that takes these places unchanged moves with any edit here, and that includes
    // the detail windows and the goods forms.
    WindowPlaces p;
    p.title = {15, 135, 2775, 315};
    p.startLabel = {3405, 210, 900, 180};
    p.start = {4290, 165, 1425, 270};
    p.endLabel = {5820, 210, 900, 180};
    p.end = {6705, 165, 1425, 270};
    p.exportButton = {9915, -15, 1245, 630};
    p.printButton = {11175, 0, 675, 615};
    p.grid = {0, 600, 11460, 3990};
    return p;
}

// The detail windows: the export button shows its picture only; a filter
// list stands between the end date and the buttons.
WindowPlaces detailPlaces(bool filtered)
{
    WindowPlaces p = framePlaces();
    // The icon-only button takes the print button's width and stands just left of it: 10485 + 675
    // = 11160, before the print button at 11175.
    p.exportButton = {10485, 0, 675, 615};
    if (filtered) {
        // The filter fits between the end date, which ends at 6705 + 1425 = 8130, and the export
        // button: 9120 + 1335 = 10455, before 10485.
        p.filterLabel = {8235, 210, 900, 180};
        p.filter = {9120, 165, 1335, 270};
    }
    return p;
}

// ---- Partner summaries ------------------------------------------------------

struct SummaryMember {
    const char16_t* window;
    const char16_t* title;
    const char16_t* right;
    const char16_t* forwardView;
    const char16_t* returnView; // nullptr: no netting
    const char16_t* sum;
    const char16_t* partnerHeader;
    const char16_t* amountHeader;
    const char16_t* printedTitle;
    // printedPartner and printedAmount serve both as printed column headings and as the export's
    // column aliases.
    const char16_t* printedPartner;
    const char16_t* printedAmount;
    const char16_t* sheet;
};

// makeForms takes these rows by index: 0 supplier, 1 customer, 2 department requisition, 3
// production. Reordering them reorders the menu. Row 3 has no return view, so the production
// summary is not netted.
constexpr SummaryMember kSummaries[] = {
    {u"frm供货汇总表", u"供应商供货汇总表", u"采购报表", u"采购进货金额查询", u"采购退货金额查询", u"金额",
        u"                   供应商", u"              采购金额", u"供应商供货汇总表", u"供应商", u"采购金额",
        u"供应商供货汇总表"},
    {u"frm收货汇总表", u"客户销售汇总表", u"销售报表", u"销售出货金额查询", u"销售退货金额查询", u"销售金额",
        u"                  客户", u"              销售金额", u"客户销售汇总表", u"客户", u"销售金额",
        u"客户销售汇总表"},
    {u"frm部门汇总表", u"部门领用汇总表", u"物品领用报表", u"领料金额查询", u"退料金额查询", u"金额",
        u"                   领用部门", u"              领用金额", u"部门领用汇总表", u"领用部门", u"领用金额",
        u"部门领用汇总表"},
    {u"frm部门生产汇总表", u"部门生产入库汇总表", u"产品入库报表", u"生产金额查询", nullptr, u"金额",
        u"                   生产部门", u"              入库金额", u"生产入库汇总表", u"生产部门", u"入库金额",
        u"部门生产汇总表"},
};

PeriodReportForm partnerSummary(const SummaryMember& m)
{
    PeriodReportForm f;
    f.window = s(m.window);
    f.caption = f.title = s(m.title);
    f.right = s(m.right);
    f.triggers = OnActivation | OnDates;
    f.grid = {{s(m.partnerHeader), 5000, CellFormat::Text}, {s(m.amountHeader), 3500, CellFormat::Fixed2}};

    SummarySpec sum;
    // Both sides group on 对方单位, so a partner's returns net against its own forward lines.
    sum.key = QStringLiteral("对方单位");
    sum.forward = {s(m.forwardView), {}};
    if (m.returnView)
        sum.back = LineSource {s(m.returnView), {}};
    // The net amount: each side as a currency value; the grid's total adds
    // the amounts as shown; the work table keeps them unrounded.
    sum.values = {{s(m.sum), Number::Money, TotalOf::Shown, Number::Money, CellFormat::Fixed2}};
    // The rows are ordered by the key alias f.k through db::pinyinOrder.
    sum.order = db::pinyinOrder({QStringLiteral("f.k")});
    sum.totalLabel = QStringLiteral("合计金额：");
    f.summary = sum;
    // All four partner summaries write this one work table, which is why a print or an export
    // first needs refillWorkTable.
    f.workTable = QStringLiteral("temp单位汇总表");
    // The two columns take the key and the single value of each row, in that order.
    f.workColumns = {QStringLiteral("单位名称"), QStringLiteral("金额")};

    PrintSpec p;
    p.layout = RP单位汇总表;
    p.command = QStringLiteral("单位汇总表");
    p.source = Source::DE2;
    // Section 1 holds the company line and the printed title. Section 2 holds the two dates and
    // the printed column headings, at controls 16 and 17.
    p.captions = {{1, 1, CaptionSource::CompanyAndText, {}}, {1, 2, CaptionSource::Text, s(m.printedTitle)},
        {2, 1, CaptionSource::StartDate, {}}, {2, 2, CaptionSource::EndDate, {}},
        {2, 16, CaptionSource::Text, s(m.printedPartner)}, {2, 17, CaptionSource::Text, s(m.printedAmount)}};
    f.print = p;
    // This renames the work columns to the printed headings; the supplier row gives "单位名称 AS 供应商,
    // 金额 AS 采购金额".
    f.exporting = ExportSpec {
        QStringLiteral("单位名称 AS %1, 金额 AS %2").arg(s(m.printedPartner), s(m.printedAmount)), s(m.sheet)};
    f.exportButton = ExportButton::Captioned;
    f.places = framePlaces();
    return f;
}

// ---- Gross profit by customer ----------------------------------------------

// Sales and cost of sales as the sums come back (doubles, netted), and the
// gross profit between them as a currency value; totals as given.
std::vector<SummaryValue> salesCostProfit(TotalOf total)
{
    // The third value has no sum, which makes it the profit: sales less cost, as a currency value.
    return {{QStringLiteral("销售金额"), Number::Double, total, Number::Double, CellFormat::Fixed2},
        {QStringLiteral("金额"), Number::Double, total, Number::Double, CellFormat::Fixed2},
        {{}, Number::Money, total, Number::Money, CellFormat::Fixed2}};
}

PeriodReportForm customerProfit()
{
    PeriodReportForm f;
    f.window = QStringLiteral("frm客户毛利汇总");
    f.caption = QStringLiteral("按客户方式毛利汇总表");
    f.title = QStringLiteral("客户销售毛利汇总表");
    f.right = QStringLiteral("销售报表");
    f.triggers = OnActivation | OnDates;
    f.grid = {{QStringLiteral("       收货单位名称"), 4000, CellFormat::Text},
        {QStringLiteral("销售金额"), 2000, CellFormat::Fixed2}, {QStringLiteral("销售成本"), 2000, CellFormat::Fixed2},
        {QStringLiteral("销售毛利"), 2000, CellFormat::Fixed2}};

    SummarySpec sum;
    sum.key = QStringLiteral("对方单位");
    sum.forward = {QStringLiteral("销售出货金额查询"), {}};
    sum.back = LineSource {QStringLiteral("销售退货金额查询"), {}};
    // Sales and cost stay as the sums come back; the totals add the
    // unrounded values, so the grid and the printed sums agree.
    sum.values = salesCostProfit(TotalOf::Values);
    sum.order = db::pinyinOrder({QStringLiteral("f.k")});
    sum.totalLabel = QStringLiteral("合计金额：");
    f.summary = sum;
    f.workTable = QStringLiteral("temp客户毛利汇总表");
    f.workColumns = {
        QStringLiteral("单位名称"), QStringLiteral("销售金额"), QStringLiteral("销售成本"), QStringLiteral("销售毛利")};

    PrintSpec p;
    p.layout = RP客户毛利汇总表;
    p.command = QStringLiteral("客户毛利汇总表");
    p.source = Source::DE2;
    // Only the dates are captioned; this print sets no company or title caption.
    p.captions = {{2, 1, CaptionSource::StartDate, {}}, {2, 2, CaptionSource::EndDate, {}}};
    f.print = p;

    // These places start from an empty WindowPlaces rather than framePlaces, so this window has no
    // export button, and the form sets no export spec either.
    WindowPlaces& w = f.places;
    w.title = {90, 120, 3120, 315};
    w.startLabel = {3885, 165, 900, 180};
    w.start = {4770, 120, 1425, 270};
    w.endLabel = {6300, 165, 900, 180};
    w.end = {7185, 120, 1425, 270};
    w.printButton = {11175, 0, 675, 555};
    w.grid = {0, 585, 11460, 3990};
    return f;
}

// ---- Partner details ---------------------------------------------------------

struct DetailMember {
    const char16_t* window;
    const char16_t* title;
    const char16_t* right;
    const char16_t* forwardType;
    const char16_t* returnType; // nullptr: none
    bool departments; // the department list
    const char16_t* partnerHeader;
    bool sales; // selling price and sales amount
    bool mergeNumbers; // column 3 merges
    const char16_t* printedTitle;
    const char16_t* groupCaption;
    const char16_t* exportAlias;
    const char16_t* sheet;
};

// The departments flag gives the production and requisition details a department list.
// mergeNumbers is false only for production, so its document numbers never merge.
constexpr DetailMember kDetails[] = {
    {u"frm供货明细表", u"供应商供货明细表", u"采购报表", u"采购收货", u"采购退货", false, u"         供应商", false,
        true, u"供应商供货明细表", u"供应商：", u"供应商", u"供应商明细表"},
    {u"frm收货明细表", u"客户销售明细表", u"销售报表", u"销售出货", u"销售退货", false, u"          客户", true, true,
        u"客户销售明细表", u"客户：", u"客户", u"客户销售明细表"},
    {u"frm部门生产明细表", u"部门生产入库明细表", u"产品入库报表", u"产品入库", nullptr, true, u"      生产部门名称",
        false, false, u"生产入库明细表", u"生产部门：", u"生产部门", u"部门生产明细表"},
    {u"frm部门明细表", u"部门领用明细表", u"物品领用报表", u"领用出库", u"领用退回", true, u"      领料部门名称", false,
        true, u"部门领用明细表", u"部门：", u"领用部门", u"部门领用明细表"},
};

// The nine columns of the partner details, shared by the one-partner window.
std::vector<ReportColumn> detailGrid(
    const QString& partnerHeader, int partnerWidth, bool mergeNumbers, CellFormat price, CellFormat quantity)
{
    // The partner column always merges equal adjacent texts. The business type and the document
    // number widen to fit their text.
    return { { partnerHeader, partnerWidth, CellFormat::Text, true },
        { QStringLiteral("业务类型"), 800, CellFormat::Text, false, true },
        { QStringLiteral("开单日期"), 1000, CellFormat::Date },
        { QStringLiteral("单号"), 1700, CellFormat::Text, mergeNumbers, true },
        { QStringLiteral("品名规格"), 2000, CellFormat::Text }, { QStringLiteral("单位"), 600, CellFormat::Text },
        { QStringLiteral("单价"), 800, price }, { QStringLiteral("数量"), -1, quantity },
        { QStringLiteral("金额"), 1300, CellFormat::Fixed2 } };
}

// The lines of the nine columns: the price and amount fields given; the
// quantity and the amount negated and red on a return, and totalled.
std::vector<DetailColumn> detailColumns(const QString& price, const QString& amount)
{
    // Index i here is grid column i of detailGrid, so both must keep the same nine columns in the
    // same order.
    std::vector<DetailColumn> c(9);
    const QString fields[]
        = {QStringLiteral("对方单位"), QStringLiteral("业务类型"), QStringLiteral("日期"), QStringLiteral("单号"),
            QStringLiteral("品名规格"), QStringLiteral("计量单位"), price, QStringLiteral("数量"), amount};
    for (int i = 0; i < 9; ++i)
        c[i].field = fields[i];
    // Quantity (7) and amount (8) are the columns negated and shown red on return lines, and both
    // are totalled from the shown values.
    for (int i : {7, 8}) {
        c[i].negateOnReturn = c[i].redOnReturn = true;
        c[i].total = TotalOf::Shown;
    }
    // The quantity total adds as a double and prints as plain text. The amount total keeps the
    // defaults, a currency value shown as "0.00".
    c[7].totalNumber = Number::Double;
    c[7].totalFormat = CellFormat::Plain;
    return c;
}

QString detailSelect(const QString& partner, const QString& price, const QString& amount)
{
    // The select list follows detailColumns' field order, so print and export fields line up with
    // the grid.
    return QStringLiteral("%1, 业务类型, 日期, 单号, 品名规格, 计量单位, %2, 数量, %3").arg(partner, price, amount);
}

std::vector<PrintCaption> detailCaptions(CaptionSource titleSource, const QString& title)
{
    // Section 7, controls 4 and 5, take the run's quantity and amount totals.
    return {{1, 1, titleSource, title}, {2, 1, CaptionSource::StartDate, {}}, {2, 2, CaptionSource::EndDate, {}},
        {7, 4, CaptionSource::QuantityTotal, {}}, {7, 5, CaptionSource::AmountTotal, {}}};
}

PeriodReportForm partnerDetail(const DetailMember& m)
{
    PeriodReportForm f;
    f.window = s(m.window);
    f.caption = f.title = s(m.title);
    f.right = s(m.right);
    // Only a window with a department list recomputes on a pick in it.
    f.triggers = OnActivation | OnDates | (m.departments ? OnFilter : 0u);
    f.filter = m.departments ? FilterList::Department : FilterList::None;
    f.grid = detailGrid(s(m.partnerHeader), 2500, m.mergeNumbers, CellFormat::Fixed2, CellFormat::Fixed2);

    const QString price = m.sales ? QStringLiteral("售价") : QStringLiteral("单价");
    const QString amount = m.sales ? QStringLiteral("销售金额") : QStringLiteral("金额");
    DetailSpec d;
    d.view = QStringLiteral("库存业务货品明细查询");
    d.columns = detailColumns(price, amount);
    // Return types are also added to the taken types, so returns appear as lines and are then
    // negated.
    d.types = {s(m.forwardType)};
    if (m.returnType) {
        d.types << s(m.returnType);
        d.returnTypes = {s(m.returnType)};
    }
    if (m.departments)
        d.filterColumn = QStringLiteral("对方单位");
    // Ordering by partner, then by document number, keeps each partner's lines adjacent, so merged
    // cells group correctly.
    d.order = db::pinyinOrder({QStringLiteral("对方单位")}) + QStringLiteral(", 单号");
    // The total label sits in the price column, just left of the quantity and amount totals in
    // columns 7 and 8.
    d.totalLabelColumn = 6;
    d.totalLabel = QStringLiteral("合计：");
    d.quantityColumn = 7;
    d.amountColumn = 8;
    f.detail = d;

    PrintSpec p;
    p.layout = RP单位明细表;
    p.command = QStringLiteral("单位明细表_分组");
    p.source = Source::DE1;
    p.select = detailSelect(QStringLiteral("对方单位"), price, amount);
    p.types = d.types;
    p.captions = detailCaptions(CaptionSource::CompanyAndText, s(m.printedTitle));
    p.captions.push_back({3, 21, CaptionSource::Text, s(m.groupCaption)});
    if (m.sales)
        p.bindings = {{4, 6, price}, {4, 8, amount}};
    f.print = p;
    f.exporting
        = ExportSpec {detailSelect(QStringLiteral("对方单位 AS ") + s(m.exportAlias), price, amount), s(m.sheet)};
    f.exportButton = ExportButton::IconOnly;
    f.places = detailPlaces(m.departments);
    return f;
}

// ---- Business detail of one partner ----------------------------------------

PeriodReportForm partnerBusiness()
{
    PeriodReportForm f;
    f.window = QStringLiteral("frm单位业务明细查询");
    f.caption = QStringLiteral("单位业务明细查询");
    f.title = QStringLiteral("单位业务明细表"); // replaced by the partner's name on activation
    f.triggers = OnActivation | OnDates;
    f.partner = true;
    // A width of 0 hides the partner column, since the window shows only one partner. Price and
    // quantity show as plain numbers.
    f.grid = detailGrid(QStringLiteral("         单位名称"), 0, true, CellFormat::Plain, CellFormat::Plain);

    DetailSpec d;
    d.view = QStringLiteral("库存业务货品明细查询");
    d.columns = detailColumns(QStringLiteral("单价"), QStringLiteral("金额"));
    // Sales lines show their selling price and sales amount; a sales line
    // sold at price 0 keeps its cost values.
    d.switchField = QStringLiteral("售价");
    d.columns[6].switchedField = QStringLiteral("售价");
    d.columns[8].switchedField = QStringLiteral("销售金额");
    d.types = {
        QStringLiteral("采购收货"), QStringLiteral("采购退货"), QStringLiteral("销售出货"), QStringLiteral("销售退货")};
    d.returnTypes = {QStringLiteral("采购退货"), QStringLiteral("销售退货")};
    // This column is restricted to the window's partner, DFDW.
    d.partnerColumn = QStringLiteral("对方单位");
    d.order = QStringLiteral("单号");
    d.totalLabelColumn = 6;
    d.totalLabel = QStringLiteral("合计：");
    d.quantityColumn = 7;
    d.amountColumn = 8;
    f.detail = d;

    // The printout lists every line of the partner in the period, whatever
    // its business type, at its stored price and amount.
    PrintSpec p;
    p.layout = RP单位明细表;
    p.command = QStringLiteral("单位明细表_分组");
    p.source = Source::DE1;
    p.select = detailSelect(QStringLiteral("对方单位"), QStringLiteral("单价"), QStringLiteral("金额"));
    // The printed title is the partner's name followed by 业务明细表.
    p.captions = detailCaptions(CaptionSource::PartnerAndText, QStringLiteral("业务明细表"));
    f.print = p;

    WindowPlaces& w = f.places;
    w.title = {135, 135, 2430, 315};
    w.startLabel = {6090, 210, 900, 180};
    w.start = {6975, 165, 1425, 270};
    w.endLabel = {8505, 210, 900, 180};
    w.end = {9390, 165, 1425, 270};
    w.printButton = {11190, 0, 675, 555};
    w.grid = {0, 570, 11730, 3870};
    return f;
}

// ---- Annual sales ------------------------------------------------------------

PeriodReportForm annualSales()
{
    PeriodReportForm f;
    f.window = QStringLiteral("frm销售年报表");
    f.caption = f.title = QStringLiteral("销售年报表");
    f.right = QStringLiteral("销售报表");
    // The year windows compute on activation and on the refresh command, never on date changes.
    f.triggers = OnActivation | OnRefresh;
    f.period = PeriodKind::Year;
    f.grid = {{QStringLiteral(" 月份"), 1200, CellFormat::Text}, {QStringLiteral("销售金额"), 2500, CellFormat::Fixed2},
        {QStringLiteral("销售成本"), 2500, CellFormat::Fixed2}, {QStringLiteral("销售毛利"), 2500, CellFormat::Fixed2}};

    SummarySpec sum;
    sum.months = true;
    // Both sides read the same view, and each side takes one business type.
    sum.forward = {QStringLiteral("库存业务货品明细查询"), QStringLiteral("销售出货")};
    sum.back = LineSource {QStringLiteral("库存业务货品明细查询"), QStringLiteral("销售退货")};
    // The months' figures stay unrounded in the work table; the grid's total
    // row adds the two-decimal texts.
    sum.values = salesCostProfit(TotalOf::Shown);
    // Months are ordered by their key m.k, which runs from 1 to 12.
    sum.order = QStringLiteral("m.k");
    sum.totalLabel = QStringLiteral("合计金额：");
    f.summary = sum;
    f.workTable = QStringLiteral("temp销售年报表");
    f.workColumns
        = {QStringLiteral("月份"), QStringLiteral("销售金额"), QStringLiteral("销售成本"), QStringLiteral("销售毛利")};

    PrintSpec p;
    p.layout = RP销售年报表;
    p.command = QStringLiteral("销售年报表");
    p.source = Source::DE2;
    p.captions = {{1, 1, CaptionSource::CompanyYearAndText, QStringLiteral("年度销售报表")}};
    f.print = p;
    // The export button slot carries the refresh command, and this form sets no export spec.
    f.exportButton = ExportButton::Refresh;

    WindowPlaces& w = f.places;
    w.title = {195, 105, 1740, 315};
    w.startLabel = {3405, 210, 900, 180};
    // end holds the year display, and the spin button starts exactly where it ends: 4335 + 1170 =
    // 5505.
    w.end = {4335, 150, 1170, 270};
    w.spin = {5505, 150, 270, 270};
    w.exportButton = {6180, 135, 1305, 330};
    w.printButton = {11175, 0, 675, 555};
    w.grid = {0, 585, 11460, 3990};
    return f;
}

std::vector<PeriodReportForm> makeForms()
{
    const auto summary = [](int i) { return partnerSummary(kSummaries[i]); };
    const auto detail = [](int i) { return partnerDetail(kDetails[i]); };
    // In the order of the report menu, the members by partner, then those by goods item.
    std::vector<PeriodReportForm> forms {summary(0), detail(0), summary(1), detail(1), customerProfit(), annualSales(),
        summary(3), detail(2), summary(2), detail(3), partnerBusiness()};
    // The goods forms get the detail places with a filter, which is their category list.
    for (PeriodReportForm& f : goodsReportForms(detailPlaces(true)))
        forms.push_back(std::move(f));
    return forms;
}

} // namespace

std::span<const PeriodReportForm> periodReportForms()
{
    // The forms are built on the first call only; C++ guarantees this static is initialised once,
    // even with concurrent callers.
    static const std::vector<PeriodReportForm> forms = makeForms();
    return forms;
}

const PeriodReportForm* periodReportForm(const QString& window)
{
    // This is a linear search, and the first form with the name wins, so a duplicate window name
    // would never be found.
    for (const PeriodReportForm& f : periodReportForms())
        if (f.window == window)
            return &f;
    return nullptr;
}

const QString& allDepartments()
{
    static const QString text = QStringLiteral("所有部门");
    return text;
}

const QString& allCategories()
{
    static const QString text = QStringLiteral("所有类别");
    return text;
}

} // namespace vrmx::reports
