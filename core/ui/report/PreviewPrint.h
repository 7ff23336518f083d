#pragma once

// The preview's print: the print dialog, its note, and a failure told.

#include "core/report/Layout.h"
#include "core/report/ReportSource.h"

#include <memory>

class QPrintDialog;
class QPrintPreviewDialog;

namespace vrmx::report {

// The print of the preview (its print button, Ctrl+P): the print dialog, one
// for the preview's life as Qt keeps one, offering all pages, a range
// ("页数从 a 到 b", limited to the report's pages) or the page the preview
// shows; then printReport. Only a print that went through closes the
// preview. A print that failed (the printer did not take the job, the file
// could not be written, no page of the range in the report) is told in the
// program's message box and the preview stays open, so that the user can
// choose another printer; a print to a file tells where the file went.
//
// Above its options the dialog tells, in a line of its own (objectName
// "打印提示"), what the user must know before choosing: that there is no
// printer to print on (none installed, or no print server answering: "没有可
// 用的打印机（连不上打印服务），只能打印到文件。"), or that the paper chosen in
// its properties is narrower than the layout and how the print then goes
// onto it (fitToPaper: "纸张A5比报表窄，将改为横向打印。"), told anew as
// the paper or the printer changes.
void printsFromPreview(
    QPrintPreviewDialog& preview, const Layout& layout, const std::shared_ptr<const ReportData>& data);

// What the dialog's line tells for a print of `layout` as it stands now.
QString printDialogNote(QPrintDialog& dialog, const Layout& layout);

} // namespace vrmx::report
