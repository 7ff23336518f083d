#include "ReportTiming.h"

#include "BenchSupport.h"

#include <QElapsedTimer>

namespace vrmx::bench {

double timeReport(
    const char* name, const reports::PeriodReportForm& form, const reports::ReportRun& run, int runs, QTextStream& out)
{
    std::vector<double> times;
    qsizetype rows = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const reports::ReportResult r = reports::compute(form, run);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        rows = r.grid.dataRowCount();
    }
    const double figure = median(times);
    out << "  " << name << ": " << QString::number(figure, 'f', 1) << " ms (median of " << runs << "), " << rows
        << " grid rows\n";
    out.flush();
    return figure;
}

} // namespace vrmx::bench
