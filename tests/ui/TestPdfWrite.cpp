// A PDF the program writes, straight to a file or as the preview's print to
// a file, takes the place of an earlier file of its name only once it is
// whole: a disk that fills while it is painted or while its text layer is
// mended leaves the earlier file as it was and nothing else in the folder,
// and the user is told which file and why.
#include "core/report/ReportSource.h"
#include "core/ui/report/ReportPreview.h"
#include "core/ui/report/ReportPrinter.h"
#include "support/ExternalTools.h"
#include "support/PrintedTexts.h"
#include "support/ui/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <sys/resource.h>

using namespace vrmx;
using namespace vrmx::report;
using namespace vrmx::test;

namespace {

// The size of file this process may write, lowered while it lives: a write
// beyond it fails as on a full disk (SIGXFSZ, which would end the process,
// ignored meanwhile). Both are set back whatever happens.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_own);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_own;
        lowered.rlim_cur = rlim_t(bytes);
        m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_own);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_own {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
};

Layout printout(const QStringList& texts)
{
    Layout rp(QStringLiteral("RP写入"), QStringLiteral("写入"), false, 9000);
    Section& header = rp.section(1).setHeight(300 * int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        header.label(0, 300 * i + 50, 6000, 200, texts.at(i)).setAlign(Align::Left);
    return rp;
}

// Texts outside the Basic Multilingual Plane, which the mending names in
// entries it adds: the file grows.
const QStringList kGrowing { QStringLiteral("货品𠀋号"), QStringLiteral("规格𠮟型"), QStringLiteral("客户😀甲") };
const QStringList kPlain { QStringLiteral("PLAIN-PRINT-2024"), QStringLiteral("ABC-123") };

struct Printed {
    bool limited = true; // the file-size limit was in force
    QString printerFile; // the printer's output file name after the print
};

// Prints `rp` to `file` as the user does: straight to the file as a
// caller of writePdf shows its errors, or from the preview with the print
// dialog's "print to file"; with a `limit`, under that file-size limit.
Printed print(const Layout& rp, const QString& file, bool dialog, qint64 limit = 0)
{
    Rowset none;
    const auto data = makeData(QStringLiteral("x"), none);
    Printed printed;
    if (!dialog) {
        std::optional<FileSizeLimit> limited;
        if (limit > 0)
            printed.limited = limited.emplace(limit).isSet();
        ui::guarded(nullptr, [&] { writePdf(rp, data, file); });
        printed.printerFile = file;
        return printed;
    }
    const PreviewWatch watch([&](QPrintPreviewDialog* preview) {
        // As the print dialog leaves the printer when the user prints to a
        // file, then the preview's print.
        QPrinter* printer = preview->printer();
        printer->setPrinterName(QString());
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        {
            std::optional<FileSizeLimit> limited;
            if (limit > 0)
                printed.limited = limited.emplace(limit).isSet();
            preview->findChild<QPrintPreviewWidget*>()->print();
        }
        printed.printerFile = printer->outputFileName();
    });
    Show报表(rp, data);
    return printed;
}

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestPdfWrite : public QObject {
    Q_OBJECT
private slots:
    // The disk fills (a file-size limit) while the print is painted, or
    // after, while its text layer is mended and the file grows: the earlier
    // file of its name stays byte for byte, no work file is left, the
    // printer keeps its file name and the user reads which file failed and
    // why.
    void aFailedWriteLeavesTheEarlierFile_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("mending"); // the limit between the painted and the mended size
        QTest::newRow("straight to the file, full while painted") << false << false;
        QTest::newRow("straight to the file, full while mended") << false << true;
        QTest::newRow("print to file, full while painted") << true << false;
        QTest::newRow("print to file, full while mended") << true << true;
    }
    void aFailedWriteLeavesTheEarlierFile()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, mending);
        QTemporaryDir scratch, dir;
        const Layout rp = printout(kGrowing);
        // The mended size, from the same print where nothing stops it; the
        // painted file is smaller by the entries the mending adds.
        const QString measured = scratch.filePath(QStringLiteral("报表.pdf"));
        print(rp, measured, dialog);
        const qint64 mended = QFileInfo(measured).size();
        QVERIFY(mended > 0);

        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        print(printout({ QStringLiteral("旧的报表") }), target, false);
        const QByteArray earlier = bytesOf(target);
        QVERIFY(!earlier.isEmpty());

        ui::MessageRecorder recorder;
        const Printed printed = print(rp, target, dialog, mending ? mended - 1 : mended / 2);
        QVERIFY(printed.limited);
        QCOMPARE(recorder.messages.size(), 1);
        const ui::Message& told = recorder.messages.first();
        QCOMPARE(told.text,
            QStringLiteral("PDF文件“%1”未能写成（文件超过允许的大小），原有的文件没有改动。")
                .arg(QDir::toNativeSeparators(target)));
        QCOMPARE(told.title, QStringLiteral("错误提示"));
        QCOMPARE(told.icon, MsgIcon::Exclamation);
        QVERIFY(bytesOf(target) == earlier);
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
        QCOMPARE(printed.printerFile, target);
    }

    // A print over an earlier file of its name replaces it: the file reads
    // back as the new print, nothing of the old, its cross-reference table
    // holds and no work file is left; whether the mending grew the file or
    // left it as painted.
    void printingOverAnEarlierFile_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("print to file, mended and grown") << true << kGrowing;
        QTest::newRow("print to file, as painted") << true << kPlain;
        QTest::newRow("straight to the file, mended and grown") << false << kGrowing;
        QTest::newRow("straight to the file, as painted") << false << kPlain;
    }
    void printingOverAnEarlierFile()
    {
        QFETCH(bool, dialog);
        QFETCH(QStringList, texts);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        print(printout({ QStringLiteral("旧的报表") }), target, false);
        QVERIFY(pdfText(target).contains(QStringLiteral("旧的报表")));

        ui::MessageRecorder recorder;
        const Printed printed = print(printout(texts), target, dialog);
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(printed.printerFile, target);
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
        QVERIFY2(crossReferenceFaults(target).isEmpty(), qPrintable(crossReferenceFaults(target)));
        const QString text = pdfText(target);
        QVERIFY2(!text.contains(QStringLiteral("旧的报表")), qPrintable(text));
        const QStringList lines = text.split(u'\n');
        for (const QString& printedText : texts)
            QVERIFY2(lines.contains(printedText), qPrintable(printedText + u'\n' + text));
    }
};

QTEST_MAIN(TestPdfWrite)
#include "TestPdfWrite.moc"
