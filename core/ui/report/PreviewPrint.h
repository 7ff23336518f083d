#pragma once

// The preview's print: the print dialog, its note, and a failure told.

#include "core/report/Layout.h"
#include "core/report/ReportSource.h"

#include <memory>

class QPrintDialog;
class QPrintPreviewDialog;

namespace vrmx::report {

struct LaidOut;

// The print of the preview (its print button, Ctrl+P): the print dialog,
// made anew for every print so that it lists the printers the print server
// has at that moment (one that came back is offered), offering all pages, a
// range ("页数从 a 到 b", limited to the preview's pages), the page the
// preview shows or a list of pages ("2", "4-5", "2,4-5"); then printReport
// of the pages as the preview shows them (`shown`, kept up to date by the
// preview's painting), each fitted onto the paper chosen. Only a print that
// went through closes the preview. A print that failed (the printer did not
// take the job, the file could not be written, no page of the range in the
// report) is told in the program's message box and the preview stays open,
// so that the user can choose another printer; a print to a file tells
// where the file went.
//
// Above its options the dialog tells, in a line of its own (objectName
// "打印提示"), what the user must know before choosing: that there is no
// printer to print on (none installed, or no print server answering: "没有可
// 用的打印机（连不上打印服务），只能打印到文件。"), that the printer chosen
// is paused ("打印机“office”已暂停，任务将在打印机恢复后打印。"), and that the
// paper the job will go onto — the printer's own where the user has not
// chosen one in its properties — does not hold the preview's page as it
// stands and how the print then goes onto it (fitToPaper: "纸张A5比报表窄，
// 将缩小到67%打印。"), told anew as the paper or the printer changes; the
// dialog grows by the line and shrinks back as it goes. A page list the
// dialog greys out (打印到文件, which Qt gives no page list) is dropped for
// all pages, as the dialog then shows, rather than refused by Qt's check.
void printsFromPreview(QPrintPreviewDialog& preview, const Layout& layout,
    const std::shared_ptr<const ReportData>& data, const LaidOut& shown);

// What the dialog's line tells for a print of the pages `shown` as the
// dialog stands now.
QString printDialogNote(QPrintDialog& dialog, const LaidOut& shown);

} // namespace vrmx::report
