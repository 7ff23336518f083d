// Saves documents through the save service on a database with a long
// history: 5 000 goods, 3 warehouses and 1 000 000 stored lines, of which
// 100 000 belong to one "hot" goods item. Prints the query plan of the
// per-goods sums and, for 20-line documents and for one-line documents of the
// hot item, the time of a save beside its floor: the bare SQL of the same save
// (the same statements, prepared once, stepped by hand) on the same file,
// timed in the same run in alternating rounds, and their ratio. The last line
// holds the figures as key=value pairs.
//
//   post_documents [--cache-mb N] [folder]
//     folder       where the database is built (a temporary one by default)
//     --cache-mb   gives the connection a page cache of N MiB for the timed
//                  saves, to compare with the connection as the program opens it
#include "core/BusinessKind.h"
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/Schema.h"
#include "core/engine/SaveService.h"
#include "core/engine/StockFigures.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <string>

using namespace vrmx;
using namespace vrmx::engine;
using bench::percentile;

namespace {

constexpr int GoodsCount = 5000;
constexpr int Documents = 50000;
constexpr int LinesPerDocument = 20;  // two of them the hot item's: 100 000 lines
const QString Hot = QStringLiteral("G0000");
const QStringList Warehouses = {QStringLiteral("一号仓"), QStringLiteral("二号仓"), QStringLiteral("三号仓")};

QString code(int i)
{
    return QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The stored history, written directly in one transaction.
void buildHistory(QRandomGenerator& rng)
{
    Transaction t;
    for (const QString& w : Warehouses)
        db::exec(QStringLiteral("INSERT INTO 仓库资料 (仓库名称) VALUES (?)"), {w});
    Query goods(QStringLiteral("INSERT INTO 货品资料 (货品编码, 品名规格, 计量单位, 库存均价, 总库存量) VALUES (?, ?, '个', 5, 3e6)"));
    Query stock(QStringLiteral("INSERT INTO 分仓期初 VALUES (?, ?, 1e6, 5, 1e6)"));
    for (int i = 0; i < GoodsCount; ++i) {
        goods.bindAll({code(i), QStringLiteral("货品%1").arg(i)});
        goods.exec();
        goods.reset();
        for (const QString& w : Warehouses) {
            stock.bindAll({w, code(i)});
            stock.exec();
            stock.reset();
        }
    }
    struct Mix {
        const char* type;
        int weight;
    };
    const Mix mix[] = {{"采购收货", 30}, {"销售出货", 40}, {"销售退货", 5}, {"仓库调拨", 10},
                       {"领用出库", 8},  {"库存盘点", 5},  {"货品组装", 2}};
    Query header(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 对方单位, 开单人, 业务类型, 出入库类型) "
                                "VALUES (?, ?, ?, ?, '管理员', ?, ?)"));
    Query line(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, ?, ?, ?, ?, ?)"));
    Query product(QStringLiteral("INSERT INTO 组装货品明细 VALUES (?, ?, 5, 1, 5, '入库')"));
    QHash<QString, int> running;
    const QDate first(2023, 1, 1);
    for (int d = 0; d < Documents; ++d) {
        int pick = int(rng.bounded(100));
        const Mix* m = mix;
        while (pick >= m->weight)
            pick -= m->weight, ++m;
        const BusinessKind& k = *kinds::byType(QString::fromUtf8(m->type));
        const QDate date = first.addDays(d * 365 / Documents);
        const QString key = k.prefix() + date.toString(Qt::ISODate);
        const QString number = QStringLiteral("%1-%2-%3")
                                   .arg(k.prefix(), date.toString(Qt::ISODate))
                                   .arg(++running[key], 4, 10, QLatin1Char('0'));
        const int w = int(rng.bounded(3));
        const QString partner = k.counterparty == Counterparty::DestinationWarehouse ? Warehouses[(w + 1) % 3]
                                                                                      : QStringLiteral("单位%1").arg(rng.bounded(500));
        header.bindAll({number, date, Warehouses[w], partner, k.type(), k.directionText()});
        header.exec();
        header.reset();
        for (int l = 0; l < LinesPerDocument; ++l) {
            const QString c = l < 2 ? Hot : code(1 + int(rng.bounded(GoodsCount - 1)));
            const double q = k.stockCheck == StockCheck::NegatedLines ? -1 : 1 + int(rng.bounded(5));
            line.bindAll({number, c, 5.0, q, 5.0 * q, 0, 0});
            line.exec();
            line.reset();
        }
        if (k.hasProductRow()) {
            product.bindAll({number, code(1 + int(rng.bounded(GoodsCount - 1)))});
            product.exec();
            product.reset();
        }
    }
    t.commit();
}

SaveRequest document(const QString& type, int day, const QStringList& codes, QRandomGenerator& rng)
{
    SaveRequest r;
    r.kind = kinds::byType(type);
    r.date = QDate(2024, 1, 1).addDays(day);
    r.warehouse = Warehouses[int(rng.bounded(3))];
    r.partner = QStringLiteral("单位1");
    r.issuer = QStringLiteral("管理员");
    for (const QString& c : codes) {
        const double q = 1 + int(rng.bounded(5));
        r.lines.push_back({c, c, 6.5, q, 6.5 * q});
    }
    return r;
}

double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall-clock time of one save (the commit's flush to disk included) and the
// processor time it took (without the waits for the disk).
struct Timing {
    std::vector<double> wall, cpu;

    void add(const std::function<void()>& save)
    {
        QElapsedTimer timer;
        const double cpu0 = cpuMs();
        timer.start();
        save();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - cpu0);
    }
};

QString saveThroughService(const SaveRequest& r)
{
    const SaveResult s = saveDocument(r);
    if (!s.saved())
        qFatal("save refused: %s", qPrintable(s.message.text));
    return s.number;
}

// A stored document as text, without its number: its header and its lines in order.
QStringList stored(const QString& number)
{
    QStringList cells;
    const auto read = [&](const QString& sql) {
        for (Query q(sql, { number }); q.next();)
            for (int c = 0; c < q.columnCount(); ++c)
                cells << q.text(c);
    };
    read(QStringLiteral("SELECT 日期, 仓库名称, 对方单位, 开单人, 业务类型, 出入库类型, 备注, 原始单号 "
                        "FROM 库存业务 WHERE 单号 = ?"));
    read(QStringLiteral("SELECT 货品编码, 单价, 数量, 金额, 售价, 销售金额 FROM 库存业务货品明细 "
                        "WHERE 单号 = ? ORDER BY rowid"));
    return cells;
}

// One statement of the floor, prepared once on the program's connection.
class Statement {
public:
    explicit Statement(const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(
                handle(), utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr)
            != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(handle()));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& text(int i, const std::string& v)
    {
        sqlite3_bind_text(m_stmt, i, v.data(), int(v.size()), SQLITE_STATIC);
        return *this;
    }
    Statement& real(int i, double v)
    {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    Statement& null(int i)
    {
        sqlite3_bind_null(m_stmt, i);
        return *this;
    }
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            qFatal("floor: %s", sqlite3_errmsg(handle()));
        return rc == SQLITE_ROW;
    }
    // Runs to the end; the rows changed.
    int run()
    {
        while (step()) { }
        sqlite3_reset(m_stmt);
        return sqlite3_changes(handle());
    }
    void reset() { sqlite3_reset(m_stmt); }
    double column(int i) const { return sqlite3_column_double(m_stmt, i); }
    std::string columnText(int i) const
    {
        return { reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
            size_t(sqlite3_column_bytes(m_stmt, i)) };
    }

private:
    static sqlite3* handle() { return Database::instance().handle(); }
    sqlite3_stmt* m_stmt = nullptr;
};

void execFloor(const char* sql)
{
    if (sqlite3_exec(Database::instance().handle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("floor: %s", sqlite3_errmsg(Database::instance().handle()));
}

// The bare SQL of a new receipt or delivery as the save writes it: the
// negative-stock setting, the number, the header, the lines (a delivery's with
// the goods' average cost), and per goods code its stock row, its figures and
// the two updates; a delivery's stock checked from the figures; one commit.
class Floor {
public:
    // Saves `r` and returns its number.
    std::string save(const SaveRequest& r)
    {
        const BusinessKind& k = *r.kind;
        const std::string type = k.type().toStdString();
        const std::string date = r.date.toString(Qt::ISODate).toStdString();
        const std::string warehouse = r.warehouse.toStdString();
        const std::string partner = r.partner.toStdString();
        const std::string issuer = r.issuer.toStdString();
        const std::string direction = k.directionText().toStdString();

        execFloor("BEGIN IMMEDIATE");
        m_property.text(1, m_allowNegative);
        const bool check = k.stockCheck != StockCheck::None && !(m_property.step() && m_property.column(0) != 0);
        m_property.reset();

        m_last.text(1, type).text(2, date);
        int running = 1;
        if (m_last.step()) {
            const std::string last = m_last.columnText(0);
            running = std::atoi(last.c_str() + last.size() - 4) + 1;
        }
        m_last.reset();
        char numberText[64];
        std::snprintf(
            numberText, sizeof numberText, "%s-%s-%04d", k.prefix().toStdString().c_str(), date.c_str(), running);
        const std::string number = numberText;
        m_header.text(1, number).text(2, date).text(3, warehouse).text(4, partner).text(5, issuer).text(6, type);
        m_header.text(7, direction).null(8).null(9).run();

        std::vector<std::string> codes;
        for (const DocLine& l : r.lines) {
            const std::string c = l.code.toStdString();
            if (k.isSales()) {
                m_cost.text(1, c);
                const double cost = m_cost.step() ? m_cost.column(0) : 0;
                m_cost.reset();
                m_line.text(1, number).text(2, c).real(3, cost).real(4, *l.quantity);
                m_line.real(5, cents(cost * *l.quantity)).real(6, *l.price).real(7, cents(*l.amount)).run();
            } else {
                m_line.text(1, number).text(2, c).real(3, *l.price).real(4, *l.quantity);
                m_line.real(5, cents(*l.amount)).real(6, 0).real(7, 0).run();
            }
            if (std::find(codes.begin(), codes.end(), c) == codes.end())
                codes.push_back(c);
        }

        for (const std::string& c : codes) {
            const bool created = m_stockRow.text(1, warehouse).text(2, c).run() > 0;
            m_figures.text(1, c).text(3, warehouse);
            double quantity = 0, stock = 0, rows = 0;
            std::int64_t value = 0;
            while (m_figures.step()) {
                quantity += m_figures.column(0);
                value += std::llround(m_figures.column(1) * Money::Scale);
                stock += m_figures.column(2);
                rows += m_figures.column(3);
            }
            m_figures.reset();
            m_goods.real(1, quantity);
            if (k.recomputesAverage && std::fabs(quantity) > QuantityTolerance)
                m_goods.real(2, double(value) / Money::Scale / quantity);
            else
                m_goods.null(2);
            m_goods.text(3, c).run();
            m_place.real(1, stock).text(2, c).text(3, warehouse).run();
            // A delivery takes from what the warehouse held before it.
            if (check && (created || rows == 0 || stock < -QuantityTolerance))
                qFatal("floor: %s short", c.c_str());
        }
        execFloor("COMMIT");
        return number;
    }

private:
    static double cents(double v) { return std::round(v * 100) / 100; }

    std::string m_allowNegative = dbprop::AllowNegativeStock.toStdString();
    Statement m_property { QStringLiteral("SELECT 属性值 FROM 数据库属性 WHERE 属性名 = ?") };
    Statement m_last { QStringLiteral(
        "SELECT 单号 FROM 库存业务 WHERE 业务类型 = ? AND 日期 = ? ORDER BY 单号 DESC LIMIT 1") };
    Statement m_header { QStringLiteral(
        "INSERT INTO 库存业务 (单号, 日期, 仓库名称, 对方单位, 开单人, 业务类型, 出入库类型, "
        "备注, 原始单号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)") };
    Statement m_cost { QStringLiteral("SELECT 库存均价 FROM 货品资料 WHERE 货品编码 = ?") };
    Statement m_line { QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, ?, ?, ?, ?, ?)") };
    Statement m_stockRow { QStringLiteral(
        "INSERT INTO 分仓期初 (仓库名称, 货品编码, 期初库存, 期初库存均价, 当前库存量) "
        "VALUES (?, ?, 0, 0, 0) ON CONFLICT (仓库名称, 货品编码) DO NOTHING") };
    Statement m_figures { goodsFiguresSql(1) };
    Statement m_goods { QStringLiteral("UPDATE 货品资料 SET 总库存量 = coalesce(?, 总库存量), "
                                       "库存均价 = coalesce(?, 库存均价) WHERE 货品编码 = ?") };
    Statement m_place { QStringLiteral("UPDATE 分仓期初 SET 当前库存量 = ? WHERE 货品编码 = ? AND 仓库名称 = ?") };
};

// Saves each of `documents` through the service and through the floor, one
// round per document, the round's first save alternating; checks that both
// stored the same document; prints the medians and the round's ratio (the
// save's time over its floor's, the two run back to back on the same
// document, so a change in the machine's load touches both): its median is
// the figure that counts, beside the ratio of the two medians.
struct Comparison {
    double median, floor, ratio;
};

Comparison compare(const char* name, const std::vector<SaveRequest>& documents, Floor& floor, QTextStream& out)
{
    Timing product, bare;
    for (size_t i = 0; i < documents.size(); ++i) {
        const SaveRequest& r = documents[i];
        QString ours, theirs;
        const auto saveOurs = [&] { ours = saveThroughService(r); };
        const auto saveBare = [&] { theirs = QString::fromStdString(floor.save(r)); };
        if (i % 2 == 0) {
            product.add(saveOurs);
            bare.add(saveBare);
        } else {
            bare.add(saveBare);
            product.add(saveOurs);
        }
        if (stored(ours) != stored(theirs))
            qFatal("the floor stored %s other than the save stored %s", qPrintable(theirs), qPrintable(ours));
    }
    std::vector<double> rounds, cpuRounds;
    for (size_t i = 0; i < documents.size(); ++i) {
        rounds.push_back(product.wall[i] / bare.wall[i]);
        cpuRounds.push_back(product.cpu[i] / bare.cpu[i]);
    }
    Comparison c { percentile(product.wall, 0.5), percentile(bare.wall, 0.5), percentile(rounds, 0.5) };
    const auto f2 = [](double v) { return QString::number(v, 'f', 2); };
    out << name << ": n=" << documents.size() << " median_ms=" << f2(c.median) << " floor_ms=" << f2(c.floor)
        << " ratio=" << f2(c.ratio) << " (ratio of the medians " << f2(c.median / c.floor) << ")"
        << " p90_ms=" << f2(percentile(product.wall, 0.9)) << " floor_p90_ms=" << f2(percentile(bare.wall, 0.9))
        << " cpu_median_ms=" << f2(percentile(product.cpu, 0.5)) << " cpu_floor_ms=" << f2(percentile(bare.cpu, 0.5))
        << " cpu_ratio=" << f2(percentile(cpuRounds, 0.5)) << "\n";
    out.flush();
    return c;
}

// The figures that the last saves of `documents` left stored for their goods
// are what the stored documents give.
void checkFigures(const std::vector<SaveRequest>& documents)
{
    for (const SaveRequest& r : documents) {
        for (const DocLine& l : r.lines) {
            const GoodsFigures f = goodsFigures(l.code, { r.warehouse });
            const double total
                = db::scalar(QStringLiteral("SELECT 总库存量 FROM 货品资料 WHERE 货品编码 = ?"), { l.code }).toDouble();
            const double stock
                = db::scalar(QStringLiteral("SELECT 当前库存量 FROM 分仓期初 WHERE 货品编码 = ? AND 仓库名称 = ?"),
                    { l.code, r.warehouse })
                      .toDouble();
            if (std::fabs(total - f.quantity) > QuantityTolerance
                || std::fabs(stock - f.places.front().stock) > QuantityTolerance)
                qFatal("figures of %s in %s: %f and %f stored, %f and %f computed", qPrintable(l.code),
                    qPrintable(r.warehouse), total, stock, f.quantity, f.places.front().stock);
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir tmp;
    QStringList args = app.arguments().mid(1);
    int cacheMb = 0;
    if (args.size() >= 2 && args.front() == QLatin1String("--cache-mb")) {
        cacheMb = args.at(1).toInt();
        args = args.mid(2);
    }
    const QString folder = args.isEmpty() ? tmp.path() : args.front();
    const QString path = QDir(folder).filePath(QStringLiteral("bench.mdb"));
    QFile::remove(path);
    QRandomGenerator rng(7);

    QElapsedTimer build;
    build.start();
    createDeliveredDatabase(path, QStringLiteral("x"));
    buildHistory(rng);
    out << "built goods=" << GoodsCount << " warehouses=3 lines="
        << db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细")).toLongLong() << " hot_lines="
        << db::scalar(QStringLiteral("SELECT count(*) FROM 库存业务货品明细 WHERE 货品编码 = ?"), {Hot}).toLongLong()
        << " in " << build.elapsed() / 1000 << " s\n";
    // A fresh connection, as the program has after start-up.
    Database::instance().close();
    Database::instance().open(path);
    if (cacheMb > 0) {
        Database::instance().execScript(QStringLiteral("PRAGMA cache_size = -%1;").arg(cacheMb * 1024));
        out << "page cache " << cacheMb << " MiB\n";
    }

    out << "query plan of the per-goods sums:\n";
    {
        Query plan(QStringLiteral("EXPLAIN QUERY PLAN ") + goodsFiguresSql(2));
        while (plan.next())
            out << "  " << plan.text(3) << "\n";
    }
    out.flush();

    Comparison lines, hot;
    {
        Floor floor;
        // 200 documents of 20 lines, receipts and deliveries in turn.
        std::vector<SaveRequest> documents;
        for (int d = 0; d < 200; ++d) {
            QStringList codes;
            for (int l = 0; l < 20; ++l)
                codes << code(1 + int(rng.bounded(GoodsCount - 1)));
            documents.push_back(
                document(d / 2 % 2 ? QStringLiteral("销售出货") : QStringLiteral("采购收货"), d % 30, codes, rng));
        }
        lines = compare("20-line documents", documents, floor, out);
        checkFigures({ documents.end() - 2, documents.end() });

        // One-line documents of the hot item: deliveries (checked) and receipts
        // (recomputing the average) in turn.
        documents.clear();
        for (int d = 0; d < 100; ++d)
            documents.push_back(
                document(d / 2 % 2 ? QStringLiteral("销售出货") : QStringLiteral("采购收货"), d, { Hot }, rng));
        hot = compare("hot item documents", documents, floor, out);
        checkFigures({ documents.end() - 1, documents.end() });
    }

    Database::instance().close();
    const auto f2 = [](double v) { return QString::number(v, 'f', 2); };
    out << "median_ms=" << f2(lines.median) << " floor_ms=" << f2(lines.floor) << " ratio=" << f2(lines.ratio)
        << " hot_ms=" << f2(hot.median) << " hot_floor_ms=" << f2(hot.floor) << " hot_ratio=" << f2(hot.ratio) << "\n";
    return 0;
}
