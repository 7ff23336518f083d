// The maintenance tool's repair on a database of about 250 MB (the large
// database of support/LargeDatabase.h: 1 300 000 document lines):
//
//   the repair of the sound file beside the file check it replaces (the
//   integrity and the foreign-key check), alternating, on the same file;
//   the rebuild of the file with a leaf of its document lines damaged (bytes
//   8 to 400 overwritten), with a leaf of their index by document damaged,
//   with the lines' root page zeroed (every leaf found by the pass over the
//   pages), and with ten of the lines' leaves damaged, beside the compaction (VACUUM) of
//   the sound file, each on a fresh copy; and, where the engine's shell is
//   installed, its own recovery (.recover into a new file) of the damaged
//   leaf and index page. The goals: a rebuild within 5 compactions for a
//   table page, 3 for an index page, faster than the engine's recovery, and
//   ten places at most one pass over the file's pages more than one.
//
// The last line: sound_repair_ms=… check_ms=… rebuild_ms=… index_rebuild_ms=…
// root_rebuild_ms=… many_rebuild_ms=… compact_ms=… rebuild_to_compact=R
// index_rebuild_to_compact=R recover_ms=… index_recover_ms=… (-1 without the
// shell) pass_ms=… (one read of every page of the file)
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
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <vector>

using namespace vrmx;
using namespace vrmx::bench;

namespace {

// The leaf pages of table or index `name`, in key order, as the engine's
// page statistics give them; and the root page.
QList<qint64> leavesOf(const QString& path, const QString& name)
{
    Database::instance().open(path);
    QList<qint64> out;
    for (const QString& page : db::texts(
             QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"), { name }))
        out << page.toLongLong();
    Database::instance().close();
    return out;
}

qint64 rootOf(const QString& path, const QString& name)
{
    Database::instance().open(path);
    const qint64 root
        = db::scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), { name }).toLongLong();
    Database::instance().close();
    return root;
}

// Bytes `from` to `to` of the page overwritten, as a disk that failed there.
void damage(const QString& path, qint64 page, int from = 8, int to = 400, char fill = '\x5a')
{
    QFile f(path);
    const QByteArray garbage(to - from + 1, fill);
    if (!f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * 4096 + from) || f.write(garbage) != garbage.size())
        qFatal("cannot damage the copy");
}

// The engine's own recovery of `damaged` into a new file, by its shell:
// its time in milliseconds, -1 where the shell is not installed.
double recoverMs(const QString& damaged, const QString& into)
{
    const QString shell = recoverShell();
    if (shell.isEmpty())
        return -1;
    QFile::remove(into);
    return msOf([&] {
        QProcess dump;
        QProcess load;
        dump.setStandardOutputProcess(&load);
        load.start(shell, { into });
        dump.start(shell, { damaged, QStringLiteral(".recover") });
        if (!dump.waitForFinished(-1) || !load.waitForFinished(-1) || load.exitCode() != 0)
            qFatal("the shell's recovery failed");
    });
}

// One read of every page of the file.
double passMs(const QString& path)
{
    return msOf([&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read the copy");
        QByteArray page(4096, Qt::Uninitialized);
        while (f.read(page.data(), page.size()) > 0) { }
    });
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

    // The damaged file rebuilt, beside the sound one compacted.
    const QString lines = QStringLiteral("库存业务货品明细");
    const QList<qint64> lineLeaves = leavesOf(database, lines);
    const QList<qint64> indexLeaves = leavesOf(database, QStringLiteral("库存业务货品明细_单号"));
    const qint64 linesRoot = rootOf(database, lines);
    const auto middle = [](const QList<qint64>& pages) { return pages.value(pages.size() / 2); };
    const auto damageLines = [&] { damage(copy, middle(lineLeaves)); };
    const auto damageIndex = [&] { damage(copy, middle(indexLeaves)); };
    const auto zeroRoot = [&] { damage(copy, linesRoot, 0, 4095, '\0'); };
    const auto damageMany = [&] {
        for (int n = 1; n <= 10; ++n)
            damage(copy, lineLeaves.value(lineLeaves.size() * n / 11));
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::vector<double> times;
    };
    std::vector<Case> cases { { "lines", damageLines, {} }, { "index", damageIndex, {} }, { "root", zeroRoot, {} },
        { "many", damageMany, {} } };
    const auto rebuild = [&](Case& c) {
        fresh();
        c.damage();
        qint64 lost = 0;
        c.times.push_back(msOf([&] {
            const maint::RepairOutcome outcome = maint::repair();
            for (const maint::RepairOutcome::Loss& loss : outcome.losses)
                if (loss.kind != maint::RepairOutcome::Loss::Kind::Renumbered
                    && loss.kind != maint::RepairOutcome::Loss::Kind::Emptied
                    && loss.kind != maint::RepairOutcome::Loss::Kind::Damaged)
                    lost += loss.rows;
        }));
        out << "damaged " << c.what << ": rebuild " << qint64(c.times.back()) << " ms (" << lost << " rows lost)"
            << Qt::endl;
    };
    std::vector<double> compactions;
    std::vector<double> passes;
    for (int run = 0; run < runs; ++run) {
        fresh();
        compactions.push_back(msOf([] { maint::compact(); }));
        out << "compaction " << qint64(compactions.back()) << " ms" << Qt::endl;
        passes.push_back(passMs(copy));
        for (Case& c : cases)
            rebuild(c);
    }

    // The engine's own recovery of the same damage, once each.
    const QString recovered = dir.filePath(QStringLiteral("recovered.db"));
    fresh();
    damageLines();
    const double recover = recoverMs(copy, recovered);
    fresh();
    damageIndex();
    const double indexRecover = recoverMs(copy, recovered);
    out << "the shell's recovery: lines " << qint64(recover) << " ms, index " << qint64(indexRecover) << " ms"
        << Qt::endl;

    const double compaction = median(compactions);
    const auto ms = [&](const char* what) {
        for (const Case& c : cases)
            if (qstrcmp(c.what, what) == 0)
                return median(c.times);
        return -1.0;
    };
    out << "sound_repair_ms=" << qint64(median(repairs)) << " check_ms=" << qint64(median(checks))
        << " rebuild_ms=" << qint64(ms("lines")) << " index_rebuild_ms=" << qint64(ms("index"))
        << " root_rebuild_ms=" << qint64(ms("root")) << " many_rebuild_ms=" << qint64(ms("many"))
        << " compact_ms=" << qint64(compaction)
        << " rebuild_to_compact=" << QString::number(ms("lines") / compaction, 'f', 2)
        << " index_rebuild_to_compact=" << QString::number(ms("index") / compaction, 'f', 2)
        << " recover_ms=" << qint64(recover) << " index_recover_ms=" << qint64(indexRecover)
        << " pass_ms=" << qint64(median(passes)) << Qt::endl;
    return 0;
}
