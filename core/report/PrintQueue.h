#pragma once

// The print server (CUPS) as a print meets it: whether it answers, whether
// a printer is paused, and a job handed to it, each step checked.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace vrmx::report {

// The print server (CUPS, as the system's print dialog lists its printers)
// as a print meets it: whether it answers, and a PDF handed to one of its
// queues. Jobs go in as one PDF document with the options a printer takes
// from the print dialog (media, copies, collation, sides, orientation and
// the dialog's advanced settings), each step checked: a job the server does
// not take is never taken for printed.

// Whether the print server answers at all (a stopped or missing server does
// not): what tells "no printer installed" from "no server" where the print
// dialog lists no printer.
bool printServerAnswers();

// Whether the printer `printer` (as the dialog names it: "office" or
// "office/instance") is paused: it takes jobs and keeps them until it is
// resumed. False where the server does not answer or has no such printer.
bool printerPaused(const QString& printer);

struct QueueJob {
    QString printer; // the queue, as the dialog names it ("office" or "office/instance")
    QString title; // the job's name in the queue
    QList<std::pair<QByteArray, QByteArray>> options; // name and value, as for `lp -o`
};

// Hands `pdf` to the job's queue as one job and returns the job's number
// once the server has the whole document. Where the server does not take it
// (gone, the printer deleted or rejecting jobs, no right to print) it throws
// a RefusalError under "错误提示" saying that nothing was printed and why:
// "打印机“office”没有接受打印任务（打印机拒绝新的打印任务），没有打印。"
int submitPdf(const QueueJob& job, const QByteArray& pdf);

} // namespace vrmx::report
