#include "reports/GoodsReportForms.h"

#include "core/Database.h"
#include "reports/report/GoodsLayouts.h"

namespace vrmx::reports {

namespace {

using report::Source;

QString s(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

const QString kLines = QStringLiteral("库存业务货品明细查询");
const QString kProducts = QStringLiteral("组装货品明细查询"); // the product row of each assembly and disassembly

// What every goods window shares: the category list, and a computation when
// it opens, when a date changes and on a pick in the list.
PeriodReportForm goodsWindow(const char16_t* window, const char16_t* caption, const char16_t* title,
    const char16_t* right, const WindowPlaces& places)
{
    PeriodReportForm f;
    f.window = s(window);
    f.caption = s(caption);
    f.title = s(title);
    f.right = s(right);
    f.triggers = OnOpening | OnDates | OnFilter;
    f.filter = FilterList::Category;
    f.places = places;
    return f;
}

// ---- Goods summaries -----------------------------------------------------------

struct SummaryMember {
    const char16_t* window;
    const char16_t* title; // the window's caption, Label3 and the printout's title
    const char16_t* right;
    const QString* view;
    const char16_t* forwardType;
    const char16_t* returnType; // nullptr: nothing netted
    const char16_t* amount; // the column summed as the amount
    CellFormat quantity; // how the quantity cells read
    const char16_t* sheet; // nullptr: no export
};

const SummaryMember kSummaries[] = {
    { u"frm商品采购汇总表", u"货品采购汇总表", u"采购报表", &kLines, u"采购收货", u"采购退货", u"金额",
        CellFormat::Fixed2, u"货品采购汇总表" },
    { u"frm货品出库汇总表", u"商品销售汇总表", u"销售报表", &kLines, u"销售出货", u"销售退货", u"销售金额",
        CellFormat::Fixed2, u"商品销售汇总表" },
    { u"frm领用物料汇总表", u"领用物品汇总表", u"物品领用报表", &kLines, u"领用出库", u"领用退回", u"金额",
        CellFormat::Fixed2, u"领用物料汇总表" },
    { u"frm产品入库汇总表", u"产品入库汇总表", u"产品入库报表", &kLines, u"产品入库", nullptr, u"金额",
        CellFormat::Fixed2, u"产品入库汇总表" },
    { u"frm组装汇总表", u"货品组装汇总表", u"货品组装报表", &kProducts, u"货品组装", u"货品拆卸", u"金额",
        CellFormat::Plain, nullptr },
};

// The key columns of a summary by goods: the code, then its name and unit by join.
std::vector<ReportColumn> goodsKeyColumns(int code, int name, int unit)
{
    return { { QStringLiteral("货品编码"), code, CellFormat::Text },
        { QStringLiteral("品名规格"), name, CellFormat::Text }, { QStringLiteral("单位"), unit, CellFormat::Text } };
}

SummarySpec goodsSummary(const QString& view, const QString& forward, const QString& back)
{
    SummarySpec sum;
    sum.key = QStringLiteral("货品编码");
    sum.forward = { view, forward };
    if (!back.isEmpty())
        sum.back = LineSource { view, back };
    sum.order = db::pinyinOrder({ QStringLiteral("f.k") });
    sum.filterColumn = QStringLiteral("货品类别");
    sum.goodsNames = true;
    // The work table keeps the figures as the grid shows them.
    sum.stored = Stored::Shown;
    sum.totalLabelColumn = 2;
    sum.totalLabel = QStringLiteral("合计");
    return sum;
}

PeriodReportForm goodsSummaryForm(const SummaryMember& m, const WindowPlaces& places)
{
    PeriodReportForm f = goodsWindow(m.window, m.title, m.title, m.right, places);
    f.grid = goodsKeyColumns(2000, 3000, 1000);
    f.grid.push_back({ QStringLiteral("数量"), 1600, m.quantity });
    f.grid.push_back({ QStringLiteral("金额"), 2200, CellFormat::Fixed2 });

    SummarySpec sum = goodsSummary(*m.view, s(m.forwardType), s(m.returnType));
    // Quantities as doubles, amounts as currency values; both totals add
    // the figures as shown, the quantity's in plain number text.
    sum.values = { { QStringLiteral("数量"), Number::Double, TotalOf::Shown, Number::Double, CellFormat::Plain },
        { s(m.amount), Number::Money, TotalOf::Shown, Number::Money, CellFormat::Fixed2 } };
    f.summary = sum;
    f.workTable = QStringLiteral("temp货品汇总表");
    f.workColumns = { QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("计量单位"),
        QStringLiteral("数量"), QStringLiteral("金额") };

    PrintSpec p;
    p.layout = RP货品汇总表;
    p.command = QStringLiteral("货品汇总表");
    p.source = Source::DE2;
    p.captions = { { 1, 1, CaptionSource::CompanyAndText, s(m.title) }, { 2, 1, CaptionSource::StartDate, {} },
        { 2, 2, CaptionSource::EndDate, {} } };
    f.print = p;
    if (m.sheet) {
        f.exporting = ExportSpec { f.workColumns.join(QStringLiteral(", ")), s(m.sheet) };
        f.exportButton = ExportButton::IconOnly;
    }
    return f;
}

// ---- Goods details -------------------------------------------------------------

struct DetailMember {
    const char16_t* window;
    const char16_t* title; // the window's caption, Label3, the printout's title and the sheet
    const char16_t* right;
    const QString* view;
    const char16_t* forwardType;
    const char16_t* returnType; // nullptr: none
    const char16_t* counterpart; // the field of column 4
    const char16_t* counterpartHeader;
    const char16_t* printedCounterpart;
    bool sales; // selling price and sales amount
    bool plainNumbers; // price and quantity in plain number text; no export
};

const DetailMember kDetails[] = {
    { u"frm商品采购明细表", u"货品采购明细表", u"采购报表", &kLines, u"采购收货", u"采购退货", u"对方单位", u"供货单位",
        u"供应商", false, false },
    { u"frm货品出库明细表", u"商品销售明细表", u"销售报表", &kLines, u"销售出货", u"销售退货", u"对方单位", u"收货单位",
        u"客户", true, false },
    { u"frm领用物料明细表", u"领用物品明细表", u"物品领用报表", &kLines, u"领用出库", u"领用退回", u"对方单位",
        u"领料部门", u"领用部门", false, false },
    { u"frm产品入库明细表", u"产品入库明细表", u"产品入库报表", &kLines, u"产品入库", nullptr, u"对方单位", u"生产部门",
        u"生产部门", false, false },
    { u"frm组装明细表", u"货品组装明细表", u"货品组装报表", &kProducts, u"货品组装", u"货品拆卸", u"仓库名称", u"仓库",
        u"仓库", false, true },
};

// Lines of one goods item follow one another, by date.
QString goodsOrder()
{
    return db::pinyinOrder({ QStringLiteral("货品编码") }) + QStringLiteral(", 日期, 单号");
}

// The detail's business types and the returns among them.
void lineTypes(DetailSpec& d, const char16_t* forward, const char16_t* back)
{
    d.types = { s(forward) };
    if (back) {
        d.types << s(back);
        d.returnTypes = { s(back) };
    }
}

PeriodReportForm goodsDetailForm(const DetailMember& m, const WindowPlaces& places)
{
    PeriodReportForm f = goodsWindow(m.window, m.title, m.title, m.right, places);
    const CellFormat number = m.plainNumbers ? CellFormat::Plain : CellFormat::Fixed2;
    f.grid = { { QStringLiteral("货品编码"), 1300, CellFormat::Text, true },
        { QStringLiteral("品名规格"), 2000, CellFormat::Text, true },
        { QStringLiteral("业务类型"), 800, CellFormat::Text, false, true },
        { QStringLiteral("开单日期"), 1000, CellFormat::Date }, { s(m.counterpartHeader), 2400, CellFormat::Text },
        { QStringLiteral("单价"), -1, number }, { QStringLiteral("数量"), 1400, number },
        { QStringLiteral("金额"), 1800, CellFormat::Fixed2 } };

    const QString price = m.sales ? QStringLiteral("售价") : QStringLiteral("单价");
    const QString amount = m.sales ? QStringLiteral("销售金额") : QStringLiteral("金额");
    const QString counterpart = s(m.counterpart);
    DetailSpec d;
    d.view = *m.view;
    d.columns.resize(8);
    const QString fields[] = { QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("业务类型"),
        QStringLiteral("日期"), counterpart, price, QStringLiteral("数量"), amount };
    for (int i = 0; i < 8; ++i)
        d.columns[size_t(i)].field = fields[i];
    for (int i : { 6, 7 }) {
        d.columns[size_t(i)].negateOnReturn = d.columns[size_t(i)].redOnReturn = true;
        d.columns[size_t(i)].total = TotalOf::Shown;
    }
    d.columns[6].totalNumber = Number::Double;
    d.columns[6].totalFormat = CellFormat::Plain;
    lineTypes(d, m.forwardType, m.returnType);
    d.filterColumn = QStringLiteral("货品类别");
    d.order = goodsOrder();
    d.totalLabelColumn = 5;
    d.totalLabel = QStringLiteral("合计：");
    d.quantityColumn = 6;
    d.amountColumn = 7;
    f.detail = d;

    // The printout and the export list the lines at their stored values.
    const QString printedCounterpart
        = counterpart == QStringLiteral("对方单位") ? counterpart : counterpart + QStringLiteral(" AS 对方单位");
    PrintSpec p;
    p.layout = RP货品明细表;
    p.command = QStringLiteral("货品明细表_分组");
    p.source = Source::DE1;
    p.select = QStringLiteral("货品编码, 品名规格, 计量单位, 业务类型, 日期, %1, %2, 数量, %3")
                   .arg(printedCounterpart, price, amount);
    p.types = d.types;
    p.captions = { { 1, 1, CaptionSource::CompanyAndText, s(m.title) }, { 2, 1, CaptionSource::StartDate, {} },
        { 2, 2, CaptionSource::EndDate, {} }, { 3, 26, CaptionSource::Text, s(m.printedCounterpart) },
        { 7, 4, CaptionSource::QuantityTotal, {} }, { 7, 5, CaptionSource::AmountTotal, {} } };
    if (m.sales)
        p.bindings = { { 4, 4, price }, { 4, 6, amount } };
    f.print = p;
    if (!m.plainNumbers) {
        f.exporting = ExportSpec {
            QStringLiteral("货品编码, 品名规格, 业务类型, 日期, %1, %2, 数量, %3").arg(counterpart, price, amount),
            s(m.title)
        };
        f.exportButton = ExportButton::IconOnly;
    }
    return f;
}

// ---- Gross profit by goods -----------------------------------------------------

PeriodReportForm goodsProfit(const WindowPlaces& places)
{
    PeriodReportForm f
        = goodsWindow(u"frm货品毛利汇总", u"货品销售毛利汇总表", u"商品销售毛利汇总表", u"销售报表", places);
    f.grid = goodsKeyColumns(1500, 2800, 1000);
    for (const char16_t* header : { u"销售金额", u"销售成本", u"销售毛利" })
        f.grid.push_back({ s(header), 1800, CellFormat::Fixed2 });

    SummarySpec sum = goodsSummary(kLines, QStringLiteral("销售出货"), QStringLiteral("销售退货"));
    // Sales and cost stay as the sums come back; the profit between them is
    // a currency value; the totals add the unrounded values as currency.
    sum.values = { { QStringLiteral("销售金额"), Number::Double, TotalOf::Values, Number::Money, CellFormat::Fixed2 },
        { QStringLiteral("金额"), Number::Double, TotalOf::Values, Number::Money, CellFormat::Fixed2 },
        { {}, Number::Money, TotalOf::Values, Number::Money, CellFormat::Fixed2 } };
    sum.boldTotalColumns = { 1 };
    f.summary = sum;
    // The work table keeps the shown values, as the goods summaries' does:
    // the printout's sums add them, so they may differ from the grid's
    // totals of the unrounded values by a cent.
    f.workTable = QStringLiteral("temp商品毛利汇总表");
    f.workColumns = { QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("单位"),
        QStringLiteral("销售金额"), QStringLiteral("销售成本"), QStringLiteral("销售毛利") };

    PrintSpec p;
    p.layout = RP商品毛利汇总表;
    p.command = QStringLiteral("商品毛利汇总表");
    p.source = Source::DE2;
    p.captions = { { 2, 1, CaptionSource::StartDate, {} }, { 2, 2, CaptionSource::EndDate, {} } };
    f.print = p;
    return f;
}

PeriodReportForm goodsProfitLines(const WindowPlaces& places)
{
    PeriodReportForm f
        = goodsWindow(u"frm货品毛利明细表", u"商品销售毛利明细表", u"商品销售毛利明细表", u"销售报表", places);
    f.grid = { { QStringLiteral("货品编码"), 1300, CellFormat::Text, true },
        { QStringLiteral("品名规格"), 2000, CellFormat::Text, true },
        { QStringLiteral("业务类型"), 800, CellFormat::Text, false, true },
        { QStringLiteral("开单日期"), 1000, CellFormat::Date }, { QStringLiteral("收货单位"), 2400, CellFormat::Text },
        { QStringLiteral("数量"), -1, CellFormat::Plain }, { QStringLiteral("销售价"), 1400, CellFormat::Plain },
        { QStringLiteral("成本价"), 1400, CellFormat::Plain }, { QStringLiteral("销售金额"), 1400, CellFormat::Fixed2 },
        { QStringLiteral("销售成本"), 1400, CellFormat::Fixed2 },
        { QStringLiteral("销售毛利"), 1400, CellFormat::Fixed2 } };

    DetailSpec d;
    d.view = kLines;
    const QString fields[] = { QStringLiteral("货品编码"), QStringLiteral("品名规格"), QStringLiteral("业务类型"),
        QStringLiteral("日期"), QStringLiteral("对方单位"), QStringLiteral("数量"), QStringLiteral("售价"),
        QStringLiteral("单价"), QStringLiteral("销售金额"), QStringLiteral("金额"), QString() };
    d.columns.resize(11);
    for (int i = 0; i < 11; ++i)
        d.columns[size_t(i)].field = fields[i];
    for (int i : { 5, 8, 9 })
        d.columns[size_t(i)].negateOnReturn = true;
    for (int i : { 5, 8, 9, 10 })
        d.columns[size_t(i)].redOnReturn = true;
    // The line's profit: the shown sales amount less the shown cost.
    d.columns[10].minuend = 8;
    d.columns[10].subtrahend = 9;
    // Totals of what is shown: sales and cost as doubles, the profit as currency.
    for (int i : { 8, 9, 10 })
        d.columns[size_t(i)].total = TotalOf::Shown;
    d.columns[8].totalNumber = d.columns[9].totalNumber = Number::Double;
    lineTypes(d, u"销售出货", u"销售退货");
    d.filterColumn = QStringLiteral("货品类别");
    d.order = goodsOrder();
    d.totalLabelColumn = 5;
    d.totalLabel = QStringLiteral("合计：");
    f.detail = d;

    PrintSpec p;
    p.layout = RP商品销售毛利明细表;
    p.command = QStringLiteral("商品销售毛利明细表_分组");
    p.source = Source::DE1;
    p.select = QStringLiteral("货品编码, 品名规格, 业务类型, 日期, 对方单位, 数量, 售价, 单价, 销售金额, 金额");
    p.types = d.types;
    p.captions = { { 2, 1, CaptionSource::StartDate, {} }, { 2, 2, CaptionSource::EndDate, {} } };
    f.print = p;
    return f;
}

} // namespace

std::vector<PeriodReportForm> goodsReportForms(const WindowPlaces& places)
{
    std::vector<PeriodReportForm> forms;
    // In the order of the report menu.
    const auto pair = [&](int i) {
        forms.push_back(goodsSummaryForm(kSummaries[i], places));
        forms.push_back(goodsDetailForm(kDetails[i], places));
    };
    pair(0);
    pair(1);
    forms.push_back(goodsProfit(places));
    forms.push_back(goodsProfitLines(places));
    pair(3);
    pair(2);
    pair(4);
    return forms;
}

} // namespace vrmx::reports
