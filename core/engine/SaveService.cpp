#include "core/engine/SaveService.h"

#include "core/Constraints.h"
#include "core/Database.h"
#include "core/DocNumber.h"
#include "core/Format.h"
#include "core/Schema.h"
#include "core/engine/StockFigures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vrmx::engine {

namespace {

const QString kErrorTitle = QStringLiteral("错误提示");

Refusal warning(const QString& text, const QString& title = kErrorTitle, const QString& focus = QString())
{
    return {text, title, MsgIcon::Exclamation, focus};
}

QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

const QString kInputTitle = QStringLiteral("输入错误");

// A header text longer than its column holds.
std::optional<Refusal> tooLong(const QString& column, const QString& value, const QString& control)
{
    if (const auto t = constraints::tooLong(QStringLiteral("库存业务"), column, value))
        return warning(*t, kErrorTitle, control);
    return std::nullopt;
}

// The checks of the header fields, which need no database.
std::optional<Refusal> headerRefusal(const SaveRequest& r)
{
    const BusinessKind& k = *r.kind;
    if (!fmt::isValidDate(r.date))
        return warning(QStringLiteral("请输入正确的日期！"), kErrorTitle, QStringLiteral("DT日期"));
    if (r.warehouse.isEmpty())
        return warning(text(k.warehouseMissingText), kErrorTitle, QStringLiteral("Txt仓库"));
    const QString partnerControl = k.partnerControl();
    if (!partnerControl.isEmpty() && r.partner.isEmpty())
        return warning(text(k.partnerMissingText), kErrorTitle, partnerControl);
    // Warehouse names are one name in any letter case, as the database compares them.
    if (k.counterparty == Counterparty::DestinationWarehouse && sameKey(r.partner) == sameKey(r.warehouse))
        return warning(QStringLiteral("调出仓与调入仓不能是同一仓库！"), QStringLiteral("提示"));
    const std::optional<Refusal> longText[] = {
        tooLong(QStringLiteral("仓库名称"), r.warehouse, QStringLiteral("Txt仓库")),
        tooLong(QStringLiteral("对方单位"), k.counterparty == Counterparty::None ? QString() : r.partner,
                partnerControl),
        tooLong(QStringLiteral("开单人"), r.issuer, QStringLiteral("TXT开单人")),
        tooLong(QStringLiteral("备注"), r.remark, QStringLiteral("Txt备注")),
        tooLong(QStringLiteral("原始单号"), r.originalNumber, QStringLiteral("Txt原始单号")),
    };
    for (const auto& refusal : longText)
        if (refusal)
            return refusal;
    if (k.hasProductRow()) {
        if (r.productCode.isEmpty())
            return warning(text(k.partnerMissingText), kErrorTitle, QStringLiteral("txt品名规格"));
        if (r.productQuantity < 0)
            return negativeRefusal(QStringLiteral("txt数量"));
        if (!(r.productQuantity > 0) || !std::isfinite(r.productQuantity))
            return warning(QStringLiteral("请输入正确的数值！"), QStringLiteral("输入错误"), QStringLiteral("txt数量"));
    }
    return std::nullopt;
}

bool isNumber(const std::optional<double>& v)
{
    return v && std::isfinite(*v);
}

// The first coded line the save cannot take (a missing or unreadable price,
// quantity or amount, a negative quantity where the kind takes none, a price
// or amount beyond what the file holds, a goods code the goods do not know)
// and what the user is told about it.
struct BadLine {
    int index = -1;
    Refusal message;
};

BadLine firstBadLine(const SaveRequest& r, const std::function<bool(const QString& code)>& known)
{
    for (int i = 0; i < int(r.lines.size()); ++i) {
        const DocLine& l = r.lines[i];
        if (l.code.isEmpty())
            continue;
        if (!l.price || !l.quantity || !l.amount)
            return {i, warning(text(r.kind->incompleteLinesText))};
        if (!isNumber(l.price) || !isNumber(l.quantity) || !isNumber(l.amount))
            return {i, warning(QStringLiteral("请输入正确的数值！"), kInputTitle)};
        // The cell editor refuses it where it is typed; refused here too, no
        // window can store one whatever reached its grid.
        if (*l.quantity < 0 && !r.kind->takesNegativeQuantities())
            return { i, negativeRefusal() };
        if (!Money::amount(*l.price))
            return {i, warning(lineBeyondMaxText(i + 1, QStringLiteral("单价")), kInputTitle)};
        if (!Money::amount(*l.amount))
            return {i, warning(lineBeyondMaxText(i + 1, QStringLiteral("金额")), kInputTitle)};
        if (!known(l.code))
            return {i, warning(constraints::unknownText(QStringLiteral("第%1行的货品编码").arg(i + 1), l.code))};
    }
    return {};
}

bool goodsKnown(const QString& code)
{
    return db::exists(QStringLiteral("SELECT 1 FROM 货品资料 WHERE 货品编码 = ?"), {code});
}

// The stock check in the order of the grid, up to (not including) line
// `stopAt`: `available` gives the stock of a goods code in the document's
// warehouse without the document's stored version.
std::optional<Refusal> stockRefusal(const SaveRequest& r, int stopAt,
                                    const std::function<double(const QString& code)>& available)
{
    const BusinessKind& k = *r.kind;
    const auto refuse = [&](const QString& name) {
        return warning(k.shortageMessage(name, r.warehouse), QStringLiteral("库存不足"));
    };
    if (k.stockCheck == StockCheck::Product) {
        if (available(r.productCode) - r.productQuantity < -QuantityTolerance)
            return refuse(r.productName);
        return std::nullopt;
    }
    if (k.stockCheck == StockCheck::None)
        return std::nullopt;
    QHash<QString, double> running;
    for (int i = 0; i < stopAt; ++i) {
        const DocLine& l = r.lines[i];
        if (l.code.isEmpty())
            continue;
        const double q = k.stockCheck == StockCheck::NegatedLines ? -*l.quantity : *l.quantity;
        double& sum = running[sameKey(l.code)];
        sum += q;
        if (available(l.code) - sum < -QuantityTolerance)
            return refuse(l.name);
    }
    return std::nullopt;
}

// What the new version of the document does to the stock of each of its
// goods codes (by sameKey) in the warehouse it is saved to: the figures the
// recomputation included.
QHash<QString, double> ownEffects(const SaveRequest& r)
{
    const BusinessKind& k = *r.kind;
    const bool intoItself = k.counterparty == Counterparty::DestinationWarehouse
                            && sameKey(r.partner) == sameKey(r.warehouse);
    QHash<QString, double> effects;
    for (const DocLine& l : r.lines) {
        if (l.code.isEmpty())
            continue;
        double& effect = effects[sameKey(l.code)];
        effect += k.direction == Direction::In ? *l.quantity : -*l.quantity;
        if (intoItself)
            effect += *l.quantity;
    }
    if (k.hasProductRow())
        effects[sameKey(r.productCode)] += k.productDirection() == Direction::In ? r.productQuantity
                                                                                   : -r.productQuantity;
    return effects;
}

// The stored version of an edited document, read before it is renumbered.
struct StoredVersion {
    QString warehouse;
    QString destination;  // a transfer's
    QStringList codes;
    QString product;
};

StoredVersion storedVersion(const SaveRequest& r)
{
    Query h(QStringLiteral("SELECT 仓库名称, 对方单位, 业务类型 FROM 库存业务 WHERE 单号 = ?"), {r.storedNumber});
    if (!h.next() || h.text(2) != r.kind->type())
        throw DbError(QStringLiteral("该单据已被删除或改动，不能保存！"));
    StoredVersion v;
    v.warehouse = h.text(0);
    if (r.kind->counterparty == Counterparty::DestinationWarehouse)
        v.destination = h.text(1);
    v.codes = db::texts(QStringLiteral("SELECT 货品编码 FROM 库存业务货品明细 WHERE 单号 = ? ORDER BY rowid"),
                        {r.storedNumber});
    v.product = db::scalar(QStringLiteral("SELECT 货品编码 FROM 组装货品明细 WHERE 单号 = ?"), {r.storedNumber})
                    .toString();
    return v;
}

void takeBackStoredVersion(const SaveRequest& r)
{
    const BusinessKind& k = *r.kind;
    Post分仓库存(r.storedNumber, k.takeBackSign());
    if (k.counterparty == Counterparty::DestinationWarehouse)
        Post调入库存(r.storedNumber, QStringLiteral("-"));
    if (k.hasProductRow())
        Post组装库存(r.storedNumber, k.productTakeBackSign());
}

void writeHeader(const SaveRequest& r, const QString& number)
{
    const BusinessKind& k = *r.kind;
    const SqlValue partner = k.counterparty == Counterparty::None ? SqlValue() : db::orNull(r.partner);
    if (r.storedNumber.isEmpty()) {
        db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 对方单位, 开单人, 业务类型, 出入库类型, "
                                "备注, 原始单号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {number, r.date, r.warehouse, partner, db::orNull(r.issuer), k.type(), k.directionText(),
                  db::orNull(r.remark), db::orNull(r.originalNumber)});
    } else {
        // Renumbering in place: the cascade takes the stored lines and product
        // row along to the new number, where they are replaced next.
        db::exec(QStringLiteral("UPDATE 库存业务 SET 单号 = ?, 日期 = ?, 仓库名称 = ?, 对方单位 = ?, 开单人 = ?, "
                                "业务类型 = ?, 出入库类型 = ?, 备注 = ?, 原始单号 = ? WHERE 单号 = ?"),
                 {number, r.date, r.warehouse, partner, db::orNull(r.issuer), k.type(), k.directionText(),
                  db::orNull(r.remark), db::orNull(r.originalNumber), r.storedNumber});
    }
}

// Every figure the save touches, of the new version and of the stored one.
void planRecomputation(const SaveRequest& r, const std::optional<StoredVersion>& old, Recomputation& plan)
{
    const BusinessKind& k = *r.kind;
    const bool transfer = k.counterparty == Counterparty::DestinationWarehouse;
    const auto lineGoods = [&](const QString& code, const QString& warehouse, const QString& destination,
                               bool createRows) {
        if (k.recomputesAverage)
            plan.average(code);
        plan.total(code);
        plan.warehouse(code, warehouse, createRows);
        if (transfer)
            plan.warehouse(code, destination, createRows);
    };
    const auto product = [&](const QString& code, const QString& warehouse, bool createRows) {
        plan.average(code);
        plan.total(code);
        plan.warehouse(code, warehouse, createRows);
    };
    if (k.hasProductRow())
        product(r.productCode, r.warehouse, true);
    for (const DocLine& l : r.lines)
        if (!l.code.isEmpty())
            lineGoods(l.code, r.warehouse, r.partner, true);
    if (old) {
        for (const QString& code : old->codes)
            lineGoods(code, old->warehouse, old->destination, false);
        if (!old->product.isEmpty())
            product(old->product, old->warehouse, false);
    }
}

// The sum of the lines' amounts as stored (each within Money::max()); nullopt
// when it is beyond Money::max() itself.
std::optional<Money> linesTotal(const SaveRequest& r)
{
    // Wide enough for any number of rows: no partial sum can overflow.
    __int128 units = 0;
    for (const DocLine& l : r.lines)
        if (!l.code.isEmpty())
            units += Money::amount(*l.amount)->units();
    const Money total = Money::fromUnits(std::int64_t(std::clamp<__int128>(units, -Money::max().units() - 1,
                                                                           Money::max().units() + 1)));
    if (!total.withinMax())
        return std::nullopt;
    return total;
}

SaveResult refused(const Refusal& message)
{
    SaveResult result;
    result.outcome = SaveResult::Outcome::Refused;
    result.message = message;
    return result;
}

SaveResult failed(const QString& description)
{
    SaveResult result;
    result.outcome = SaveResult::Outcome::Failed;
    result.message = warning(description);
    return result;
}

// The save inside its transaction; a refusal is thrown as RefusalError so
// that the transaction unwinds before the caller hears of it.
SaveResult saveInTransaction(const SaveRequest& r)
{
    const BusinessKind& k = *r.kind;
    Transaction transaction;
    const bool checkStock = k.stockCheck != StockCheck::None && !dbprop::get(dbprop::AllowNegativeStock);
    const bool edit = !r.storedNumber.isEmpty();

    // A line the save cannot store ends it, after the stock check of the lines
    // before it, with the stock computed without the stored version.
    const BadLine bad = firstBadLine(r, goodsKnown);
    if (bad.index >= 0) {
        if (checkStock) {
            QHash<QString, double> stock;
            const auto available = [&](const QString& code) {
                const QString key = sameKey(code);
                if (!stock.contains(key))
                    stock.insert(key, availableStock(code, r.warehouse, r.storedNumber));
                return stock.value(key);
            };
            if (auto refusal = stockRefusal(r, bad.index, available))
                throw RefusalError(*refusal);
        }
        throw RefusalError(bad.message);
    }
    if (k.hasProductRow() && !goodsKnown(r.productCode))
        throw RefusalError(warning(constraints::unknownText(QStringLiteral("货品编码"), r.productCode), kErrorTitle,
                                   QStringLiteral("txt品名规格")));
    // The total is shown (and an assembly's product row stores it) as one amount.
    const std::optional<Money> total = linesTotal(r);
    if (!total)
        throw RefusalError(warning(Money::beyondMaxText(QStringLiteral("单据的合计金额")), kInputTitle));

    std::optional<StoredVersion> old;
    if (edit) {
        old = storedVersion(r);
        takeBackStoredVersion(r);
    }
    SaveResult result;
    result.number = Get单号(r.date, k.type());
    writeHeader(r, result.number);
    if (k.hasProductRow()) {
        const double cost = total->toDouble() / r.productQuantity;
        if (!Money::amount(cost))
            throw RefusalError(warning(Money::beyondMaxText(QStringLiteral("成本价")), kInputTitle,
                                       QStringLiteral("txt数量")));
        result.productCost = cost;
        writeProductRow(result.number, {r.productCode, Money::fromDouble(cost), r.productQuantity},
                        BusinessKind::directionName(k.productDirection()));
    }
    writeLines(result.number, k.isSales(), r.lines);

    Recomputation plan;
    planRecomputation(r, old, plan);
    plan.run();

    // The stock before this save, without the stored version, is what the
    // recomputation found minus what the new version itself did; a pair that
    // had no stock row before had no stock.
    if (checkStock) {
        const QHash<QString, double> effects = ownEffects(r);
        const auto available = [&](const QString& code) {
            const Recomputation::Pair p = plan.pair(code, r.warehouse);
            if (!p.existedBefore || !p.stock)
                return 0.0;
            return *p.stock - effects.value(sameKey(code));
        };
        if (auto refusal = stockRefusal(r, int(r.lines.size()), available))
            throw RefusalError(*refusal);
    }
    transaction.commit();
    result.outcome = SaveResult::Outcome::Saved;
    return result;
}

} // namespace

SaveResult saveDocument(const SaveRequest& request)
{
    if (!request.kind)
        return failed(QStringLiteral("未知的业务类型"));
    if (auto refusal = headerRefusal(request))
        return refused(*refusal);
    try {
        return saveInTransaction(request);
    } catch (const RefusalError& e) {
        return refused(e.refusal());
    } catch (const DbError& e) {
        return failed(e.message());
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()));
    }
}

} // namespace vrmx::engine
