// Saves documents through the save service on a database with a long
// history: 5 000 goods, 3 warehouses and 1 000 000 stored lines, of which
// 100 000 belong to one "hot" goods item. Prints the query plan of the
// per-goods sums, the time per 20-line document (median, 90th percentile) and
// per one-line document of the hot item.
//
//   post_documents [--cache-mb N] [folder]
//     folder       where the database is built (a temporary one by default)
//     --cache-mb   gives the connection a page cache of N MiB for the timed
//                  saves, to compare with the connection as the program opens it
#include "core/BusinessKind.h"
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/engine/SaveService.h"
#include "core/engine/StockFigures.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>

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
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall-clock time of one save (the commit's flush to disk included) and the
// processor time it took (without the waits for the disk).
struct Timing {
    std::vector<double> wall, cpu;
};

void timeSave(const SaveRequest& r, Timing& timing)
{
    QElapsedTimer timer;
    const double cpu = cpuMs();
    timer.start();
    const SaveResult s = saveDocument(r);
    timing.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    timing.cpu.push_back(cpuMs() - cpu);
    if (!s.saved())
        qFatal("save refused: %s", qPrintable(s.message.text));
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

    // 200 documents of 20 lines, receipts and deliveries in turn.
    Timing times;
    for (int d = 0; d < 200; ++d) {
        QStringList codes;
        for (int l = 0; l < 20; ++l)
            codes << code(1 + int(rng.bounded(GoodsCount - 1)));
        timeSave(document(d % 2 ? QStringLiteral("销售出货") : QStringLiteral("采购收货"), d % 30, codes, rng), times);
    }
    const double median = percentile(times.wall, 0.5);
    const double p90 = percentile(times.wall, 0.9);
    out << "20-line documents: n=200 median_ms=" << median << " p90_ms=" << p90
        << " max_ms=" << percentile(times.wall, 1.0) << " cpu_median_ms=" << percentile(times.cpu, 0.5) << "\n";

    // 20 one-line documents of the hot item: deliveries (checked) and receipts
    // (recomputing the average) in turn.
    Timing hot;
    for (int d = 0; d < 20; ++d)
        timeSave(document(d % 2 ? QStringLiteral("销售出货") : QStringLiteral("采购收货"), d, {Hot}, rng), hot);
    const double hotMedian = percentile(hot.wall, 0.5);
    out << "hot item documents: n=20 median_ms=" << hotMedian << " p90_ms=" << percentile(hot.wall, 0.9)
        << " max_ms=" << percentile(hot.wall, 1.0) << " cpu_median_ms=" << percentile(hot.cpu, 0.5) << "\n";

    Database::instance().close();
    out << "median_ms=" << QString::number(median, 'f', 2) << " p90_ms=" << QString::number(p90, 'f', 2)
        << " hot_ms=" << QString::number(hotMedian, 'f', 2) << "\n";
    return 0;
}
