#pragma once

class QPrintPreviewDialog;

namespace vrmx::report {

// The print dialog that `preview` opens checks a print to a file by the PDF
// writer's own rules (PdfFile, WholeFile) as its print button is pressed,
// before Qt's check of the name runs: a name the writer refuses (another
// user's link in a shared folder, a read-only file, a missing folder…) is
// refused in the writer's words, the dialog closes and nothing is made, as
// after the workbook's save dialog; the preview stays open. Qt's check opens
// the name to append and removes what that made, which through a link to no
// file yet removes the link and leaves an empty file where it pointed: a name
// the writer takes goes on to Qt's check only when a file of that name is
// there to ask about overwriting, and is printed without it otherwise.
void checkPrintToFile(QPrintPreviewDialog& preview);

} // namespace vrmx::report
