#pragma once

// The fixed list of the 32 rights (kRights), the only rights column names
// code may put into SQL.

#include <QString>
#include <array>

namespace vrmx {

// The 32 rights, each a yes/no column of 用户, in the order the user window of
// the maintenance tool shows them. The column name is the right's name; the
// caption is the check box text of that window. This list is the only source
// of rights column names that code may put into SQL text.
struct RightInfo {
    const char16_t* column;
    const char16_t* caption;
    QString name() const { return QString::fromUtf16(column); }
    QString label() const { return QString::fromUtf16(caption); }
};

inline constexpr std::array<RightInfo, 32> kRights{{
    {u"货品类别", u"货品类别"},
    {u"货品资料", u"货品资料"},
    {u"计量单位", u"计量单位"},
    {u"来往单位资料", u"来往单位资料"},
    {u"仓库资料", u"仓库资料"},
    {u"公司名称", u"公司名称"},
    {u"采购收货", u"采购收货入库"},
    {u"销售退货", u"销售退货入库"},
    {u"产品入库", u"生产产品入库"},
    {u"领用退回", u"领用退回入库"},
    {u"借货入库", u"借货入库"},
    {u"借出还入", u"借出还入"},
    {u"采购退货", u"采购退货出库"},
    {u"销售出货", u"销售提货出库"},
    {u"领用出库", u"物品领用出库"},
    {u"借货出库", u"借货出库"},
    {u"借入还出", u"借入还出"},
    {u"货品组装", u"货品组装"},
    {u"货品拆卸", u"货品拆卸"},
    {u"库存盘点", u"库存盘点"},
    {u"仓库调拨", u"仓库调拨"},
    {u"采购报表", u"采购报表"},
    {u"销售报表", u"销售报表"},
    {u"产品入库报表", u"产品入库报表"},
    {u"物品领用报表", u"物品领用报表"},
    {u"货品组装报表", u"货品组装报表"},
    {u"库存汇总报表", u"库存汇总表"},
    {u"库存明细报表", u"库存明细表"},
    {u"货品货位报表", u"货品货位表"},
    {u"分仓库存表", u"分仓库存表"},
    {u"库存报警明细报表", u"库存报警表"},
    {u"部门资料", u"部门资料"},
}};

// True when `name` is one of the 32 rights columns (exact spelling).
bool isRightColumn(const QString& name);

} // namespace vrmx
