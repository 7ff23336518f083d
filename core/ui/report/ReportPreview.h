#pragma once

// `Show报表`: the print step of every print handler, the preview or, with
// the PDF hook, a PDF file.

#include "core/report/Layout.h"
#include "core/report/ReportSource.h"

#include <QString>

#include <memory>

class QWidget;

namespace vrmx::report {

// The print step of every print handler: shows the layout, filled with the
// rows its command has open in its data source (DE1 or DE2) — or, when none
// is open, with the command run on its own text — in a modal, maximised print
// preview titled with the layout's caption (restored, it stands on its
// screen's available area less a margin, centred), from which the user prints (its
// print button, or Ctrl+P: printsFromPreview; a print to a file checked by
// the PDF writer's rules in the print dialog, checkPrintToFile); it returns
// when the user closes the preview or a print went through. A print handler reads:
//
//     auto rs = report::DE1().open(u"入库单_分组"_s, u"SELECT * FROM 库存业务货品明细查询 WHERE 单号 = ?"_s, {number});
//     auto rp = RP出入库单();
//     rp.section(1).control(1).setCaption(Session::app().GSname);
//     report::Show报表(rp, this);
//
// With the PDF hook on (pdfFolder() not empty) no preview opens: the print is
// written to "<folder>/<layout name>-<n>.pdf", n the first free number from 1,
// and that path is returned; otherwise the result is empty. Errors of the
// rows or the layout are thrown before anything is shown.
QString Show报表(const Layout& layout, QWidget* parent = nullptr);
// The same with rows at hand instead of the layout's command.
QString Show报表(const Layout& layout, const std::shared_ptr<const ReportData>& data, QWidget* parent = nullptr);

// The PDF hook for tests and checks: the folder named by setPdfFolder, else
// by the environment variable VRMX_REPORT_PDF_DIR; empty: the preview.
void setPdfFolder(const QString& folder);
QString pdfFolder();

} // namespace vrmx::report
