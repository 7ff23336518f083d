/*
 * Provides the benchmarks' shared timing helpers and the database they time on. percentile sorts
 * its own copy and picks a rounded index, msOf times one call, and medianMs warms up once and then
 * takes the median of timed calls. GoodsDatabase creates and fills a delivered database in its own
 * temporary folder, then logs in the administrator. recoverShell looks for an executable recovery
 * shell named by an environment variable or built into the user's cache.
 */
#include "BenchSupport.h"

#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace vrmx::bench {

double percentile(std::vector<double> figures, double p)
{
    std::sort(figures.begin(), figures.end());
    // The index is p * (n - 1) rounded half up, clamped to the last figure. For 4 figures and p =
    // 0.5 it is 0.5 * 3 + 0.5 = 2, the upper of the two middle figures. At least one figure is
    // needed.
    const size_t i = std::min(figures.size() - 1, size_t(p * double(figures.size() - 1) + 0.5));
    return figures[i];
}

double msOf(const std::function<void()>& run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

double medianMs(int runs, const std::function<void()>& run)
{
    // The first run is not timed.
    run();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(msOf(run));
    return median(times);
}

GoodsDatabase::GoodsDatabase(int goods, const std::function<void()>& fill)
{
    QElapsedTimer build;
    build.start();
    createDeliveredDatabase(path(), QStringLiteral("bench"));
    Transaction t;
    fill();
    t.commit();
    std::printf("database of %d goods built in %lld ms\n", goods, build.elapsed());
    // The administrator is logged in only after the fill has been committed.
    Session::app().YHname = Session::adminName();
}

QString GoodsDatabase::path() const
{
    return m_dir.filePath(QStringLiteral("仓库管理.mdb"));
}

QString recoverShell()
{
    const QString named = qEnvironmentVariable("VRMX_RECOVER_SHELL");
    // A named shell that is not executable gives an empty result; the cache is not tried in that
    // case.
    if (!named.isEmpty())
        return QFileInfo(named).isExecutable() ? named : QString();
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString built = cache + QStringLiteral("/recover-shell/sqlite3-recover");
    return QFileInfo(built).isExecutable() ? built : QString();
}

} // namespace vrmx::bench
