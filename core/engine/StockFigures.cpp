#include "core/engine/StockFigures.h"

#include "core/Database.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <cmath>

namespace vrmx::engine {

namespace {

// The covering index on the header that spares the per-goods sums a lookup
// of the header row for every line; named so that the planner takes it even
// without statistics, as long as the database has it.
const QString kHeaderIndex = QStringLiteral("库存业务_单号覆盖");

bool hasHeaderIndex()
{
    return db::exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                      {kHeaderIndex});
}

// One statement in three parts — opening stock, lines, product rows — each
// one aggregate row: the signed quantity and value that the part adds to the
// goods' totals, then per warehouse asked for its signed movement (and, from
// the opening part, whether the pair has its row). Lines are read through the
// covering indexes only; each CASE is written so that a line is looked at as
// few times as possible, as this is what a save of a goods code with a long
// history costs.
QString figuresSql(int warehouses, bool excluding, bool coveringHeader)
{
    const QString header = coveringHeader ? QStringLiteral("库存业务 AS h INDEXED BY ") + kHeaderIndex
                                          : QStringLiteral("库存业务 AS h");
    QString opening, lines, products;
    for (int k = 0; k < warehouses; ++k) {
        const QString p = QStringLiteral("?%1").arg(k + 3);
        opening += QStringLiteral(",\n  sum(CASE WHEN 仓库名称 = %1 THEN 期初库存 END),"
                                  " count(CASE WHEN 仓库名称 = %1 THEN 1 END)")
                       .arg(p);
        // Out of the warehouse by its header, into it as a transfer's destination.
        lines += QStringLiteral(",\n  sum(CASE WHEN h.仓库名称 = %1 THEN (CASE h.出入库类型 WHEN '入库' THEN l.数量"
                                " WHEN '出库' THEN -l.数量 ELSE 0 END)"
                                " + (CASE WHEN h.业务类型 = '仓库调拨' AND h.对方单位 = %1 THEN l.数量 ELSE 0 END)"
                                " WHEN h.业务类型 = '仓库调拨' AND h.对方单位 = %1 THEN l.数量 END), NULL")
                     .arg(p);
        products += QStringLiteral(",\n  sum(CASE WHEN h.仓库名称 = %1 THEN (CASE p.出入库类型 WHEN '入库' THEN p.数量"
                                   " WHEN '出库' THEN -p.数量 END) END), NULL")
                        .arg(p);
    }
    const auto exclude = [&](const char* alias) {
        return excluding ? QStringLiteral(" AND %1.单号 IS NOT ?2").arg(QLatin1String(alias)) : QString();
    };
    return QStringLiteral(
               "SELECT sum(期初库存), sum(期初库存 * 期初库存均价)%1\n"
               "FROM 分仓期初 WHERE 货品编码 = ?1\n"
               "UNION ALL\n"
               // Goods in count for the totals, goods out too unless transferred.
               "SELECT sum(CASE h.出入库类型 WHEN '入库' THEN l.数量"
               " WHEN '出库' THEN (CASE h.业务类型 WHEN '仓库调拨' THEN 0 ELSE -l.数量 END) END),\n"
               "  sum(CASE h.出入库类型 WHEN '入库' THEN l.金额"
               " WHEN '出库' THEN (CASE h.业务类型 WHEN '仓库调拨' THEN 0 ELSE -l.金额 END) END)%2\n"
               "FROM 库存业务货品明细 AS l JOIN %4 ON h.单号 = l.单号\n"
               "WHERE l.货品编码 = ?1%5\n"
               "UNION ALL\n"
               "SELECT sum(CASE p.出入库类型 WHEN '入库' THEN p.数量 WHEN '出库' THEN -p.数量 END),\n"
               "  sum(CASE p.出入库类型 WHEN '入库' THEN p.金额 WHEN '出库' THEN -p.金额 END)%3\n"
               "FROM 组装货品明细 AS p JOIN %4 ON h.单号 = p.单号\n"
               "WHERE p.货品编码 = ?1%6")
        .arg(opening, lines, products, header, exclude("l"), exclude("p"));
}

// The statement of a shape, built once.
const QString& figuresText(int warehouses, bool excluding, bool coveringHeader)
{
    static QHash<int, QString> texts;
    const int key = warehouses * 4 + (excluding ? 2 : 0) + (coveringHeader ? 1 : 0);
    auto it = texts.find(key);
    if (it == texts.end())
        it = texts.insert(key, figuresSql(warehouses, excluding, coveringHeader));
    return *it;
}

// The statement with the covering header index, or without it in a database
// that lacks the index (its INDEXED BY would make the statement fail).
Query figuresQuery(int warehouses, bool excluding)
{
    try {
        return Query(figuresText(warehouses, excluding, true));
    } catch (const DbError&) {
        if (hasHeaderIndex())
            throw;
        return Query(figuresText(warehouses, excluding, false));
    }
}

} // namespace

QString goodsFiguresSql(int warehouses)
{
    return figuresText(warehouses, false, hasHeaderIndex());
}

namespace {

// The three parts' rows, each adding its share: `next` steps to the next
// row, `real` and `integer` read a column of it.
template <typename Next, typename Real, typename Integer>
GoodsFigures sumOfParts(int warehouses, Next next, Real real, Integer integer)
{
    double quantity = 0;
    Money value;
    std::vector<double> stock(warehouses, 0.0);
    std::vector<qint64> rows(warehouses, 0);
    while (next()) {
        quantity += real(0);
        value += Money::fromDouble(real(1));
        for (int k = 0; k < warehouses; ++k) {
            stock[k] += real(2 + 2 * k);
            rows[k] += integer(3 + 2 * k);
        }
    }
    GoodsFigures f;
    f.quantity = quantity;
    f.value = value;
    for (int k = 0; k < warehouses; ++k)
        f.places.push_back({rows[k] > 0, stock[k]});
    return f;
}

} // namespace

std::optional<double> GoodsFigures::averageCost() const
{
    if (std::fabs(quantity) <= QuantityTolerance)
        return std::nullopt;
    return value.toDouble() / quantity;
}

GoodsFigures goodsFigures(const QString& code, const QStringList& warehouses, const QString& excludedNumber)
{
    const bool excluding = !excludedNumber.isEmpty();
    Query q = figuresQuery(int(warehouses.size()), excluding);
    q.bind(1, code);
    if (excluding)
        q.bind(2, excludedNumber);
    for (int k = 0; k < warehouses.size(); ++k)
        q.bind(k + 3, warehouses[k]);
    return sumOfParts(
        int(warehouses.size()), [&] { return q.next(); }, [&](int c) { return q.real(c); },
        [&](int c) { return q.integer(c); });
}

std::vector<GoodsFigures> goodsFiguresOn(sqlite3* handle, const QStringList& codes)
{
    const bool covering = !db::textsOn(
        handle, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'index' AND name = ?"), kHeaderIndex)
                               .isEmpty();
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = figuresText(0, false, covering).toUtf8();
    if (const int rc = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr);
        rc != SQLITE_OK)
        db::failOn(handle, rc);
    const auto finalized = qScopeGuard([statement] { sqlite3_finalize(statement); });
    std::vector<GoodsFigures> out;
    out.reserve(size_t(codes.size()));
    for (const QString& code : codes) {
        sqlite3_reset(statement);
        const QByteArray bound = code.toUtf8();
        sqlite3_bind_text(statement, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
        out.push_back(sumOfParts(
            0,
            [&] {
                const int rc = sqlite3_step(statement);
                if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                    db::failOn(handle, rc);
                return rc == SQLITE_ROW;
            },
            [&](int c) { return sqlite3_column_double(statement, c); },
            [&](int c) { return sqlite3_column_int64(statement, c); }));
    }
    return out;
}

QString sameKey(const QString& text)
{
    QString key = text;
    for (QChar& c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

Money money2(double value)
{
    const std::optional<Money> m = Money::amount(value);
    if (!m)
        throw Money::RangeError();
    return *m;
}

} // namespace vrmx::engine
