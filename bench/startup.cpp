// Time from the start of vrmx6.4's start-up to its splash on the screen, on a
// database of 5 000 goods and 1 000 000 document lines: a child process runs
// the program's start-up (database, company name, splash) and reports when
// the splash has been painted; the parent times it from the process start.
#include "app/windows/WindowCatalog.h"
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/Schema.h"
#include "core/ui/Startup.h"
#include "core/ui/WindowRegistry.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <cstdio>
#include <vector>
#include <unistd.h>

using namespace vrmx;

namespace {

// With 100 000 documents of 10 lines each, the database holds 1 000 000 lines.
constexpr int kGoods = 5000;
constexpr int kDocuments = 100000;
constexpr int kLinesPerDocument = 10;

// The file name carries the schema version, so a database built for another schema version is not
// reused and a new one is built.
QString databaseFile()
{
    return QDir::temp().filePath(QStringLiteral("vrmx-bench-startup-v%1.mdb").arg(schema::Version));
}

// Built once and kept in the temporary folder: building takes far longer than a run.
void buildDatabase(const QString& path)
{
    // The database is built under a ".building" name and renamed only at the end. An interrupted
    // build therefore never leaves a file at `path` that main's exists check would take as
    // finished. The remove clears what such a build left behind.
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    createDeliveredDatabase(building, QStringLiteral("bench"));
    Transaction t;
    db::exec(QStringLiteral("INSERT INTO 公司资料 VALUES ('星河贸易')"));
    db::exec(QStringLiteral("INSERT INTO 仓库资料 (仓库名称) VALUES ('总仓')"));
    for (int g = 0; g < kGoods; ++g)
        db::exec(QStringLiteral("INSERT INTO 货品资料 (货品编码, 品名规格, 计量单位, 库存均价, 总库存量) VALUES (?, ?, '个', 1, 0)"),
                 {QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0')), QStringLiteral("货品%1").arg(g)});
    const QDate start(2020, 1, 1);
    int line = 0;
    for (int d = 0; d < kDocuments; ++d) {
        // There are 50 documents per day, numbered 0001 to 0050 within the day. For d = 123 the
        // date is 2020-01-03 and the number is CG-2020-01-03-0024.
        const QDate date = start.addDays(d / 50);
        const QString number = QStringLiteral("CG-%1-%2").arg(date.toString(Qt::ISODate)).arg(d % 50 + 1, 4, 10, QLatin1Char('0'));
        db::exec(QStringLiteral("INSERT INTO 库存业务 (单号, 日期, 仓库名称, 开单人, 业务类型, 出入库类型) "
                                "VALUES (?, ?, '总仓', '管理员', '采购收货', '入库')"),
                 {number, date});
        // `line` runs on across documents, so goods codes cycle through G00000 to G04999 and each
        // goods item gets 1 000 000 / 5 000 = 200 lines.
        for (int l = 0; l < kLinesPerDocument; ++l, ++line)
            db::exec(QStringLiteral("INSERT INTO 库存业务货品明细 VALUES (?, ?, 1, 1, 1, 0, 0)"),
                     {number, QStringLiteral("G%1").arg(line % kGoods, 5, 10, QLatin1Char('0'))});
    }
    t.commit();
    // The connection is closed before the rename gives the file its final name.
    Database::instance().close();
    QFile::rename(building, path);
}

// Starts its clock inside the child process. The splash callback prints the elapsed time and ends
// the process at once. If run() returns, the splash was never shown, and 1 is returned.
int child(const QString& database)
{
    QElapsedTimer clock;
    clock.start();
    app::registerMainProgramWindows(ui::WindowRegistry::instance());
    ui::Startup startup({QStringLiteral("vrmx6.4"), QStringLiteral("--database"), database});
    startup.onSplashShown = [&clock] {
        std::printf("splash %lld\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
        // _exit skips destructors and stdio flushing at exit, which is why stdout is flushed
        // explicitly just before it.
        _exit(0);
    };
    startup.run();
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // The same executable plays both roles. With "--child <database>" it runs the program's
    // start-up; otherwise it builds the database if needed and times child runs.
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        // The child uses offscreen only when neither an X nor a Wayland display is available, so a
        // real screen is used where there is one.
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]));
    }
    // The parent only launches processes and reads their output, so it needs no GUI application.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString database = databaseFile();
    if (!QFile::exists(database)) {
        out << "building " << database << " (" << kGoods << " goods, " << kDocuments * kLinesPerDocument
            << " lines)…" << Qt::endl;
        QElapsedTimer build;
        build.start();
        buildDatabase(database);
        out << "built in " << build.elapsed() / 1000.0 << " s" << Qt::endl;
    }

    std::vector<double> total;
    std::vector<double> inside;
    for (int run = 0; run < 7; ++run) {
        QProcess p;
        // The child's stderr goes straight to the parent's, while its stdout stays in the pipe
        // where the splash line is read.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), database});
        // This waits up to 30 s for the child's first output. `elapsed` is taken at that moment,
        // so it includes process launch as well as everything up to the splash.
        if (!p.waitForReadyRead(30000)) {
            out << "the child did not show the splash" << Qt::endl;
            return 1;
        }
        const qint64 elapsed = clock.elapsed();
        const QByteArray line = p.readLine().trimmed();
        // The child ends with _exit right after printing, so this wait normally returns soon.
        p.waitForFinished(10000);
        if (!line.startsWith("splash ")) {
            out << "unexpected child output: " << line << Qt::endl;
            return 1;
        }
        // mid(7) skips the seven characters of "splash ", leaving the child's in-process
        // milliseconds.
        const qint64 splash = line.mid(7).toLongLong();
        total.push_back(double(elapsed));
        inside.push_back(double(splash));
        out << "run " << run + 1 << ": " << elapsed << " ms from process start, " << splash
            << " ms inside the program" << Qt::endl;
    }
    // Medians of the seven runs are reported for both the from-launch and the in-process times.
    out << "startup_ms=" << qint64(bench::median(total)) << " inprocess_ms=" << qint64(bench::median(inside))
        << " lines=" << kDocuments * kLinesPerDocument << " goods=" << kGoods << Qt::endl;
    return 0;
}
