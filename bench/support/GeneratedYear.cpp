/*
 * Fills an open database with a reproducible year of stock business: warehouses, categories,
 * units, partners, goods with an opening stock row in each warehouse, then documents with their
 * lines until the requested line count is reached, and last the stock each warehouse and goods
 * item is left with. One QRandomGenerator seeded from the spec makes every choice, so the same
 * spec gives the same rows only while the order of draws stays the same. An in-memory stock table
 * (warehouse by goods) starts from the opening quantities and is moved by each line and product
 * row, so the final updates need no query over the documents.
 */
#include "GeneratedYear.h"

#include "core/BusinessKind.h"
#include "core/Database.h"

#include <QHash>
#include <QRandomGenerator>

#include <vector>

namespace vrmx::bench {

namespace {

// Indices 0 to 8 take a numeral from the table, and from 9 on the name uses i + 1 in digits. For
// example, i = 9 gives "10号仓", so the names stay distinct past nine warehouses.
QString warehouseName(int i)
{
    static const char16_t* const numerals[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九"};
    return (i < 9 ? QString::fromUtf16(numerals[i]) : QString::number(i + 1)) + QStringLiteral("号仓");
}

// A goods item as the document loop needs it. Its cost prices every line written for it, and only
// assembled items can be the product row of an assembly.
struct Goods {
    QString code;
    double cost = 0; // two decimals
    bool assembled = false;
};

// The kinds of document and how often each comes, in hundredths.
struct Mix {
    const char16_t* type;
    int weight;
};
// The weights add up to 100, so walking the table while subtracting from a draw in [0, 100) always
// stops on an entry. For example, 72 passes 采购收货 (30) and 销售出货 (40) and lands on 仓库调拨 with 2 left.
constexpr Mix kMix[] = {{u"采购收货", 30}, {u"销售出货", 40}, {u"仓库调拨", 15}, {u"库存盘点", 7}, {u"货品组装", 8}};

} // namespace

GeneratedYear generateYear(const YearSpec& spec)
{
    // Every draw below comes from this generator in a fixed order. Adding, removing or moving a
    // draw changes all later data for the same seed.
    QRandomGenerator rng(spec.seed);
    GeneratedYear y;

    for (int w = 0; w < spec.warehouses; ++w) {
        y.warehouses << warehouseName(w);
        db::exec(QStringLiteral("INSERT INTO 仓库资料 (仓库名称) VALUES (?)"), {y.warehouses.last()});
    }
    for (int c = 0; c < spec.categories; ++c) {
        // Zero-padded to two digits: c = 3 gives 类别03.
        y.categories << QStringLiteral("类别%1").arg(c, 2, 10, QLatin1Char('0'));
        db::exec(QStringLiteral("INSERT INTO 货品类别 VALUES (?)"), {y.categories.last()});
    }
    // Category 0 is the busy one, because goods i goes to category i % categories, so goods 0 (the
    // hot item) lands there.
    y.busyCategory = y.categories.first();
    const QStringList units {QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("台")};
    for (const QString& u : units)
        db::exec(QStringLiteral("INSERT INTO 计量单位 VALUES (?)"), {u});
    for (int i = 1; i <= 10; ++i) {
        y.suppliers << QStringLiteral("供应商%1").arg(i);
        y.customers << QStringLiteral("客户%1").arg(i);
        db::exec(QStringLiteral("INSERT INTO 来往单位资料 (单位名称, 单位类别) VALUES (?, '供应商'), (?, '客户')"),
                 {y.suppliers.last(), y.customers.last()});
    }

    // Goods i belongs to category i % categories; goods 0 is the hot one.
    std::vector<Goods> goods;
    std::vector<int> busy, other, assembled;
    Query insertGoods(QStringLiteral(
        "INSERT INTO 货品资料 (货品编码, 品名规格, 计量单位, 货品类别, 参考进价, 参考售价, 库存均价, 组装, "
        "库存下限, 库存上限, 默认仓库) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Query insertStock(QStringLiteral("INSERT INTO 分仓期初 VALUES (?, ?, ?, ?, 0)"));
    // The running stock, indexed [warehouse][goods]. It is seeded below with the opening
    // quantities.
    std::vector<std::vector<double>> stock(size_t(spec.warehouses), std::vector<double>(size_t(spec.goods)));
    for (int i = 0; i < spec.goods; ++i) {
        Goods g;
        g.code = QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0'));
        // bounded(9900) gives 0 to 9899; dividing by 100 and adding 1 gives a cost from 1.00 to
        // 99.99 with two decimals.
        g.cost = 1 + int(rng.bounded(9900)) / 100.0;
        // The assembled items are goods 1, 41, 81 and so on: 50 of the default 2000.
        g.assembled = i % 40 == 1;
        goods.push_back(g);
        const int category = i % spec.categories;
        (category == 0 ? busy : other).push_back(i);
        if (g.assembled)
            assembled.push_back(i);
        // Goods 3, 10, 17 and so on get the limits 100 and 3000; the others bind an empty SqlValue
        // for both.
        const bool limits = i % 7 == 3;
        insertGoods.bindAll({g.code, QStringLiteral("货品%1 规格%2").arg(i).arg(i % 13), units.at(i % 3),
                             y.categories.at(category), g.cost, g.cost * 1.3, g.cost, g.assembled,
                             limits ? SqlValue(100.0) : SqlValue(), limits ? SqlValue(3000.0) : SqlValue(),
                             y.warehouses.at(i % spec.warehouses)});
        insertGoods.exec();
        insertGoods.reset();
        for (int w = 0; w < spec.warehouses; ++w) {
            // Opening stock runs from 500 to 1499 in each warehouse. The same value starts the
            // in-memory table, so it matches the stored opening row.
            const double opening = 500 + int(rng.bounded(1000));
            stock[size_t(w)][size_t(i)] = opening;
            insertStock.bindAll({y.warehouses.at(w), g.code, opening, g.cost});
            insertStock.exec();
            insertStock.reset();
        }
    }
    y.hotGoods = goods.front().code;

    // A twentieth of the lines for the hot item, nine twentieths for the rest
    // of the busy category, half for every other goods item.
    const auto pickGoods = [&]() -> int {
        // r runs from 0 to 999. The values 0–49 pick the hot item (5%), 50–499 the rest of the
        // busy category (45%) and 500–999 any other item (50%). busy is filled in increasing i, so
        // busy[0] is goods 0; drawing from index 1 on keeps the hot item out of the 45%. This
        // needs at least two goods in category 0 and at least one goods item outside it.
        const int r = int(rng.bounded(1000));
        if (r < 50)
            return 0;
        if (r < 500)
            return busy.at(1 + int(rng.bounded(qint64(busy.size()) - 1)));
        return other.at(int(rng.bounded(qint64(other.size()))));
    };

    Query header(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 对方单位, 开单人, 业务类型, 出入库类型) "
                                "VALUES (?, ?, ?, ?, '管理员', ?, ?)"));
    Query line(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, ?, ?, ?, ?, ?)"));
    Query product(QStringLiteral("INSERT INTO 组装货品明细 VALUES (?, ?, ?, ?, ?, '入库')"));
    // Counts the documents of each kind on each day. The key joins the prefix and the day, so each
    // kind numbers each day from 0001.
    QHash<QString, int> running;
    const QDate first(spec.year, 1, 1);
    const int days = first.daysInYear();
    // Only lines count toward spec.lines; assembly product rows come on top. The inner loop checks
    // the count too, so the last document can be cut short.
    while (y.lines < spec.lines) {
        int pick = int(rng.bounded(100));
        const Mix* m = kMix;
        while (pick >= m->weight)
            pick -= m->weight, ++m;
        const BusinessKind& k = *kinds::byType(QString::fromUtf16(m->type));
        // Uniform over the days of the year; daysInYear gives 366 for 2024.
        const QDate date = first.addDays(rng.bounded(days));
        const QString day = date.toString(Qt::ISODate);
        const QString number
            = QStringLiteral("%1-%2-%3").arg(k.prefix(), day).arg(++running[k.prefix() + day], 4, 10, QLatin1Char('0'));
        const int w = int(rng.bounded(spec.warehouses));
        // A transfer goes to the next warehouse, wrapping round. With a single warehouse it goes
        // back to its source.
        const int to = (w + 1) % spec.warehouses;
        const bool transfer = k.type() == QStringLiteral("仓库调拨");
        const bool count = k.type() == QStringLiteral("库存盘点");
        const bool sale = k.type() == QStringLiteral("销售出货");
        const bool assembly = k.hasProductRow();
        // The partner depends on the kind: a transfer names its destination warehouse, a sale
        // names a customer, and counts and assemblies have none, which is bound as an empty
        // SqlValue. Purchases name a supplier.
        const QString partner = transfer ? y.warehouses.at(to)
            : sale                       ? y.customers.at(int(rng.bounded(qint64(y.customers.size()))))
            : count || assembly          ? QString()
                                         : y.suppliers.at(int(rng.bounded(qint64(y.suppliers.size()))));
        header.bindAll({number, date, y.warehouses.at(w), partner.isEmpty() ? SqlValue() : SqlValue(partner), k.type(),
                        k.directionText()});
        header.exec();
        header.reset();
        ++y.documents;

        const bool in = k.directionText() == QStringLiteral("入库");
        // An assembly has 2 to 4 component lines; any other document has 1 to 9.
        const int lines = assembly ? 2 + int(rng.bounded(3)) : 1 + int(rng.bounded(9));
        for (int l = 0; l < lines && y.lines < spec.lines; ++l) {
            const int i = pickGoods();
            const Goods& g = goods[size_t(i)];
            // A count line holds a signed correction of ±1 to ±5; any other line holds 1 to 20.
            const double q = count ? (rng.bounded(2) ? 1 : -1) * (1 + int(rng.bounded(5))) : 1 + int(rng.bounded(20));
            const double salePrice = sale ? g.cost * 1.3 : 0;
            line.bindAll({number, g.code, g.cost, q, g.cost * q, salePrice, salePrice * q});
            line.exec();
            line.reset();
            ++y.lines;
            // An inward kind adds the quantity and an outward kind takes it off. A transfer also
            // adds it to the destination, so the total of the two warehouses is unchanged.
            stock[size_t(w)][size_t(i)] += in ? q : -q;
            if (transfer)
                stock[size_t(to)][size_t(i)] += q;
        }
        if (assembly) {
            // One product row per assembly, drawn from the assembled items: its stock rises while
            // the component lines were taken out. This needs at least one assembled item, that is,
            // at least two goods.
            const int i = assembled.at(int(rng.bounded(qint64(assembled.size()))));
            const Goods& g = goods[size_t(i)];
            const double q = 1 + int(rng.bounded(5));
            product.bindAll({number, g.code, g.cost, q, g.cost * q});
            product.exec();
            product.reset();
            ++y.productRows;
            stock[size_t(w)][size_t(i)] += q;
        }
    }

    // Writes the in-memory stock back. Each goods item's total is the sum over its warehouses.
    Query current(QStringLiteral("UPDATE 分仓期初 SET 当前库存量 = ? WHERE 仓库名称 = ? AND 货品编码 = ?"));
    Query total(QStringLiteral("UPDATE 货品资料 SET 总库存量 = ? WHERE 货品编码 = ?"));
    for (int i = 0; i < spec.goods; ++i) {
        double sum = 0;
        for (int w = 0; w < spec.warehouses; ++w) {
            const double q = stock[size_t(w)][size_t(i)];
            sum += q;
            current.bindAll({q, y.warehouses.at(w), goods[size_t(i)].code});
            current.exec();
            current.reset();
        }
        total.bindAll({sum, goods[size_t(i)].code});
        total.exec();
        total.reset();
    }
    return y;
}

// Counts the busy category's lines by joining lines to goods in the database, which shows how much
// of the year falls on that category.
QString describeYear(const GeneratedYear& year)
{
    const qint64 busyLines
        = db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细 AS l JOIN 货品资料 AS g USING (货品编码) "
                                    "WHERE g.货品类别 = ?"),
                     {year.busyCategory})
              .toLongLong();
    return QStringLiteral("year: %1 documents, %2 lines, %3 product rows; busy category %4 lines")
        .arg(year.documents)
        .arg(year.lines)
        .arg(year.productRows)
        .arg(busyLines);
}

} // namespace vrmx::bench
