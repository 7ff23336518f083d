#include "core/report/PrintQueue.h"

#include "core/Refusal.h"

#include <cups/cups.h>

#include <algorithm>
#include <vector>

namespace vrmx::report {

namespace {

// Why the server did not take a job for `queue`, in the user's words; what
// the server says itself where no word of ours fits.
QString whyRefused(const QByteArray& queue, ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL: {
        // libcups tells a printer it cannot find as it tells a server it
        // cannot reach: the server is asked.
        if (!printServerAnswers())
            return QStringLiteral("连不上打印服务");
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
        if (!dest)
            return QStringLiteral("打印服务中已没有这台打印机");
        cupsFreeDests(1, dest);
        break;
    }
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("打印服务中已没有这台打印机");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("打印机拒绝新的打印任务");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QStringLiteral("没有在这台打印机上打印的权限");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("打印机不接受PDF文档");
    default:
        break;
    }
    const QString said = QString::fromUtf8(cupsLastErrorString()).trimmed();
    return said.isEmpty() ? QStringLiteral("打印服务回答错误%1").arg(int(status), 4, 16, QLatin1Char('0'))
                          : QStringLiteral("打印服务回答：%1").arg(said);
}

[[noreturn]] void refuse(const QueueJob& job, ipp_status_t status)
{
    const QString why = whyRefused(job.printer.section(u'/', 0, 0).toUtf8(), status);
    throw RefusalError({ QStringLiteral("打印机“%1”没有接受打印任务（%2），没有打印。").arg(job.printer, why),
        QStringLiteral("错误提示"), MsgIcon::Exclamation, QString() });
}

} // namespace

bool printServerAnswers()
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

bool printerPaused(const QString& printer)
{
    const QByteArray queue = printer.section(u'/', 0, 0).toUtf8();
    const QByteArray instance = printer.section(u'/', 1).toUtf8();
    cups_dest_t* dest
        = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        return false;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool paused = state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED;
    cupsFreeDests(1, dest);
    return paused;
}

int submitPdf(const QueueJob& job, const QByteArray& pdf)
{
    // The queue without the instance: an instance is a set of the user's
    // own options on the client's side, which the dialog has applied.
    const QByteArray queue = job.printer.section(u'/', 0, 0).toUtf8();
    const QByteArray title = job.title.toUtf8();
    std::vector<cups_option_t> options;
    options.reserve(size_t(job.options.size()));
    for (const auto& [name, value] : job.options)
        options.push_back({ const_cast<char*>(name.constData()), const_cast<char*>(value.constData()) });

    // The connection cupsPrintFile uses: the server the dialog listed the
    // printer from.
    http_t* const server = CUPS_HTTP_DEFAULT;
    const int id = cupsCreateJob(
        server, queue.constData(), title.constData(), int(options.size()), options.empty() ? nullptr : options.data());
    if (id == 0)
        refuse(job, cupsLastError());
    if (cupsStartDocument(server, queue.constData(), id, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        const ipp_status_t status = cupsLastError();
        cupsCancelJob2(server, queue.constData(), id, 0);
        refuse(job, status);
    }
    constexpr qsizetype Block = 64 << 10;
    for (qsizetype at = 0; at < pdf.size(); at += Block) {
        if (cupsWriteRequestData(server, pdf.constData() + at, size_t(std::min(Block, pdf.size() - at)))
            != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(server, queue.constData());
            cupsCancelJob2(server, queue.constData(), id, 0);
            refuse(job, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
        }
    }
    const ipp_status_t status = cupsFinishDocument(server, queue.constData());
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        cupsCancelJob2(server, queue.constData(), id, 0);
        refuse(job, status);
    }
    return id;
}

} // namespace vrmx::report
