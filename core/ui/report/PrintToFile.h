#pragma once

// The print dialog's check of a file name by the PDF writer's rules.

class QPrintPreviewDialog;

namespace vrmx::report {

// The print dialog that `preview` opens checks a print to a file by the PDF
// writer's own rules (PdfFile, WholeFile) as its print button is pressed: a
// name the writer refuses (another user's link in a shared folder, a
// read-only file, a missing folder…) is refused in the writer's words, the
// dialog closes and nothing is made, as after the workbook's save dialog; the
// preview stays open. A name the writer takes then meets what Qt's check of
// the name tells and asks (a folder, a file that may not be written, the
// question before a file is overwritten), in the program's words and message
// boxes (core/ui/Messages.h), over the dialog, and the dialog is accepted or
// stays open as Qt's check leaves it; but the name is only looked at, never
// opened: Qt's check opens it to append and removes by the name
// what that made, which, while another user swaps names on the way, made a
// file or removed one in another folder. Qt's check runs for a printer alone.
void checkPrintToFile(QPrintPreviewDialog& preview);

} // namespace vrmx::report
