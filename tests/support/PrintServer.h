#pragma once

// The print server of a test run under tests/cups/run-under-cups.sh: its
// queues, made and changed with the print server's own commands, its jobs
// as it lists them, and the server itself stopped and started again.

#include <QString>
#include <QStringList>

namespace vrmx::test {

class PrintServer {
public:
    // Whether the test runs against a server of its own (the runner's
    // VRMX_CUPS_DIR); a test skips otherwise.
    static bool isOurs();

    // A PDF printer printing into `file` (a file queue through the server's
    // PDF filter: tests/cups/pdf-file.ppd), taking jobs; the default printer
    // where `isDefault`; holding the paper `paper` ("A5", "Letter"), else A4.
    static void addQueue(
        const QString& name, const QString& file, bool isDefault = false, const QString& paper = QString());
    static void removeQueue(const QString& name);
    static void reject(const QString& name);
    // The printer paused (as its administrator stops it): it takes jobs and
    // keeps them until it is resumed.
    static void pause(const QString& name);
    static void resume(const QString& name);

    // The server stopped (as its administrator stops it), its process ended
    // once stop() returns; started again where it does not answer,
    // answering once start() returns.
    static void stop();
    static void start();

    // Waits (up to 60 s) until the queue has no job left to print; the names
    // of the jobs it printed, oldest first.
    static QStringList jobsPrinted(const QString& name);
    // The jobs waiting or printing on the queue.
    static int jobsPending(const QString& name);
    // What the server holds of the option `option` of the queue's newest job,
    // as text ("true", "A4"); empty where the job has no such option.
    static QString newestJobOption(const QString& name, const QString& option);
};

} // namespace vrmx::test
