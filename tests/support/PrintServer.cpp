#include "support/PrintServer.h"

#include "support/ExternalTools.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cups/cups.h>

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vrmx::test {

namespace {

QString folder()
{
    return qEnvironmentVariable("VRMX_CUPS_DIR");
}

// The server's command for a queue, which must succeed.
void command(const QString& program, const QStringList& args)
{
    runProgram(program, args);
}

// The jobs of a queue as the server lists them: `which` of CUPS_WHICHJOBS_*.
QStringList jobsOf(const QString& name, int which)
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.toUtf8().constData(), 0, which);
    QList<std::pair<int, QString>> listed;
    for (int i = 0; i < count; ++i)
        listed.append({ jobs[i].id, QString::fromUtf8(jobs[i].title) });
    cupsFreeJobs(count, jobs);
    std::sort(listed.begin(), listed.end());
    QStringList titles;
    for (const auto& [id, title] : std::as_const(listed))
        titles << title;
    return titles;
}

// Whether the server answers on its socket.
bool answers()
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
    if (http)
        httpClose(http);
    return http != nullptr;
}

} // namespace

bool PrintServer::isOurs()
{
    return !folder().isEmpty();
}

void PrintServer::addQueue(const QString& name, const QString& file, bool isDefault, const QString& paper)
{
    QStringList args { QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
        QStringLiteral("file://") + file, QStringLiteral("-P"),
        QStringLiteral(VRMX_SOURCE_DIR "/tests/cups/pdf-file.ppd") };
    if (!paper.isEmpty())
        args << QStringLiteral("-o") << QStringLiteral("PageSize=") + paper;
    command(QStringLiteral("lpadmin"), args);
    if (isDefault)
        command(QStringLiteral("lpadmin"), { QStringLiteral("-d"), name });
}

void PrintServer::removeQueue(const QString& name)
{
    // A queue already gone is as good.
    QProcess::execute(QStringLiteral("lpadmin"), { QStringLiteral("-x"), name });
}

void PrintServer::reject(const QString& name)
{
    command(QStringLiteral("cupsreject"), { name });
}

void PrintServer::pause(const QString& name)
{
    command(QStringLiteral("cupsdisable"), { name });
}

void PrintServer::resume(const QString& name)
{
    command(QStringLiteral("cupsenable"), { name });
}

void PrintServer::stop()
{
    QFile pid(folder() + QStringLiteral("/cupsd.pid"));
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const pid_t server = pid_t(pid.readAll().trimmed().toInt());
    QVERIFY(server > 0);
    // Signalled and waited for through a handle on the process itself (the
    // C library's own calls for it lack C linkage in some versions).
    const int process = int(::syscall(SYS_pidfd_open, server, 0));
    if (process < 0 && errno == ESRCH)
        return; // ended already
    QVERIFY2(process >= 0, qPrintable(qt_error_string(errno)));
    const bool signalled = ::syscall(SYS_pidfd_send_signal, process, SIGTERM, nullptr, 0) == 0 || errno == ESRCH;
    const int why = errno;
    // Stopped once the process has ended, not once its socket no longer
    // answers: it stops answering first, then removes its socket and writes
    // its state, which would take the socket and the state of a server
    // started meanwhile.
    pollfd ended { process, POLLIN, 0 };
    while (signalled && ::poll(&ended, 1, -1) < 0 && errno == EINTR) { }
    ::close(process);
    QVERIFY2(signalled, qPrintable(qt_error_string(why)));
}

void PrintServer::start()
{
    if (answers())
        return;
    command(folder() + QStringLiteral("/start"), {});
}

QStringList PrintServer::jobsPrinted(const QString& name)
{
    const QDeadlineTimer deadline(60000);
    while (jobsPending(name) > 0 && !deadline.hasExpired())
        QThread::msleep(50);
    return jobsOf(name, CUPS_WHICHJOBS_COMPLETED);
}

int PrintServer::jobsPending(const QString& name)
{
    return int(jobsOf(name, CUPS_WHICHJOBS_ACTIVE).size());
}

QString PrintServer::newestJobOption(const QString& name, const QString& option)
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    int newest = 0;
    for (int i = 0; i < count; ++i)
        newest = std::max(newest, jobs[i].id);
    cupsFreeJobs(count, jobs);
    if (newest == 0)
        return QString();
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(newest);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString value;
    if (ipp_attribute_t* found
        = response ? ippFindAttribute(response, option.toUtf8().constData(), IPP_TAG_ZERO) : nullptr) {
        char text[1024];
        ippAttributeString(found, text, sizeof text);
        value = QString::fromUtf8(text);
    }
    ippDelete(response);
    return value;
}

} // namespace vrmx::test
