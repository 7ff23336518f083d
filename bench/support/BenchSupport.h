#pragma once

// What the benchmark programs share: figures over runs and the database they
// time on.

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace vrmx::bench {

// The figure below which the share `p` of the figures lie (0.5 the median,
// 1.0 the largest).
double percentile(std::vector<double> figures, double p);
inline double median(std::vector<double> figures)
{
    return percentile(std::move(figures), 0.5);
}

// The time in milliseconds of one run of `run`.
double msOf(const std::function<void()>& run);

// The median time in milliseconds of `runs` runs of `run`, after one run
// that warms up (the pages in the cache, the statements prepared).
double medianMs(int runs, const std::function<void()>& run);

// The engine's shell with its page table, which its recovery needs
// (Debian's lacks it): VRMX_RECOVER_SHELL, else the one
// ../shared/tools/recover-shell.sh builds into the user's cache; empty
// where neither is there.
QString recoverShell();

// A delivered database "仓库管理.mdb" in a temporary folder, open as the
// connection, filled by `fill` in one transaction, with the administrator
// logged in. Prints how long the filling of its `goods` goods items took.
class GoodsDatabase {
public:
    GoodsDatabase(int goods, const std::function<void()>& fill);
    QString path() const;

private:
    QTemporaryDir m_dir;
};

} // namespace vrmx::bench
