/*
 * Reads and writes one goods item with its bill of materials and per-warehouse stock rows, and
 * answers the small lookups the goods editor needs. saveGoods runs every input check first, so a
 * refusal comes before any statement, then writes the record, components and stock inside one
 * transaction whose commit is its last step. Each part runs under part(), which turns a DbError
 * into a GoodsSaveError naming that part, and the engine's recomputations follow the writes they
 * depend on. deleteGoods refuses while documents or other items still name the code.
 */
#include "masterdata/Goods.h"

#include "core/Constraints.h"
#include "core/Database.h"
#include "core/Format.h"
#include "core/engine/StockEngine.h"
#include "masterdata/RecordLock.h"
#include "masterdata/SimpleLists.h"

#include <cmath>

namespace vrmx::masterdata {

namespace {

// An absent limit is bound as a default SqlValue instead of a number; loadGoods turns a NULL limit
// column back into no value.
SqlValue optionalNumber(const std::optional<double>& v)
{
    return v ? SqlValue(*v) : SqlValue();
}

// Shared by openingStock and currentStock: the query must select the warehouse name first and a
// quantity second, with the code as its only placeholder.
std::vector<StockLine> stockLines(const QString& sql, const QString& code)
{
    std::vector<StockLine> lines;
    Query q(sql, {code});
    while (q.next())
        lines.push_back({q.text(0), q.real(1)});
    return lines;
}

// Runs one part of a save; a database failure in it becomes that part's error.
template <typename F>
void part(GoodsSaveError::Stage stage, F&& f)
{
    // A nested part for components or stock throws GoodsSaveError, which is no DbError, so the
    // enclosing Record part passes it on with its own stage kept; a RefusalError passes every part
    // unchanged.
    try {
        f();
    } catch (const DbError& e) {
        throw GoodsSaveError(stage, e.message());
    }
}

void writeRecord(const GoodsSave& s)
{
    const GoodsRecord& r = s.record;
    // A new item is inserted with its total stock fixed at 0; saveGoods recomputes it through
    // engine::Update总库存量 once the stock rows exist.
    if (!s.editCode) {
        db::exec(QStringLiteral("INSERT INTO 货品资料 (货品编码, 货品条码, 品名规格, 货品类别, 计量单位, 参考进价, "
                                "参考售价, 库存均价, 总库存量, 库存上限, 库存下限, 组装, 图片, 默认仓库) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)"),
                 {r.code, db::orNull(r.barcode), r.name, db::orNull(r.category), db::orNull(r.unit), r.purchasePrice,
                  r.salePrice, r.averageCost, optionalNumber(r.upperLimit), optionalNumber(r.lowerLimit), r.assembled,
                  db::orNull(r.picture), db::orNull(r.defaultWarehouse)});
        return;
    }
    // In edit mode the row is found by editCode and record.code is never written, so a code cannot
    // change.
    const int changed = db::exec(
        QStringLiteral("UPDATE 货品资料 SET 货品条码 = ?, 品名规格 = ?, 货品类别 = ?, 计量单位 = ?, 参考进价 = ?, "
                       "参考售价 = ?, 库存均价 = ?, 库存上限 = ?, 库存下限 = ?, 组装 = ?, 图片 = ?, 默认仓库 = ? "
                       "WHERE 货品编码 = ?"),
        {db::orNull(r.barcode), r.name, db::orNull(r.category), db::orNull(r.unit), r.purchasePrice, r.salePrice,
         r.averageCost, optionalNumber(r.upperLimit), optionalNumber(r.lowerLimit), r.assembled,
         db::orNull(r.picture), db::orNull(r.defaultWarehouse), *s.editCode});
    // No row matched, so the item was deleted since it was opened; this DbError becomes a
    // GoodsSaveError of the Record stage.
    if (changed == 0)
        throw DbError(QStringLiteral("记录已被删除。"));
}

// Every refusal carries the exclamation icon; checkSave passes an empty title for a missing code
// or name and keeps this default for the other checks.
[[noreturn]] void refuse(const QString& text, const QString& title = QStringLiteral("输入错误"))
{
    throw RefusalError(Refusal{text, title, MsgIcon::Exclamation, QString()});
}

// A limit left out counts as finite, so only a given NaN or infinite value fails.
bool finite(const std::optional<double>& v)
{
    return !v || std::isfinite(*v);
}

// What the goods table, the stock rows and the bill of materials cannot take:
// an empty code or name, a text longer than its column, a price or cost
// beyond what the file holds, a limit or quantity that is no number.
void checkSave(const GoodsSave& s)
{
    const GoodsRecord& r = s.record;
    if (!s.editCode && r.code.isEmpty())
        refuse(QStringLiteral("请输入货品编码"), QString());
    if (r.name.isEmpty())
        refuse(QStringLiteral("请输入品名规格"), QString());
    const QString table = QStringLiteral("货品资料");
    // In edit mode the code gets a null pointer and is skipped, since it is not written; each pair
    // names the column whose width constraints::tooLong checks.
    const std::pair<const char16_t*, const QString*> texts[] = {
        {u"货品编码", s.editCode ? nullptr : &r.code}, {u"货品条码", &r.barcode}, {u"品名规格", &r.name},
        {u"货品类别", &r.category}, {u"计量单位", &r.unit}, {u"默认仓库", &r.defaultWarehouse}};
    for (const auto& [column, text] : texts)
        if (text)
            if (const auto tooLong = constraints::tooLong(table, QString::fromUtf16(column), *text))
                refuse(*tooLong);
    const std::pair<const char16_t*, Money> prices[] = {
        {u"出库价", r.salePrice}, {u"入库价", r.purchasePrice}, {u"库存平均价", r.averageCost}};
    for (const auto& [label, price] : prices)
        if (!price.withinMax())
            refuse(Money::beyondMaxText(QString::fromUtf16(label)));
    if (!finite(r.upperLimit) || !finite(r.lowerLimit))
        refuse(QString::fromUtf16(NotANumber));
    if (s.stock)
        for (const StockLine& l : *s.stock)
            if (!std::isfinite(l.quantity))
                refuse(QString::fromUtf16(NotAQuantity));
    // Components with an empty code are skipped here just as writeComponents skips them, so a
    // blank grid line never refuses the save.
    if (s.components)
        for (const ComponentLine& c : *s.components)
            if (!c.code.isEmpty() && !std::isfinite(c.quantity))
                refuse(QString::fromUtf16(NotAQuantity));
}

void writeComponents(const QString& code, bool replace, const std::vector<ComponentLine>& components)
{
    // Only an edited item drops its old rows first; a new item writes its components without
    // deleting.
    if (replace)
        db::exec(QStringLiteral("DELETE FROM 货品组成 WHERE 组装货品 = ?"), {code});
    for (const ComponentLine& c : components) {
        if (c.code.isEmpty())
            continue;
        // A component must be an existing goods code; the refusal leaves during the transaction,
        // before the commit, even when earlier lines were already inserted.
        if (!db::exists(QStringLiteral("SELECT 1 FROM 货品资料 WHERE 货品编码 = ?"), {c.code}))
            refuse(constraints::unknownText(QStringLiteral("组成部件"), c.code));
        db::exec(QStringLiteral("INSERT INTO 货品组成 (组装货品, 组成货品, 组成数量) VALUES (?, ?, ?)"),
                 {code, c.code, c.quantity});
    }
}

void writeStock(const QString& code, bool isNew, Money averageCost, const std::vector<StockLine>& stock)
{
    // A new item's rows start with current stock equal to opening stock and the opening cost taken
    // from the record's average cost: warehouse A with 5 gives opening 5 and current 5.
    if (isNew) {
        for (const StockLine& l : stock)
            db::exec(QStringLiteral("INSERT INTO 分仓期初 (仓库名称, 货品编码, 期初库存, 期初库存均价, 当前库存量) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {l.warehouse, code, l.quantity, averageCost, l.quantity});
        return;
    }
    // For an existing item only the opening figure is rewritten, and a warehouse with no row for
    // the item changes nothing because the UPDATE matches no row. Each warehouse's current stock
    // is recomputed right after its opening changes, and the average cost once after all of them.
    for (const StockLine& l : stock) {
        db::exec(QStringLiteral("UPDATE 分仓期初 SET 期初库存 = ? WHERE 货品编码 = ? AND 仓库名称 = ?"),
                 {l.quantity, code, l.warehouse});
        engine::Update分仓库存(code, l.warehouse);
    }
    engine::Update库存均价(code);
}

// Also raised when a delete hits a constraint error, so both paths show the same message.
[[noreturn]] void refuseDelete()
{
    throw RefusalError(
        Refusal{QStringLiteral("该货品已有相关业务记录！不能删除！"), QStringLiteral("提示"), MsgIcon::Exclamation, QString()});
}

} // namespace

GoodsSaveError::GoodsSaveError(Stage stage, const QString& description)
    : std::runtime_error(description.toStdString()), m_stage(stage), m_description(description)
{
}

QString GoodsSaveError::title() const
{
    // Record, and any value outside the three stages, falls through to the final return.
    switch (m_stage) {
    case Stage::Components:
        return QStringLiteral("Velmora库管");
    case Stage::Stock:
        return QStringLiteral("提示");
    case Stage::Record:
        break;
    }
    return QStringLiteral("错误");
}

MsgIcon GoodsSaveError::icon() const
{
    // The same mapping by stage as title(): Components informs, Stock warns, Record and anything
    // else is critical.
    switch (m_stage) {
    case Stage::Components:
        return MsgIcon::Information;
    case Stage::Stock:
        return MsgIcon::Exclamation;
    case Stage::Record:
        break;
    }
    return MsgIcon::Critical;
}

std::optional<GoodsRecord> loadGoods(const QString& code)
{
    Query q(QStringLiteral("SELECT 货品编码, 货品条码, 品名规格, 货品类别, 计量单位, 参考进价, 参考售价, 库存均价, "
                           "库存上限, 库存下限, 组装, 图片, 默认仓库 FROM 货品资料 WHERE 货品编码 = ?"),
            {code});
    // An unknown code yields no value rather than an empty record.
    if (!q.next())
        return std::nullopt;
    GoodsRecord r;
    r.code = q.text(0);
    r.barcode = q.text(1);
    r.name = q.text(2);
    r.category = q.text(3);
    r.unit = q.text(4);
    r.purchasePrice = q.money(5);
    r.salePrice = q.money(6);
    r.averageCost = q.money(7);
    // NULL limits stay unset, so saving an unchanged record binds no limit again.
    if (!q.isNull(8))
        r.upperLimit = q.real(8);
    if (!q.isNull(9))
        r.lowerLimit = q.real(9);
    r.assembled = q.boolean(10);
    r.picture = q.blob(11);
    r.defaultWarehouse = q.text(12);
    return r;
}

std::vector<ComponentLine> loadComponents(const QString& code)
{
    std::vector<ComponentLine> lines;
    Query q(QStringLiteral("SELECT 组成货品, 品名规格, 计量单位, 组成数量 FROM 组成货品查询 WHERE 组装货品 = ?"), {code});
    while (q.next())
        lines.push_back({q.text(0), q.text(1), q.text(2), q.real(3)});
    return lines;
}

std::vector<StockLine> openingStock(const QString& code)
{
    // rowid order gives the rows in the order they were inserted, which for a new item is the
    // order saveGoods received them.
    return stockLines(QStringLiteral("SELECT 仓库名称, 期初库存 FROM 分仓期初 WHERE 货品编码 = ? ORDER BY rowid"), code);
}

std::vector<StockLine> currentStock(const QString& code)
{
    // The view is read with no ORDER BY, so the order is whatever it returns.
    return stockLines(QStringLiteral("SELECT 仓库名称, 当前库存量 FROM 分仓期初查询 WHERE 货品编码 = ?"), code);
}

QStringList goodsUnits()
{
    // The dereference requires the unit kind to be registered with simpleListKind.
    return SimpleListStore(*simpleListKind(QStringLiteral("frm计量单位"))).keys();
}

void addCategoryIfNew(const QString& category)
{
    // ?1 is bound once and used twice; the row is inserted only when no row of that name exists,
    // so a repeat adds nothing, and an empty text is never added.
    if (!category.isEmpty())
        db::exec(QStringLiteral("INSERT INTO 货品类别 (类别名称) SELECT ?1 WHERE NOT EXISTS "
                                "(SELECT 1 FROM 货品类别 WHERE 类别名称 = ?1)"),
                 {category});
}

void addUnitIfNew(const QString& unit)
{
    if (!unit.isEmpty())
        db::exec(QStringLiteral("INSERT INTO 计量单位 (计量单位) SELECT ?1 WHERE NOT EXISTS "
                                "(SELECT 1 FROM 计量单位 WHERE 计量单位 = ?1)"),
                 {unit});
}

int goodsInCategory(const QString& category)
{
    // The count is narrowed to int.
    return int(db::scalar(QStringLiteral("SELECT count(*) FROM 货品资料 WHERE 货品类别 = ?"), {category}).toLongLong());
}

void saveGoods(const GoodsSave& s, const RecordLock* lock)
{
    // Checks run before the transaction begins, so a RefusalError from them comes before any
    // statement.
    checkSave(s);
    const bool isNew = !s.editCode;
    // The key every part writes under: the typed code for a new item, otherwise the code being
    // edited.
    const QString code = isNew ? s.record.code : *s.editCode;
    using Stage = GoodsSaveError::Stage;
    part(Stage::Record, [&] {
        Transaction t;
        // Confirmed after the transaction begins, so a lost lock also leaves before any write.
        if (lock)
            lock->confirm();
        writeRecord(s);
        // Components go before stock, and the total stock is recomputed last, even when neither
        // list was given.
        if (s.components)
            part(Stage::Components, [&] { writeComponents(code, !isNew, *s.components); });
        if (s.stock)
            part(Stage::Stock, [&] { writeStock(code, isNew, s.record.averageCost, *s.stock); });
        engine::Update总库存量(code);
        // Reached only when every part succeeded; any exception above leaves without committing.
        t.commit();
    });
}

void deleteGoods(const QString& code)
{
    Transaction t;
    // The third check ignores a row where the item is its own component, since that row is deleted
    // with its bill of materials below.
    if (db::exists(QStringLiteral("SELECT 1 FROM 库存业务货品明细 WHERE 货品编码 = ?"), {code})
        || db::exists(QStringLiteral("SELECT 1 FROM 组装货品明细 WHERE 货品编码 = ?"), {code})
        || db::exists(QStringLiteral("SELECT 1 FROM 货品组成 WHERE 组成货品 = ?1 AND 组装货品 <> ?1"), {code}))
        refuseDelete();
    try {
        // Dependent rows go first and the goods record last.
        db::exec(QStringLiteral("DELETE FROM 货品组成 WHERE 组装货品 = ?"), {code});
        db::exec(QStringLiteral("DELETE FROM 分仓期初 WHERE 货品编码 = ?"), {code});
        db::exec(QStringLiteral("DELETE FROM 货品资料 WHERE 货品编码 = ?"), {code});
    } catch (const DbError& e) {
        // Whatever else refers to the item (a relation of an older database) refuses the same way.
        if (e.isConstraint())
            refuseDelete();
        // Database failures other than a constraint reach the caller unchanged.
        throw;
    }
    t.commit();
}

std::optional<Refusal> checkNumber(const QString& text, const QString& notNumberText, bool allowNegative)
{
    double v = 0;
    if (!fmt::parseNumber(text, &v))
        return Refusal{notNumberText, QStringLiteral("输入错误"), MsgIcon::Exclamation, QString()};
    // Zero always passes; a negative value is refused only when allowNegative is false.
    if (v < 0 && !allowNegative)
        return negativeRefusal();
    return std::nullopt;
}

} // namespace vrmx::masterdata
