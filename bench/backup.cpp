// The maintenance tool's backup and restore of a database of about 200 MB
// (bench/support/LargeDatabase.h), alternating: the backup into a folder of
// its own, replacing the one before, then the restore from it.
//
// The last line: backup_ms=… restore_ms=…
//
//   backup [runs]
#include "core/Session.h"
#include "maint/DatabaseFile.h"
#include "support/BenchSupport.h"
#include "support/LargeDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <vector>

using namespace vrmx;
using namespace vrmx::bench;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    const QString database = largeDatabase(out);

    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("仓库管理.mdb"));
    if (!QFile::copy(database, copy))
        qFatal("cannot copy the database");
    Session::app().DBpath = copy;
    QDir(dir.path()).mkdir(QStringLiteral("备份"));
    const QString backup = dir.filePath(QStringLiteral("备份/") + maint::backupFileName());

    std::vector<double> backups;
    std::vector<double> restores;
    for (int run = 0; run < runs; ++run) {
        backups.push_back(msOf([&] { maint::backup(backup); }));
        restores.push_back(msOf([&] { maint::restore(backup); }));
        out << "backup " << qint64(backups.back()) << " ms, restore " << qint64(restores.back()) << " ms" << Qt::endl;
    }
    out << "backup_ms=" << qint64(median(backups)) << " restore_ms=" << qint64(median(restores)) << Qt::endl;
    return 0;
}
