// Orders 50 000 Chinese names in pinyin order two ways: with the collation
// (one callback per comparison) and with the sort-key function (one key per
// row, then byte comparisons).
#include "core/Database.h"
#include "core/DatabaseSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

using namespace vrmx;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    createDeliveredDatabase(dir.filePath(QStringLiteral("bench.mdb")), QStringLiteral("x"));
    const QString chars = QStringLiteral("张王李赵刘陈杨黄周吴徐孙胡朱高林何郭马罗梁宋郑谢韩唐冯于董萧程曹袁邓许傅沈曾彭吕苏卢蒋蔡贾丁魏薛叶阎余潘杜戴夏钟汪田任姜范方石姚谭廖邹熊金陆郝孔白崔康毛邱秦江史顾侯邵孟龙万段章钱汤尹黎易常武乔贺赖龚文");
    // The fixed seed gives the same 50 000 names on every run, so timings compare across runs.
    QRandomGenerator rng(42);
    {
        Transaction t;
        // Each name is four random characters plus its index, so all 50 000 are distinct; the one
        // transaction keeps the inserts from committing one by one.
        for (int i = 0; i < 50000; ++i) {
            QString name;
            for (int k = 0; k < 4; ++k)
                name += chars.at(int(rng.bounded(chars.size())));
            db::exec(QStringLiteral("INSERT INTO 来往单位资料 (单位名称) VALUES (?)"), {name + QString::number(i)});
        }
        t.commit();
    }
    // Stepping to the last row makes the query sort and return every row before the time is taken.
    auto run = [](const QString& sql) {
        QElapsedTimer timer;
        timer.start();
        Query q(sql);
        int n = 0;
        while (q.next())
            ++n;
        return timer.elapsed();
    };
    // The plain ordering is the baseline for the two pinyin orderings.
    const qint64 plain = run(QStringLiteral("SELECT 单位名称 FROM 来往单位资料 ORDER BY 单位名称"));
    const qint64 collate = run(QStringLiteral("SELECT 单位名称 FROM 来往单位资料 ORDER BY 单位名称 COLLATE vrmx_pinyin"));
    const qint64 key = run(QStringLiteral("SELECT 单位名称 FROM 来往单位资料 ORDER BY vrmx_pinyin_key(单位名称)"));
    QTextStream out(stdout);
    out << "rows=50000\n";
    out << "plain_ms=" << plain << " collate_ms=" << collate << " key_ms=" << key << "\n";
    Database::instance().close();
    return 0;
}
