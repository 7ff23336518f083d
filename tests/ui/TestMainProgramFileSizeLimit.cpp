// The main program as delivered, run under a file-size limit ("ulimit -f"):
// a print to a PDF file that the limit stops is told to the user in Chinese
// and the program runs on, instead of the system's signal for a file grown
// past the limit ending it. A user loaded into the program as a Qt plugin
// (support/driver/PrintingUser.cpp) does what a user does, from the login to
// closing the main window, and writes down every message box.
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

using namespace vrmx;

namespace {

// Well below the printed list (some 13 KB with its fonts), well above the
// little else written on the way (the user's notes of the message boxes).
constexpr qint64 kLimit = 4096;

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every message box the user answered, as "title|text".
QStringList told(const QString& file)
{
    QStringList boxes;
    for (const QJsonValue& box : QJsonDocument::fromJson(bytesOf(file)).array())
        boxes << box[QStringLiteral("title")].toString() + u'|' + box[QStringLiteral("text")].toString();
    return boxes;
}

} // namespace

class TestMainProgramFileSizeLimit : public QObject {
    Q_OBJECT
private slots:
    // The stock alarm list printed to a file through the preview and the
    // print dialog, the file's name new or an earlier file's.
    void aPrintBeyondTheLimit_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("a new file") << false;
        QTest::newRow("over an earlier file") << true;
    }
    void aPrintBeyondTheLimit()
    {
        QFETCH(bool, earlier);
        test::TestDb tdb;
        Database::instance().close();
        QTemporaryDir dir;
        const QString pdfs = dir.filePath(QStringLiteral("报表"));
        QVERIFY(QDir().mkdir(pdfs));
        const QString target = pdfs + QStringLiteral("/库存报警.pdf");
        if (earlier) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the earlier print");
        }
        const QByteArray before = bytesOf(target);
        const QString toldFile = dir.filePath(QStringLiteral("told.json"));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VRMX_TEST_HELPERS "/plugins"));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("vrmxprintinguser"));
        environment.insert(QStringLiteral("VRMX_PRINTING_USER_PASSWORD"), test::TestDb::adminPassword());
        environment.insert(QStringLiteral("VRMX_PRINTING_USER_PDF"), target);
        environment.insert(QStringLiteral("VRMX_PRINTING_USER_TOLD"), toldFile);
        // The developer's own settings stay out of it, and a print goes
        // through the preview.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        environment.remove(QStringLiteral("VRMX_REPORT_PDF_DIR"));
        program.setProcessEnvironment(environment);
        // The limit as "ulimit -f" leaves it: SIGXFSZ as the system sets it,
        // which ends a program that does not ignore it.
        program.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit lowered {};
            ::getrlimit(RLIMIT_FSIZE, &lowered);
            lowered.rlim_cur = rlim_t(kLimit);
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        });
        program.start(QStringLiteral(VRMX_BIN_DIR "/vrmx6.4"), { QStringLiteral("--database"), tdb.path() });
        const bool ended = program.waitForFinished(60000);
        const QString seen = QStringLiteral("told:\n%1\nstandard error:\n%2")
                                 .arg(told(toldFile).join(u'\n'), QString::fromUtf8(program.readAllStandardError()));
        QVERIFY2(ended, qPrintable(seen));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit,
            qPrintable(QStringLiteral("ended by signal %1\n").arg(program.exitCode()) + seen));
        QCOMPARE(program.exitCode(), 0);

        QStringList boxes = told(toldFile);
        if (earlier) {
            // The print dialog's own question whether to overwrite the file.
            QVERIFY2(!boxes.isEmpty() && boxes.first().contains(target), qPrintable(seen));
            boxes.removeFirst();
        }
        const QString refusal
            = QStringLiteral("PDF文件“%1”未能写成（文件超过允许的大小）").arg(QDir::toNativeSeparators(target))
            + (earlier ? QStringLiteral("，原有的文件没有改动。") : QStringLiteral("。"));
        QCOMPARE(boxes,
            QStringList({ QStringLiteral("错误提示|") + refusal, QStringLiteral("退出询问？|要退出Velmora库管吗？") }));
        QCOMPARE(filesIn(pdfs), earlier ? QStringList { QStringLiteral("库存报警.pdf") } : QStringList());
        QVERIFY(bytesOf(target) == before);
    }
};

QTEST_GUILESS_MAIN(TestMainProgramFileSizeLimit)
#include "TestMainProgramFileSizeLimit.moc"
