#include "support/PrintServer.h"

#include "support/ExternalTools.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cups/cups.h>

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

void PrintServer::addQueue(const QString& name, const QString& file, bool isDefault)
{
    command(QStringLiteral("lpadmin"),
        { QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file://") + file,
            QStringLiteral("-P"), QStringLiteral(VRMX_SOURCE_DIR "/tests/cups/pdf-file.ppd") });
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

void PrintServer::stop()
{
    QFile pid(folder() + QStringLiteral("/cupsd.pid"));
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const QByteArray id = pid.readAll().trimmed();
    command(QStringLiteral("kill"), { QString::fromLatin1(id) });
    // Gone once its socket no longer answers.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (!answers())
            return;
        QThread::msleep(20);
    }
    QFAIL("the print server did not stop");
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

} // namespace vrmx::test
