// The maintenance tool's repair held to the oracle of the tests
// (tests/support/RepairOracle.h) over thousands of damages drawn from one
// seed, the damage kinds taken in turn: per kind the cases, the cases with a
// wrong verdict (refused among them), and the rows kept (of them, changed
// where nothing in the file shows it), lost (of them, whole in the damaged
// file), invented, untold and miscounted; beside them the engine's own
// recovery (.recover of the shell that ../shared/tools/recover-shell.sh
// builds, where it is present; VRMX_RECOVER_SHELL names another) of the
// same damaged file, by the same comparison: the pristine rows it gives back
// under their rowid with their values, and the rows it loses. Each kind's
// first case with a wrong verdict is printed as the test reruns it.
//
// The last line: cases=… failed=… refused=… kept=… unseen=… lost=… lost_whole=…
// invented=… untold=… miscounted=… recover_kept=… recover_lost=… (-1
// without the shell) ms=…
//
//   repair_oracle SEED [CASES]
#include "support/BenchSupport.h"
#include "support/RepairOracle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

using namespace vrmx;
using namespace vrmx::test;

namespace {

struct Figures {
    qint64 cases = 0;
    qint64 failed = 0;
    qint64 refused = 0;
    qint64 kept = 0;
    qint64 unseen = 0;
    qint64 lost = 0;
    qint64 lostWhole = 0;
    qint64 invented = 0;
    qint64 untold = 0;
    qint64 miscounted = 0;
    qint64 recoverKept = 0;
    qint64 recoverLost = 0;
    QString firstFailure;

    void add(const Figures& o)
    {
        cases += o.cases;
        failed += o.failed;
        refused += o.refused;
        kept += o.kept;
        unseen += o.unseen;
        lost += o.lost;
        lostWhole += o.lostWhole;
        invented += o.invented;
        untold += o.untold;
        miscounted += o.miscounted;
        recoverKept += o.recoverKept;
        recoverLost += o.recoverLost;
    }
};

// The engine's own recovery of a damaged file into a new one by its shell,
// running beside the repair from when it is made until tally() asks for it.
class Recovery {
public:
    Recovery(const QString& shell, const QString& damaged, const QString& into)
        : m_into(into)
    {
        QFile::remove(into);
        m_dump.setStandardOutputProcess(&m_load);
        m_dump.setStandardErrorFile(QProcess::nullDevice());
        m_load.setStandardErrorFile(QProcess::nullDevice());
        m_load.setStandardOutputFile(QProcess::nullDevice());
        m_load.start(shell, { into });
        m_dump.start(shell, { damaged, QStringLiteral(".recover") });
    }

    // The pristine rows it gave back; a recovery that failed loses every row.
    oracle::Tally tally(const oracle::Fixture& fixture, qint64 pristineRows)
    {
        const bool done = m_dump.waitForFinished(120000) && m_load.waitForFinished(120000) && QFileInfo::exists(m_into);
        return done ? oracle::tally(fixture, m_into) : oracle::Tally { 0, pristineRows };
    }

private:
    QString m_into;
    QProcess m_dump;
    QProcess m_load;
};

QString row(const QString& name, const Figures& f, bool withRecovery)
{
    QString line = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                       .arg(name, -58)
                       .arg(f.cases, 6)
                       .arg(f.failed, 6)
                       .arg(f.refused, 4)
                       .arg(f.kept, 9)
                       .arg(f.unseen, 6)
                       .arg(f.lost, 8)
                       .arg(f.lostWhole, 7)
                       .arg(f.invented, 8)
                       .arg(f.untold, 7)
                       .arg(f.miscounted, 7);
    if (withRecovery)
        line += QStringLiteral(" | %1 %2").arg(f.recoverKept, 9).arg(f.recoverLost, 8);
    return line;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "repair_oracle SEED [CASES]" << Qt::endl;
        return 2;
    }
    const quint32 seed = QString::fromLocal8Bit(argv[1]).toUInt();
    const int cases = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3000;

    QTemporaryDir dir;
    QString error;
    const oracle::Fixture fixture = oracle::Fixture::build(dir.path(), error);
    if (!error.isEmpty())
        qFatal("the fixture: %s", qPrintable(error));
    const QString shell = bench::recoverShell();
    out << "pristine file: " << fixture.map.pageCount << " pages of " << fixture.pageSize() << " bytes; recovery by "
        << (shell.isEmpty() ? QStringLiteral("no shell (run ../shared/tools/recover-shell.sh)") : shell) << Qt::endl;

    qint64 pristineRows = 0;
    for (const QString& table : fixture.tables)
        pristineRows += fixture.rowsOf(table).size();
    QList<const oracle::DamageKind*> kinds;
    for (const oracle::DamageKind& kind : oracle::catalogue())
        if (oracle::damage(fixture, kind, oracle::caseSeed(seed, kind.name, 0)))
            kinds << &kind;

    const QString folder = dir.filePath(QStringLiteral("case"));
    const QString recovered = dir.filePath(QStringLiteral("recovered.db"));
    QMap<QString, Figures> byKind;
    // Each kind of wrong verdict: the damage kinds it came from, how often,
    // and its first case.
    struct Fault {
        QMap<QString, int> kinds;
        QString first;
    };
    QMap<QString, Fault> byFault;
    const double ms = bench::msOf([&] {
        for (int i = 0; i < cases; ++i) {
            const oracle::DamageKind& kind = *kinds.at(i % kinds.size());
            const quint32 caseSeed = oracle::caseSeed(seed, kind.name, i / int(kinds.size()));
            const auto damaged = oracle::damage(fixture, kind, caseSeed);
            if (!damaged)
                continue;
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            std::optional<Recovery> recovery;
            if (!shell.isEmpty()) {
                const QString copy = dir.filePath(QStringLiteral("damaged.db"));
                QFile::remove(copy);
                QFile file(copy);
                if (!file.open(QIODevice::WriteOnly) || file.write(damaged->bytes) != damaged->bytes.size())
                    qFatal("cannot write the damaged file");
                file.close();
                recovery.emplace(shell, copy, recovered);
            }
            const oracle::Verdict verdict = oracle::judge(fixture, damaged->bytes, folder);
            Figures f;
            f.cases = 1;
            f.failed = verdict.failed() ? 1 : 0;
            f.refused = verdict.refused ? 1 : 0;
            for (const oracle::TableVerdict& t : verdict.tables) {
                f.kept += t.kept;
                f.unseen += t.unseen;
                f.lost += t.lost;
                f.lostWhole += t.lostWhole;
                f.invented += t.invented;
                f.untold += t.untold;
                f.miscounted += t.miscounted;
            }
            if (verdict.refused)
                f.lost = pristineRows;
            if (recovery) {
                const oracle::Tally t = recovery->tally(fixture, pristineRows);
                f.recoverKept = t.kept;
                f.recoverLost = t.lost;
            }
            for (const QString& fault : verdict.faultClasses()) {
                Fault& entry = byFault[fault];
                ++entry.kinds[kind.name];
                if (entry.first.isEmpty())
                    entry.first = QStringLiteral("%1@%2").arg(kind.name).arg(caseSeed);
            }
            Figures& k = byKind[kind.name];
            if (f.failed && k.firstFailure.isEmpty())
                k.firstFailure = QStringLiteral("%1@%2").arg(kind.name).arg(caseSeed);
            k.add(f);
            if ((i + 1) % 100 == 0)
                out << (i + 1) << " cases" << Qt::endl;
        }
    });

    const bool withRecovery = !shell.isEmpty();
    out << Qt::endl
        << QStringLiteral("%1  cases failed ref      kept unseen     lost   whole invented  untold miscnt%2")
               .arg(QStringLiteral("kind"), -58)
               .arg(withRecovery ? QStringLiteral(" | rec. kept rec. lost") : QString())
        << Qt::endl;
    Figures total;
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) {
        out << row(it.key(), it.value(), withRecovery) << Qt::endl;
        total.add(it.value());
    }
    out << row(QStringLiteral("all"), total, withRecovery) << Qt::endl << Qt::endl;
    out << "wrong verdicts by kind: cases, the damage kinds they came from, the first case" << Qt::endl;
    for (auto it = byFault.cbegin(); it != byFault.cend(); ++it) {
        QStringList kinds;
        int cases = 0;
        for (auto k = it->kinds.cbegin(); k != it->kinds.cend(); ++k) {
            kinds << QStringLiteral("%1 ×%2").arg(k.key()).arg(k.value());
            cases += k.value();
        }
        out << "  " << it.key() << ": " << cases << " cases (" << kinds.join(QStringLiteral("; ")) << "); e.g. "
            << it->first << Qt::endl;
    }
    out << Qt::endl;
    out << "first case of each kind with a wrong verdict (VRMX_ORACLE_CASE='…' tests/TestMaintRepairOracle):"
        << Qt::endl;
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
        if (!it->firstFailure.isEmpty())
            out << "  " << it->firstFailure << Qt::endl;
    out << "cases=" << total.cases << " failed=" << total.failed << " refused=" << total.refused
        << " kept=" << total.kept << " unseen=" << total.unseen << " lost=" << total.lost
        << " lost_whole=" << total.lostWhole << " invented=" << total.invented << " untold=" << total.untold
        << " miscounted=" << total.miscounted << " recover_kept=" << (withRecovery ? total.recoverKept : -1)
        << " recover_lost=" << (withRecovery ? total.recoverLost : -1) << " ms=" << qint64(ms) << Qt::endl;
    return 0;
}
