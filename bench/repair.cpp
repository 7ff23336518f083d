// The maintenance tool's repair on a database of about 200 MB (the large
// database of support/LargeDatabase.h: 1 300 000 document lines):
//
//   the repair of the sound file beside the file check it replaces (the
//   integrity and the foreign-key check), alternating, on the same file;
//   the rebuild of the file with a page of its document lines damaged (bytes
//   8 to 400 overwritten), and with a page of their index by document
//   damaged, beside the compaction (VACUUM) of the sound file, each on a
//   fresh copy. The rebuild's goal: no more than twice the compaction.
//
// The last line: sound_repair_ms=… check_ms=… rebuild_ms=… index_rebuild_ms=…
// compact_ms=… rebuild_to_compact=R index_rebuild_to_compact=R
//
//   repair [runs]
#include "maint/Repair.h"
#include "core/Database.h"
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

namespace {

// The leaf page halfway along table or index `name`, as the engine's page
// statistics give its leaves in key order.
qint64 middleLeafOf(const QString& path, const QString& name)
{
    Database::instance().open(path);
    const QStringList pages = db::texts(
        QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"), { name });
    Database::instance().close();
    return pages.value(pages.size() / 2).toLongLong();
}

// Bytes 8 to 400 of the page overwritten, as a disk that failed there.
void damage(const QString& path, qint64 page)
{
    QFile f(path);
    const QByteArray garbage(393, '\x5a');
    if (!f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * 4096 + 8) || f.write(garbage) != garbage.size())
        qFatal("cannot damage the copy");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    const QString database = largeDatabase(out);

    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("仓库管理.mdb"));
    const auto fresh = [&] {
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
        if (!QFile::copy(database, copy))
            qFatal("cannot copy the database");
    };
    Session::app().DBpath = copy;

    // The sound file: the repair's check beside the file check, alternating.
    fresh();
    std::vector<double> repairs;
    std::vector<double> checks;
    maint::findings();
    for (int run = 0; run < runs; ++run) {
        checks.push_back(msOf([] {
            if (!maint::findings().isEmpty())
                qFatal("the generated database is not sound");
        }));
        repairs.push_back(msOf([] {
            if (!maint::repair().damagedCopy.isEmpty())
                qFatal("the sound database was rebuilt");
        }));
        out << "sound: repair " << qint64(repairs.back()) << " ms, check " << qint64(checks.back()) << " ms"
            << Qt::endl;
    }

    // The damaged file rebuilt, beside the sound one compacted: a page of
    // the document lines (its rows lost, the table's indexes made anew), and
    // a page of their index by document (every row kept, that index alone
    // made anew).
    const qint64 linesPage = middleLeafOf(database, QStringLiteral("库存业务货品明细"));
    const qint64 indexPage = middleLeafOf(database, QStringLiteral("库存业务货品明细_单号"));
    std::vector<double> rebuilds;
    std::vector<double> indexRebuilds;
    std::vector<double> compactions;
    const auto rebuild = [&](qint64 page, std::vector<double>& times, const char* what) {
        fresh();
        damage(copy, page);
        qint64 lost = 0;
        times.push_back(msOf([&] {
            const maint::RepairOutcome outcome = maint::repair();
            for (const maint::RepairOutcome::Loss& loss : outcome.losses)
                lost += loss.rows;
        }));
        out << "damaged " << what << ": rebuild " << qint64(times.back()) << " ms (" << lost << " rows lost)"
            << Qt::endl;
    };
    for (int run = 0; run < runs; ++run) {
        fresh();
        compactions.push_back(msOf([] { maint::compact(); }));
        out << "compaction " << qint64(compactions.back()) << " ms" << Qt::endl;
        rebuild(linesPage, rebuilds, "lines");
        rebuild(indexPage, indexRebuilds, "index");
    }

    const double compaction = median(compactions);
    out << "sound_repair_ms=" << qint64(median(repairs)) << " check_ms=" << qint64(median(checks))
        << " rebuild_ms=" << qint64(median(rebuilds)) << " index_rebuild_ms=" << qint64(median(indexRebuilds))
        << " compact_ms=" << qint64(compaction)
        << " rebuild_to_compact=" << QString::number(median(rebuilds) / compaction, 'f', 2)
        << " index_rebuild_to_compact=" << QString::number(median(indexRebuilds) / compaction, 'f', 2) << Qt::endl;
    return 0;
}
