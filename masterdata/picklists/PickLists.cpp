/*
 * Builds the ListQuery objects behind the partner and goods pick lists, and writes a picked item
 * into a document window. All goods queries share the key 货品编码, a pinyin order by code, and a
 * filter over code, barcode or name. The partner query is keyed by 单位名称, in rowid order, and can
 * be restricted by counterparty. The writers fill the warehouse or partner box, a goods line
 * priced by the business kind's default, or a product together with its component lines read into
 * a scratch window first. componentRefusal() screens a component pick.
 */
#include "masterdata/picklists/PickLists.h"

#include "core/Format.h"
#include "core/Schema.h"
#include "core/engine/LineRoutines.h"
#include "core/engine/MemoryDocumentWindow.h"

#include <stdexcept>

namespace vrmx::masterdata::picklists {

namespace {

const QString GoodsTable = QStringLiteral("货品资料");
const QString GoodsKey = QStringLiteral("货品编码");
const QStringList GoodsFilterColumns {
    QStringLiteral("货品编码"), QStringLiteral("货品条码"), QStringLiteral("品名规格")};
const QStringList PartnerFilterColumns {QStringLiteral("单位名称"), QStringLiteral("地址"), QStringLiteral("联系人")};

// The filter's text contained in its box's column.
void addFilter(ListQuery& q, const QStringList& columns, const Filter& filter)
{
    // A box index outside the column list, such as -1, adds no filter.
    if (filter.box < 0 || filter.box >= columns.size())
        return;
    q.addContains(db::ident(columns.at(filter.box)), filter.text);
}

ListQuery goods(const QString& columns, const QString& table, const Filter& filter,
    const QString& condition = QString(), std::initializer_list<SqlValue> values = {})
{
    ListQuery q;
    q.columns = columns;
    q.table = table;
    q.key = GoodsKey;
    // The extra condition is added before the filter, so its values bind first.
    if (!condition.isEmpty())
        q.addCondition(condition, values);
    addFilter(q, GoodsFilterColumns, filter);
    // By code, in pinyin order as the goods list.
    q.orderBy = db::pinyinOrder({GoodsKey});
    return q;
}

const QString& goodsColumns(bool withStock)
{
    static const QString with = QStringLiteral("货品编码, 货品条码, 品名规格, 计量单位, 总库存量");
    static const QString without = QStringLiteral("货品编码, 货品条码, 品名规格, 计量单位");
    return withStock ? with : without;
}

// Optional fields of the document window are fetched through this helper. A missing field throws
// std::logic_error naming it.
engine::TextField& member(engine::TextField* field, const char* name)
{
    if (!field)
        throw std::logic_error(std::string("the document window has no ") + name);
    return *field;
}

} // namespace

const QString& title()
{
    static const QString text = QStringLiteral("Velmora库管");
    return text;
}

ListQuery partnerQuery(Counterparty partners, const Filter& filter)
{
    ListQuery q;
    q.columns = QStringLiteral("单位名称, 地址, 联系人");
    q.table = QStringLiteral("来往单位资料");
    q.key = QStringLiteral("单位名称");
    q.orderBy = QStringLiteral("rowid");
    // Under standard SQL a row with a Null 单位类别 fails both <> conditions. Any other Counterparty
    // value adds no condition.
    if (partners == Counterparty::Supplier)
        q.addCondition(QStringLiteral("单位类别 <> '客户'"));
    else if (partners == Counterparty::Customer)
        q.addCondition(QStringLiteral("单位类别 <> '供应商'"));
    addFilter(q, PartnerFilterColumns, filter);
    return q;
}

ListQuery allGoodsQuery(const Filter& filter)
{
    return goods(goodsColumns(true), GoodsTable, filter);
}

ListQuery warehouseGoodsQuery(const QString& warehouse, const Filter& filter)
{
    ListQuery q = goods(QStringLiteral("货品编码, 货品条码, 品名规格, 计量单位, 当前库存量"),
        QStringLiteral("分仓期初查询"), filter, QStringLiteral("仓库名称 = ?"), {warehouse});
    // Unless negative stock is allowed, only items whose current stock is above 0 are offered.
    if (!dbprop::get(dbprop::AllowNegativeStock))
        q.addCondition(QStringLiteral("当前库存量 > 0"));
    return q;
}

ListQuery componentQuery(const QString& ownCode, const Filter& filter)
{
    // The item being assembled is left out of its own component list.
    return goods(goodsColumns(false), GoodsTable, filter, QStringLiteral("货品编码 <> ?"), {ownCode});
}

ListQuery productQuery(const Filter& filter)
{
    return goods(goodsColumns(true), GoodsTable, filter, QStringLiteral("组装 = 1"));
}

// When TC is true the second warehouse box is written, and it must exist; otherwise Txt仓库 is
// written.
void writeWarehouse(engine::DocumentWindow& window, const QString& warehouse, bool TC)
{
    (TC ? member(window.Txt仓库2(), "Txt仓库2") : window.Txt仓库()).setText(warehouse);
}

void writePartner(engine::DocumentWindow& window, const QString& partner)
{
    member(window.Txt对方单位(), "Txt对方单位").setText(partner);
}

QString priceColumn(const QString& caption)
{
    const BusinessKind* kind = kinds::byCaption(caption);
    // An unknown caption falls back to the average cost column 库存均价.
    switch (kind ? kind->defaultPrice : DefaultPrice::AverageCost) {
    case DefaultPrice::PurchasePrice:
        return QStringLiteral("参考进价");
    case DefaultPrice::SellingPrice:
        return QStringLiteral("参考售价");
    case DefaultPrice::AverageCost:
        break;
    }
    return QStringLiteral("库存均价");
}

int linesHolding(const engine::LineGrid& grid, const QString& code)
{
    int n = 0;
    // Row 0 is skipped, so only lines from row 1 on are counted by the code in column 0.
    for (int r = 1; r < grid.rows(); ++r)
        if (grid.text(r, 0) == code)
            ++n;
    return n;
}

GoodsLine goodsLine(
    const QString& caption, const QString& code, const QString& name, const QString& unit, PriceText form)
{
    // The column comes from priceColumn() and is quoted; the code is bound as a value. When the
    // scalar is not valid, the price text stays empty.
    const QVariant price = db::scalar(
        QStringLiteral("SELECT %1 FROM 货品资料 WHERE 货品编码 = ?").arg(db::ident(priceColumn(caption))), {code});
    QString text;
    if (price.isValid())
        text = form == PriceText::TwoDecimals ? fmt::f2(price.toDouble()) : fmt::plain(price.toDouble());
    return {code, name, unit, text};
}

void writeGoodsLine(engine::DocumentWindow& window, const GoodsLine& line)
{
    engine::LineGrid& grid = window.MSF();
    int r = grid.currentRow();
    // A current row outside the data rows, such as header row 0 or past the end, gets a new row
    // appended and written instead.
    if (r < 1 || r >= grid.rows()) {
        grid.addRow();
        r = grid.rows() - 1;
    }
    // The last two of the six cells are cleared. Afterwards a row is appended and the cursor moves
    // below: writing row 3 of 5 adds row 5 and makes row 4 current.
    const QString cells[] = {line.code, line.name, line.unit, line.price, QString(), QString()};
    for (int c = 0; c < 6; ++c)
        grid.setText(r, c, cells[c]);
    grid.addRow();
    grid.setCurrentRow(r + 1);
}

void pickProduct(engine::DocumentWindow& window, const QString& code, const QString& name, const QString& unit)
{
    // All five fields are fetched first, so a missing one throws before anything is written.
    engine::TextField* fields[] = {&member(window.Txt货品编码(), "Txt货品编码"),
        &member(window.txt品名规格(), "txt品名规格"), &member(window.txt单位(), "txt单位"),
        &member(window.txt成本价(), "txt成本价"), &member(window.txt数量(), "txt数量")};
    const QVariant cost = db::scalar(QStringLiteral("SELECT 库存均价 FROM 货品资料 WHERE 货品编码 = ?"), {code});
    engine::MemoryDocumentWindow read;
    engine::Init表格(read);
    // Cost and component lines are read into a scratch window, so a read failure leaves the real
    // window untouched.
    engine::getBJhpMX(read, code, 1);

    // From here on nothing reads the database, so nothing can fail half-way.
    const QString texts[]
        = {code, name, unit, cost.isValid() ? fmt::plain(cost.toDouble()) : QStringLiteral("0"), QStringLiteral("1")};
    for (int i = 0; i < 5; ++i)
        fields[i]->setText(texts[i]);
    // The window's grid is set up with Init表格 just as the scratch grid was, then the scratch rows
    // from 1 onward are appended.
    engine::Init表格(window);
    engine::LineGrid& grid = window.MSF();
    for (int r = 1; r < read.grid.rows(); ++r) {
        grid.addRow();
        const int to = grid.rows() - 1;
        for (int c = 0; c < read.grid.cols(); ++c) {
            // Cells that hold an exact stored value are copied with that value and its text, so
            // the number is not reparsed from the displayed text.
            if (const std::optional<double> exact = read.grid.storedValue(r, c))
                grid.setStoredValue(to, c, *exact, read.grid.text(r, c));
            else
                grid.setText(to, c, read.grid.text(r, c));
        }
    }
}

std::optional<Refusal> componentRefusal(const ComponentTarget& target, const QString& code, const QString& name)
{
    // The self-assembly check comes first and uses the exclamation icon; a repeat pick gets the
    // information icon and names the item.
    if (code == target.goodsCode())
        return Refusal {QStringLiteral("货品不能组装自己！"), title(), MsgIcon::Exclamation, {}};
    if (target.componentCodes().contains(code))
        return Refusal {name + QStringLiteral("已经加入！"), title(), MsgIcon::Information, {}};
    return std::nullopt;
}

} // namespace vrmx::masterdata::picklists
