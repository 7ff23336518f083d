/*
 * Runs outside programs to their end, and reads PDFs back with the pdftotext, pdfinfo and pdftoppm
 * tools. Every tool goes through runProgram, so any tool that fails ends the test program.
 */
#include "support/ExternalTools.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace vrmx::test {

QString runProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // The program ends here if it fails to start, times out after two minutes or exits with a code
    // other than zero.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& pdf, int page)
{
    QStringList args{QStringLiteral("-layout")};
    // A page of 0 or less takes the whole document. Otherwise -f and -l are both set to that page,
    // so page 3 gives "-f 3 -l 3".
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // An output name of "-" sends the text to standard output, which is what runProgram returns.
    args << pdf << QStringLiteral("-");
    // Only spaces and tabs are removed, so newlines and form feeds still mark where lines and
    // pages end.
    return runProgram(QStringLiteral("pdftotext"), args).remove(QRegularExpression(QStringLiteral("[ \\t]")));
}

int pdfPages(const QString& pdf)
{
    // If there is no "Pages:" line, the capture is empty and toInt gives 0.
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
        .match(runProgram(QStringLiteral("pdfinfo"), {pdf}))
        .captured(1)
        .toInt();
}

void pdfPictures(const QString& pdf, const QString& name, int resolution, bool firstPageOnly)
{
    const QString dir = qEnvironmentVariable("VRMX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QStringList args{QStringLiteral("-png"), QStringLiteral("-r"), QString::number(resolution)};
    if (firstPageOnly)
        args << QStringLiteral("-singlefile");
    // pdftoppm builds the file names from this prefix. With -singlefile it writes one file and
    // adds no page number.
    runProgram(QStringLiteral("pdftoppm"), args << pdf << QDir(dir).filePath(name));
}

} // namespace vrmx::test
