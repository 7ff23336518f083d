// A report never holds the file against another program: every computation,
// print and export of every family reads without the write lock (its TEMP
// work tables are the connection's own), so a report computes while another
// program holds a write transaction, and another program can begin a save
// while a report computes.
#include "core/BusinessKind.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/report/Export.h"
#include "core/report/ReportSource.h"
#include "reports/PeriodReport.h"
#include "stock/DocumentSearch.h"
#include "stock/StockLists.h"
#include "stock/StockReports.h"
#include "support/PeriodReportFixture.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>

using namespace vrmx;
using namespace vrmx::test;

namespace {

const QDate D1(2024, 3, 1);
const QDate D2(2024, 3, 31);

// Another program's connection to the file.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherProgram() { sqlite3_close(m_handle); }
    // Runs a statement without waiting for the file.
    int run(const char* sql) { return sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* m_handle = nullptr;
};

struct ReportRun {
    QString name;
    std::function<void()> run;
};

// One run of every report family: the stock reports' fills, prints and
// exports, the current-stock lists, the document search, and the period
// reports by partner and by goods with their work tables, prints and exports.
std::vector<ReportRun> reportRuns()
{
    std::vector<ReportRun> runs;
    QString store = QStringLiteral("总仓");
    for (const stock::StockReportForm& f : stock::stockReportForms()) {
        runs.push_back(
            { f.window, [&f, store] {
                 const stock::StockReportRun run { store, QStringLiteral("五金"), D1, D2, QStringLiteral("G1") };
                 qint64 JLpos = 0;
                 QVERIFY(f.fill(run, JLpos).grid.dataRowCount() > 0);
                 const stock::BoundSelect rows = f.printRows(run);
                 const report::Layout rp = f.layout(run);
                 auto rs = report::DE2().open(rp.command(), rows.sql, rows.params);
                 if (f.exportRows) {
                     QTemporaryDir out;
                     const stock::BoundSelect x = f.exportRows(run);
                     report::writeWorkbook(out.path(), x.sql, x.params, f.exportSheet);
                 }
             } });
    }
    for (const stock::StockList& l : stock::stockLists())
        runs.push_back({ l.form(), [&l] {
                            report::ReportGrid grid = l.emptyGrid();
                            stock::appendRows(grid, l.query(stock::allStockEntry()));
                        } });
    runs.push_back({ QStringLiteral("frm查找单据"), [] {
                        report::ReportGrid grid(6, 1);
                        QVERIFY(stock::appendDocuments(grid, { &kinds::purchaseReceipt(), std::nullopt }) > 0);
                    } });
    for (const reports::PeriodReportForm& f : reports::periodReportForms())
        runs.push_back({ f.window, [&f] {
                            reports::ReportRun run = f.period == reports::PeriodKind::Year
                                ? reports::ReportRun::ofYear(2024)
                                : reports::ReportRun::range(D1, D2);
                            run.partner = QStringLiteral("丙客户");
                            const reports::ReportResult result = reports::compute(f, run);
                            reports::refillWorkTable(f, result);
                            const reports::PrintJob print = reports::printJob(f, result, QStringLiteral("公司"));
                            auto rs = report::environment(print.source).open(print.command, print.select, print.params);
                            if (f.exporting) {
                                QTemporaryDir out;
                                const reports::ExportJob x = reports::exportJob(f, result);
                                report::writeWorkbook(out.path(), x.select, x.params, x.sheet);
                            }
                        } });
    return runs;
}

} // namespace

class TestReportLocks : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_db = std::make_unique<TestDb>();
        periodReportFixture(*m_db);
        for (const char* code : { "G1", "G2", "G3" })
            m_db->stock(QStringLiteral("总仓"), QString::fromLatin1(code), 10, 2, 10);
        Session::app().YHname = Session::adminName();
        // A report that waited for the file would give up after this.
        Database::instance().setBusyWait(200);
    }
    void cleanup()
    {
        Database::instance().setBusyWait(Database::DefaultBusyWaitMs);
        Database::instance().setStatementHook({});
        Database::instance().setBusyWaitHook({});
        m_db.reset();
    }

    // Another program is in the middle of a save: every report computes,
    // prints and exports without waiting for it.
    void computesWhileAnotherProgramWrites()
    {
        OtherProgram other(m_db->path());
        QCOMPARE(other.run("BEGIN IMMEDIATE"), SQLITE_OK);
        QCOMPARE(other.run("INSERT INTO 计量单位 VALUES ('箱子')"), SQLITE_OK);
        int waits = 0;
        Database::instance().setBusyWaitHook([&waits](bool waiting) { waits += waiting ? 1 : 0; });
        for (const ReportRun& r : reportRuns()) {
            try {
                r.run();
            } catch (const std::exception& e) {
                QFAIL(qPrintable(r.name + QStringLiteral(": ") + QString::fromUtf8(e.what())));
            }
            QVERIFY2(waits == 0, qPrintable(r.name + QStringLiteral(" waited for the file")));
        }
        QCOMPARE(other.run("COMMIT"), SQLITE_OK);
    }

    // While a report computes, another program takes the write lock at once
    // and saves; its save is stored when it commits.
    void anotherProgramSavesWhileAReportComputes()
    {
        for (const ReportRun& r : reportRuns()) {
            OtherProgram other(m_db->path());
            int begun = -1;
            int written = -1;
            // Inside the run: at its first statement after the run's own
            // transaction (if any) has begun.
            Database::instance().setStatementHook([&](const QString& sql) {
                if (begun >= 0 || sql.startsWith(QStringLiteral("BEGIN"))
                    || sql.startsWith(QStringLiteral("SAVEPOINT")))
                    return;
                begun = other.run("BEGIN IMMEDIATE");
                written = other.run("INSERT INTO 计量单位 VALUES ('箱子')");
            });
            r.run();
            Database::instance().setStatementHook({});
            QVERIFY2(begun == SQLITE_OK, qPrintable(r.name + QStringLiteral(" kept another program from saving")));
            QCOMPARE(written, SQLITE_OK);
            QCOMPARE(other.run("COMMIT"), SQLITE_OK);
            QCOMPARE(db::scalar(QStringLiteral("SELECT count(*) FROM 计量单位 WHERE 计量单位 = '箱子'")).toInt(), 1);
            db::exec(QStringLiteral("DELETE FROM 计量单位 WHERE 计量单位 = '箱子'"));
        }
    }

private:
    std::unique_ptr<TestDb> m_db;
};

QTEST_GUILESS_MAIN(TestReportLocks)
#include "TestReportLocks.moc"
