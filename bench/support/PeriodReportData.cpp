/*
 * Fills the open database with the period report data set: three warehouses, ten categories, goods
 * with random costs, partners, departments, and documents of eleven kinds until data.lines lines
 * are written. A document's date moves forward in step with the lines already written, so the
 * lines spread evenly over the months ending with lastGeneratedMonth. The parity of a partner's
 * index decides whether it is a supplier or a customer, and documents draw even or odd indices to
 * match. All the randomness comes from one generator seeded from data.seed.
 */
#include "PeriodReportData.h"

#include "core/BusinessKind.h"
#include "core/Database.h"

#include <QHash>
#include <QRandomGenerator>

#include <cmath>

namespace vrmx::bench {

namespace {

const char16_t* const kFirst[] = {u"华", u"东", u"海", u"金", u"新", u"宏", u"永", u"鑫", u"恒", u"盛"};
const char16_t* const kSecond[] = {u"达", u"源", u"泰", u"丰", u"利", u"昌", u"兴", u"隆", u"发", u"通"};
const char16_t* const kTrade[] = {u"贸易公司", u"五金厂", u"机电公司", u"商行", u"实业公司"};
const char16_t* const kWarehouses[] = {u"一号仓", u"二号仓", u"三号仓"};

QString code(int i)
{
    return QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0'));
}

struct Mix {
    const char16_t* type;
    int weight;
};
// The kinds of document and their shares (percent).
constexpr Mix kMix[] = {{u"采购收货", 24}, {u"采购退货", 3}, {u"销售出货", 38}, {u"销售退货", 4}, {u"领用出库", 12},
    {u"领用退回", 2}, {u"产品入库", 6}, {u"货品组装", 3}, {u"货品拆卸", 1}, {u"仓库调拨", 4}, {u"借货入库", 3}};

} // namespace

// The three digits of i choose the parts: the units digit the first character, the tens the
// second, and the hundreds mod 5 the trade. For example, i = 123 gives kFirst[3] + kSecond[2] +
// kTrade[1]. Names repeat every 500 indices.
QString generatedPartner(int i)
{
    return QString::fromUtf16(kFirst[i % 10]) + QString::fromUtf16(kSecond[(i / 10) % 10])
        + QString::fromUtf16(kTrade[(i / 100) % 5]);
}

void fillPeriodData(const PeriodData& data)
{
    QRandomGenerator rng(data.seed);
    for (const char16_t* w : kWarehouses)
        db::exec(QStringLiteral("INSERT INTO 仓库资料 (仓库名称) VALUES (?)"), {QString::fromUtf16(w)});
    // Categories are 类别0 to 类别9 without padding; goods i goes into 类别(i % 10) below.
    for (int c = 0; c < 10; ++c)
        db::exec(QStringLiteral("INSERT INTO 货品类别 (类别名称) VALUES (?)"), {QStringLiteral("类别%1").arg(c)});
    std::vector<double> costs(size_t(data.goods));
    Query goods(QStringLiteral("INSERT INTO 货品资料 (货品编码, 品名规格, 计量单位, 货品类别, 库存均价, 总库存量) "
                               "VALUES (?, ?, '个', ?, ?, 0)"));
    for (int i = 0; i < data.goods; ++i) {
        // bounded(50000) gives 0 to 49999, so the cost runs from 1.00 to 500.99 with two decimals.
        costs[size_t(i)] = 1 + int(rng.bounded(50000)) / 100.0;
        goods.bindAll({code(i), QStringLiteral("货品%1 规格%2").arg(i).arg(i % 7), QStringLiteral("类别%1").arg(i % 10),
            costs[size_t(i)]});
        goods.exec();
        goods.reset();
    }
    for (int i = 0; i < data.partners; ++i)
        db::exec(QStringLiteral("INSERT INTO 来往单位资料 (单位名称, 单位类别) VALUES (?, ?)"),
            {generatedPartner(i), i % 2 ? QStringLiteral("客户") : QStringLiteral("供应商")});
    for (int i = 0; i < data.departments; ++i)
        db::exec(QStringLiteral("INSERT INTO 部门资料 (部门名称) VALUES (?)"), {QStringLiteral("部门%1").arg(i)});

    Query header(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 对方单位, 开单人, 业务类型, 出入库类型) "
                                "VALUES (?, ?, ?, ?, '管理员', ?, ?)"));
    Query line(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, ?, ?, ?, ?, ?)"));
    Query product(QStringLiteral("INSERT INTO 组装货品明细 VALUES (?, ?, ?, ?, ?, ?)"));
    // With 12 months, first is 2024-01-01 and days runs to 2025-01-01: 366.
    const QDate first = lastGeneratedMonth().addMonths(1 - data.months);
    const int days = int(first.daysTo(lastGeneratedMonth().addMonths(1)));
    QHash<QString, int> running;
    int written = 0;
    while (written < data.lines) {
        // Documents are spread evenly over the days, as many lines on each.
        const QDate date = first.addDays(int(qint64(written) * days / data.lines));
        int pick = int(rng.bounded(100));
        const Mix* m = kMix;
        // The shares add up to 100, so every draw from 0 to 99 ends on an entry.
        while (pick >= m->weight)
            pick -= m->weight, ++m;
        const BusinessKind& k = *kinds::byType(QString::fromUtf16(m->type));
        const QString key = k.prefix() + date.toString(Qt::ISODate);
        const QString number = QStringLiteral("%1-%2-%3")
                                   .arg(k.prefix(), date.toString(Qt::ISODate))
                                   .arg(++running[key], 4, 10, QLatin1Char('0'));
        const int w = int(rng.bounded(3));
        QString partner;
        switch (k.counterparty) {
        case Counterparty::Supplier:
            // An even index in [0, partners) is always a supplier; the customer branch adds 1 to
            // make it odd. This needs at least two partners.
            partner = generatedPartner(2 * int(rng.bounded(data.partners / 2)));
            break;
        case Counterparty::Customer:
            partner = generatedPartner(2 * int(rng.bounded(data.partners / 2)) + 1);
            break;
        case Counterparty::Department:
            // The department names match those inserted above: 部门0 up to 部门(departments − 1).
            partner = QStringLiteral("部门%1").arg(rng.bounded(data.departments));
            break;
        case Counterparty::DestinationWarehouse:
            partner = QString::fromUtf16(kWarehouses[(w + 1) % 3]);
            break;
        case Counterparty::OtherParty:
            partner = generatedPartner(int(rng.bounded(data.partners)));
            break;
        case Counterparty::None:
            break;
        }
        header.bindAll({number, date, QString::fromUtf16(kWarehouses[w]),
            partner.isEmpty() ? SqlValue() : SqlValue(partner), k.type(), k.directionText()});
        header.exec();
        header.reset();
        const bool sale = k.type() == QStringLiteral("销售出货") || k.type() == QStringLiteral("销售退货");
        // Each document has 1 to 19 lines, capped by what is left, so exactly data.lines lines are
        // written in all.
        const int count = std::min(1 + int(rng.bounded(19)), data.lines - written);
        for (int l = 0; l < count; ++l) {
            const int g = int(rng.bounded(data.goods));
            const double price = costs[size_t(g)];
            const double quantity = 1 + int(rng.bounded(20));
            // Amounts are rounded to cents. Sales and sales returns also carry a selling price of
            // cost × 1.3 rounded to cents; other kinds carry 0.
            const double amount = std::round(price * quantity * 100) / 100;
            const double salePrice = sale ? std::round(price * 130) / 100 : 0;
            line.bindAll(
                {number, code(g), price, quantity, amount, salePrice, std::round(salePrice * quantity * 100) / 100});
            line.exec();
            line.reset();
        }
        written += count;
        // An assembly or disassembly also gets one product row at quantity 1, which is not counted
        // in written. The row is marked 入库 for an assembly and 出库 for a disassembly.
        if (k.hasProductRow()) {
            const int g = int(rng.bounded(data.goods));
            product.bindAll({number, code(g), costs[size_t(g)], 1.0, costs[size_t(g)],
                k.type() == QStringLiteral("货品组装") ? QStringLiteral("入库") : QStringLiteral("出库")});
            product.exec();
            product.reset();
        }
    }
}

} // namespace vrmx::bench
