/*
 * Holds the six pick lists' layouts as static PickListForm objects and hands each out by reference
 * through the pickforms accessors. Every PickListWindow built on a form therefore shares it.
 * Geometry is in twips. The four goods lists generate their three filter rows from one pattern,
 * while the partner list's rows are written out in full. The component columns reuse the first
 * four all-goods columns through a span over the same array.
 */
#include "masterdata/ui/picklists/PickListForms.h"

#include <array>

namespace vrmx::masterdata::ui {

namespace {

// Shared by the generated filter rows and by the goods lists' two buttons.
constexpr int LabelWidth = 975;
constexpr int LabelHeight = 180;
constexpr int BoxWidth = 4425;
constexpr int BoxHeight = 270;
constexpr int ButtonWidth = 1185;
constexpr int ButtonHeight = 345;

// The goods lists' three rows: labels at `labelLeft`, boxes at `boxLeft`,
// each row 360 twips below the last, the box 45 above its label.
constexpr std::array<PickFilterRow, 3> goodsFilters(int labelLeft, int boxLeft, int top)
{
    const char16_t* labels[] = {u"货品编码：", u"货品条码：", u"品名规格："};
    std::array<PickFilterRow, 3> rows {};
    // Example for AllGoods (105, 1140, 75): row 1's label is at top 75+45+360 = 480 and its box at
    // top 75+360 = 435.
    for (int i = 0; i < 3; ++i)
        rows[size_t(i)] = {labels[i], {labelLeft, top + 45 + 360 * i, LabelWidth, LabelHeight},
            {boxLeft, top + 360 * i, BoxWidth, BoxHeight}};
    return rows;
}

constexpr auto AllGoodsFilters = goodsFilters(105, 1140, 75);
constexpr auto WarehouseGoodsFilters = goodsFilters(60, 1095, 165);
constexpr auto ComponentFilters = goodsFilters(90, 1125, 180);
// Products starts at top 0, so its first box sits at the top edge. PickListWindow::build pulls any
// box that ends up above 0 back to 0.
constexpr auto ProductFilters = goodsFilters(60, 1095, 0);

constexpr std::array<PickFilterRow, 3> PartnerFilters {{
    {u"单位名称：", {105, 225, 900, 180}, {1035, 180, 3885, 270}},
    {u"地址：", {105, 585, 540, 180}, {1035, 547, 3885, 270}},
    {u"联系人：", {105, 960, 720, 180}, {1035, 915, 3885, 270}},
}};

constexpr std::array<PickListColumn, 1> WarehouseColumns {{{u"   仓库名称", 1900}}};
constexpr std::array<PickListColumn, 3> PartnerColumns {{{u"单位名称", 2500}, {u"详细地址", 2200}, {u"联系人", 1200}}};
constexpr std::array<PickListColumn, 5> AllGoodsColumns {
    {{u"货品编码", 2000}, {u"货品条码", 2000}, {u"品名规格", 2000}, {u"计量单位", 800}, {u"总库存量", 2000}}};
constexpr std::array<PickListColumn, 5> WarehouseGoodsColumns {
    {{u"货品编码", 2000}, {u"货品条码", 2000}, {u"品名规格", 2000}, {u"计量单位", 800}, {u"当前库存量", 2000}}};
// Points into AllGoodsColumns and leaves out its 总库存量 column. That is only valid because both
// arrays are static.
constexpr std::span<const PickListColumn> ComponentColumns {AllGoodsColumns.data(), 4};

// The tab order shared by the three grid lists that start with the grid. AllGoods lists its own,
// with the filter boxes first.
constexpr const char16_t* GridTabOrder = u"MSF Text3 Text2 Text1 Command2 CMDOK";

// No filters, and a frame of width 0, so none is drawn. It uses a list view, not a grid, and
// Command1 is the pick button.
const PickListForm Warehouses {u"frm仓库列表", u"仓库列表", 3225, 3300, {}, {}, false, {0, 0, 1995, 3210},
    WarehouseColumns, u"Command1", {2100, 75, 1035, 375}, u"取消&C", {2100, 615, 1035, 375}, false, false,
    u"ListView1 Command1 Command2"};

// The only form whose emptied filter box re-runs its filter.
const PickListForm Partners {u"frm来往单位列表", u"来往单位列表", 5160, 5175, PartnerFilters, {75, 0, 5010, 1290},
    false, {45, 1335, 5070, 3255}, PartnerColumns, u"Command1", {945, 4650, 1125, 330}, u"取消&C",
    {2880, 4650, 1125, 330}, false, true, u"Text1 Text2 Text3 Command1 Command2 ListView1"};

// Grid list whose pick button is drawn as default, with the filter boxes first in tab order.
const PickListForm AllGoods {u"frm所有货品", u"选择货品", 8175, 4920, AllGoodsFilters, {}, true, {45, 1185, 8115, 3480},
    AllGoodsColumns, u"CMDOK", {6735, 120, ButtonWidth, ButtonHeight}, u"关闭&C",
    {6735, 630, ButtonWidth, ButtonHeight}, true, false, u"Text1 Text2 Text3 CMDOK Command2 MSF"};

const PickListForm WarehouseGoods {u"frm分仓货品", u"选择货品", 8160, 5055, WarehouseGoodsFilters, {}, true,
    {0, 1275, 8145, 3480}, WarehouseGoodsColumns, u"CMDOK", {6690, 210, ButtonWidth, ButtonHeight}, u"关闭&C",
    {6690, 720, ButtonWidth, ButtonHeight}, true, false, GridTabOrder};

const PickListForm Components {u"frm组成部件列表", u"组成部件货品", 8160, 5100, ComponentFilters, {}, true,
    {30, 1290, 8115, 3480}, ComponentColumns, u"CMDOK", {6720, 225, ButtonWidth, ButtonHeight}, u"取消&C",
    {6720, 735, ButtonWidth, ButtonHeight}, false, false, GridTabOrder};

const PickListForm Products {u"frm选择组装拆卸货品", u"选择组装拆卸货品", 8130, 4725, ProductFilters, {}, true,
    {0, 1110, 8115, 3480}, AllGoodsColumns, u"CMDOK", {6690, 45, ButtonWidth, ButtonHeight}, u"取消&C",
    {6690, 555, ButtonWidth, ButtonHeight}, false, false, GridTabOrder};

} // namespace

// Splits on blanks and skips empty parts, so repeated blanks yield no empty names.
QStringList PickListForm::tabOrder() const
{
    return QString::fromUtf16(tabOrderText).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

namespace pickforms {

// Each accessor returns the static object, which lives for the whole program.
const PickListForm& warehouses()
{
    return Warehouses;
}
const PickListForm& partners()
{
    return Partners;
}
const PickListForm& allGoods()
{
    return AllGoods;
}
const PickListForm& warehouseGoods()
{
    return WarehouseGoods;
}
const PickListForm& components()
{
    return Components;
}
const PickListForm& products()
{
    return Products;
}

} // namespace pickforms

} // namespace vrmx::masterdata::ui
