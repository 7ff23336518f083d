#include "stock/PeriodStock.h"

#include "core/Database.h"
#include "core/Decimal.h"
#include "core/report/Busy.h"

#include <cstdlib>

namespace vrmx::stock {

namespace {

// Parameters of the statement: ?1 first day, ?2 last day, ?3 warehouse,
// ?4 category, ?5 goods code, ?6 rows of the list passed over.
QString productCondition(ProductsBy by, bool assembly)
{
    if (by == ProductsBy::Direction)
        return assembly ? QStringLiteral("x.出入库类型 = '入库'") : QStringLiteral("x.出入库类型 = '出库'");
    return assembly ? QStringLiteral("h.业务类型 = '货品组装'") : QStringLiteral("h.业务类型 = '货品拆卸'");
}

struct Sum {
    bool in;
    bool before;
    int value; // where the quantity stands among the sums; the amount follows
};

// The columns of the statement's rows before the sums.
constexpr int kFirstSum = 7;

// One statement: the goods list from the offset on (part 0: code, name,
// unit, opening quantity, opening amount or unit cost), the grouped sums of
// its lines (part 1) and of its product rows (part 2), each sum one kind in
// one part of time, all in goods-code order, every goods item's row before
// its sums. The sums read only the goods of the list, through the goods-code
// indexes, and only documents dated up to the last day. The parts are merged
// here rather than joined by the database, which would look each goods item
// up in the sums by scanning them. `sums` receives where each sum stands, in
// the order the figures take them.
QString statement(const PeriodScope& s, std::vector<Sum>& sums)
{
    QString sumsOf[2];
    QStringList namesOf[2];
    std::vector<std::pair<Sum, int>> placed;
    for (const bool before : {true, false}) {
        const QString when = before ? QStringLiteral("h.日期 < ?1") : QStringLiteral("h.日期 BETWEEN ?1 AND ?2");
        for (const MovementKind& k : movementKinds(s, before ? s.productsBefore : s.productsWithin)) {
            const int part = k.products ? 1 : 0;
            const int n = int(namesOf[part].size());
            const QString condition = when + QStringLiteral(" AND ") + k.condition;
            sumsOf[part] += QStringLiteral(",\n    vrmx_dsum(CASE WHEN %1 THEN x.数量 END) AS s%2,"
                                           " vrmx_dsum(CASE WHEN %1 THEN x.金额 END) AS s%3")
                                .arg(condition)
                                .arg(n)
                                .arg(n + 1);
            namesOf[part] << QStringLiteral("s%1").arg(n) << QStringLiteral("s%1").arg(n + 1);
            placed.push_back({Sum {k.in, before, n}, part});
        }
    }
    for (auto& [sum, part] : placed) {
        sum.value += part == 1 ? int(namesOf[0].size()) : 0;
        sums.push_back(sum);
    }
    const auto nulls = [](qsizetype n) { return QStringList(n, QStringLiteral("NULL")); };
    const QString goodsColumns = (QStringList {QStringLiteral("code, name, unit, q0, a0")} + nulls(namesOf[0].size())
                                  + nulls(namesOf[1].size()))
                                     .join(QStringLiteral(", "));
    const QString lineColumns = (nulls(5) + namesOf[0] + nulls(namesOf[1].size())).join(QStringLiteral(", "));
    const QString productColumns = (nulls(5) + nulls(namesOf[0].size()) + namesOf[1]).join(QStringLiteral(", "));

    const QString list = s.allWarehouses()
        ? QStringLiteral("SELECT t.货品编码 AS code, g.品名规格 AS name, g.计量单位 AS unit,"
                         " t.期初总库存 AS q0, t.期初总金额 AS a0\n"
                         "  FROM 期初合计查询 AS t JOIN 货品资料 AS g ON g.货品编码 = t.货品编码\n"
                         "  WHERE ?5 IS NULL OR t.货品编码 = ?5")
        : QStringLiteral("SELECT t.货品编码 AS code, g.品名规格 AS name, g.计量单位 AS unit,"
                         " t.期初库存 AS q0, t.期初库存均价 AS a0\n"
                         "  FROM 分仓期初 AS t JOIN 货品资料 AS g ON g.货品编码 = t.货品编码\n"
                         "  WHERE t.仓库名称 = ?3 AND (?4 IS NULL OR g.货品类别 = ?4) AND (?5 IS NULL OR t.货品编码 = ?5)");
    const QString where = s.allWarehouses()
        ? QStringLiteral("(h.日期 < ?1 OR h.日期 <= ?2)")
        : QStringLiteral("(h.日期 < ?1 OR h.日期 <= ?2) AND (h.仓库名称 = ?3 OR h.对方单位 = ?3)");
    return QStringLiteral(
               "WITH list AS (\n"
               "  SELECT * FROM (SELECT *, row_number() OVER (ORDER BY vrmx_pinyin_key(code), code) AS k FROM (\n"
               "  %1))\n"
               "  WHERE k > ?6),\n"
               "m AS (\n"
               "  SELECT list.k AS k%2\n"
               "  FROM list JOIN 库存业务货品明细 AS x ON x.货品编码 = list.code JOIN 库存业务 AS h ON h.单号 = "
               "x.单号\n"
               "  WHERE %4 GROUP BY list.k),\n"
               "p AS (\n"
               "  SELECT list.k AS k%3\n"
               "  FROM list JOIN 组装货品明细 AS x ON x.货品编码 = list.code JOIN 库存业务 AS h ON h.单号 = x.单号\n"
               "  WHERE %4 GROUP BY list.k)\n"
               "SELECT 0 AS part, k, %5 FROM list\n"
               "UNION ALL SELECT 1, k, %6 FROM m\n"
               "UNION ALL SELECT 2, k, %7 FROM p\n"
               "ORDER BY 2, 1")
        .arg(list, sumsOf[0], sumsOf[1], where, goodsColumns, lineColumns, productColumns);
}

SqlValue textOrNull(const QString& text)
{
    return text.isNull() ? SqlValue() : SqlValue(text);
}

} // namespace

std::vector<MovementKind> movementKinds(const PeriodScope& s, ProductsBy products)
{
    const bool all = s.allWarehouses();
    const QString here = all ? QString() : QStringLiteral("h.仓库名称 = ?3 AND ");
    std::vector<MovementKind> k;
    k.push_back({false, true, here + QStringLiteral("h.出入库类型 = '入库'")});
    k.push_back({true, true, here + productCondition(products, true)});
    if (!all)
        k.push_back({false, true, QStringLiteral("h.对方单位 = ?3 AND h.业务类型 = '仓库调拨'")});
    k.push_back({false, false,
                 all ? QStringLiteral("h.出入库类型 = '出库' AND h.业务类型 <> '仓库调拨'")
                     : here + QStringLiteral("h.出入库类型 = '出库'")});
    k.push_back({true, false, here + productCondition(products, false)});
    return k;
}

void bindScope(Query& q, const PeriodScope& scope)
{
    q.bind(1, scope.from);
    q.bind(2, scope.to);
    q.bind(3, textOrNull(scope.warehouse));
    q.bind(4, textOrNull(scope.category));
    q.bind(5, textOrNull(scope.goods));
}

QString periodStatement(const PeriodScope& scope)
{
    std::vector<Sum> sums;
    return statement(scope, sums);
}

double GoodsPeriod::closingQuantity() const
{
    return (Decimal::of(openingQuantity) + Decimal::of(receivedQuantity) - Decimal::of(issuedQuantity)).toDouble();
}

bool GoodsPeriod::allQuantitiesZero() const
{
    return openingQuantity == 0 && receivedQuantity == 0 && issuedQuantity == 0 && closingQuantity() == 0;
}

std::vector<GoodsPeriod> periodFigures(const PeriodScope& scope, qint64 offset)
{
    std::vector<Sum> sums;
    Query q(statement(scope, sums));
    bindScope(q, scope);
    q.bind(6, std::max<qint64>(offset, 0));

    std::vector<GoodsPeriod> rows;
    const int values = q.columnCount() - kFirstSum;
    std::vector<double> sumsRead(size_t(values), 0.0);
    // The opening balance, then the sums in the order of their kinds; the
    // quantities added as the decimals they stand for.
    const auto finish = [&] {
        if (rows.empty())
            return;
        GoodsPeriod& g = rows.back();
        Decimal opening = Decimal::of(g.openingQuantity);
        Decimal received;
        Decimal issued;
        for (const Sum& s : sums) {
            const Decimal quantity = Decimal::of(sumsRead[size_t(s.value)]);
            const Money amount = Money::fromDouble(sumsRead[size_t(s.value + 1)]);
            if (s.before) {
                opening += s.in ? quantity : -quantity;
                g.openingAmount += s.in ? amount : -amount;
            } else if (s.in) {
                received += quantity;
                g.receivedAmount += amount;
            } else {
                issued += quantity;
                g.issuedAmount += amount;
            }
        }
        g.openingQuantity = opening.toDouble();
        g.receivedQuantity = received.toDouble();
        g.issuedQuantity = issued.toDouble();
    };
    while (q.next()) {
        if (q.integer(0) == 0) {
            finish();
            std::fill(sumsRead.begin(), sumsRead.end(), 0.0);
            GoodsPeriod g;
            g.code = q.text(2);
            g.name = q.text(3);
            g.unit = q.text(4);
            g.openingQuantity = q.real(5);
            const double opening = scope.allWarehouses() ? q.real(6) : q.real(6) * q.real(5);
            g.openingAmount = Money::fromDouble(opening);
            g.openingAmountBeyond = beyondFourDecimals(opening);
            rows.push_back(std::move(g));
            busy::tick();
        } else {
            for (int v = 0; v < values; ++v)
                if (!q.isNull(kFirstSum + v))
                    sumsRead[size_t(v)] = q.real(kFirstSum + v);
        }
    }
    finish();
    return rows;
}

Money centsHalfEven(Money amount, double beyond)
{
    constexpr std::int64_t cent = Money::Scale / 100;
    const std::int64_t units = amount.units();
    std::int64_t whole = units / cent;
    const std::int64_t rest = units % cent;
    const std::int64_t twice = 2 * std::llabs(rest);
    // At a tie, an amount beyond it away from zero goes away from zero, one
    // short of it towards zero; only an exact tie goes to the even cent.
    const bool tieAway = beyond != 0 ? (beyond > 0) == (units > 0) : whole % 2 != 0;
    if (twice > cent || (twice == cent && tieAway))
        whole += units < 0 ? -1 : 1;
    return Money::fromUnits(whole * cent);
}

double beyondFourDecimals(double value)
{
    // The decimal the double stands for (15 significant digits, as
    // Money::fromDouble reads it) less its four-decimal rounding.
    return (Decimal::of(value) - Decimal::of(Money::fromDouble(value))).toDouble();
}

SummaryRow summaryOneWarehouse(const GoodsPeriod& g)
{
    return SummaryRow {g.code,
                       g.name,
                       g.unit,
                       g.openingQuantity,
                       centsHalfEven(g.openingAmount, g.openingAmountBeyond),
                       g.receivedQuantity,
                       centsHalfEven(g.receivedAmount),
                       g.issuedQuantity,
                       centsHalfEven(g.issuedAmount),
                       g.closingQuantity(),
                       centsHalfEven(g.closingAmount(), g.openingAmountBeyond)};
}

SummaryRow summaryAllWarehouses(const GoodsPeriod& g)
{
    SummaryRow r = summaryOneWarehouse(g);
    r.期未金额 = centsHalfEven(r.期初金额 + r.收入金额 - r.发出金额);
    return r;
}

namespace {

void writeRows(const std::vector<SummaryRow>& rows)
{
    db::exec(QStringLiteral("DELETE FROM temp库存汇总表"));
    Query insert(QStringLiteral("INSERT INTO temp库存汇总表 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const SummaryRow& r : rows) {
        insert.bindAll({r.货品编码, r.品名规格, r.计量单位, r.期初数量, r.期初金额, r.收入数量, r.收入金额, r.发出数量,
                        r.发出金额, r.期未数量, r.期未金额});
        insert.exec();
        insert.reset();
    }
}

} // namespace

qint64 FillData(const QDate& D1, const QDate& D2, const QString& CK, const QString& category, qint64& JLpos)
{
    PeriodScope scope;
    scope.from = D1;
    scope.to = D2;
    scope.warehouse = CK.isNull() ? QStringLiteral("") : CK;
    scope.category = category.isNull() ? QStringLiteral("") : category;

    Transaction t(Transaction::Begin::Deferred);
    const std::vector<GoodsPeriod> figures = periodFigures(scope, JLpos);
    std::vector<SummaryRow> rows;
    for (const GoodsPeriod& g : figures)
        if (!g.allQuantitiesZero())
            rows.push_back(summaryOneWarehouse(g));
    writeRows(rows);
    t.commit();
    JLpos += qint64(figures.size());
    return qint64(rows.size());
}

qint64 FillDataAll(const QDate& D1, const QDate& D2, qint64& JLpos)
{
    PeriodScope scope;
    scope.from = D1;
    scope.to = D2;

    Transaction t(Transaction::Begin::Deferred);
    const std::vector<GoodsPeriod> figures = periodFigures(scope, JLpos);
    std::vector<SummaryRow> rows;
    rows.reserve(figures.size());
    for (const GoodsPeriod& g : figures)
        rows.push_back(summaryAllWarehouses(g));
    writeRows(rows);
    t.commit();
    JLpos += qint64(figures.size());
    return qint64(rows.size());
}

} // namespace vrmx::stock
