// A PDF the program writes, straight to a file or as the preview's print to
// a file, takes the place of an earlier file of its name only once it is
// whole: a disk that fills while it is painted or while its text layer is
// mended leaves the earlier file as it was and nothing else in the folder,
// and the user is told which file and why, in Chinese. It is the user's own
// file: written through links (but another user's in a shared folder), under
// names as long as a folder takes, into a writable file of a read-only
// folder, with the file's mode and group, where the system shows no /proc
// too; a killed print leaves nothing that the next one does not remove, and
// the next one removes nothing else; another user swapping his folder for
// his link while the user prints into it gets nothing into the user's
// folder. The print dialog refuses a name by the same rules, then asks of it
// as Qt's check asks, but opens nothing by the name.
#include "core/report/PdfFile.h"
#include "core/report/PdfText.h"
#include "core/report/ReportSource.h"
#include "core/ui/report/ReportPreview.h"
#include "core/ui/report/ReportPrinter.h"
#include "support/ExternalTools.h"
#include "support/FileFaults.h"
#include "support/FolderContents.h"
#include "support/PrintedTexts.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vrmx;
using namespace vrmx::report;
using namespace vrmx::test;

namespace {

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

// A print of `rows` lines, each of ten ideographs no other line has: the
// font the file carries grows with every line.
std::pair<Layout, Rowset> manyIdeographs(int rows)
{
    Layout rp(QStringLiteral("RP写入"), QStringLiteral("写入"), false, 9000);
    rp.section(SectionKind::Detail).setHeight(300).field(0, 50, 6000, 200, QStringLiteral("名称"));
    Rowset lines;
    lines.columns = QStringList { QStringLiteral("名称") };
    for (int i = 0; i < rows; ++i) {
        QString line;
        for (int c = 0; c < 10; ++c)
            line += QChar(char16_t(0x4E00 + 10 * i + c));
        lines.rows.push_back({ line });
    }
    return { rp, lines };
}

struct PrintedAs {
    bool limited = true; // the file-size limit was in force
    QString printerFile; // the printer's output file name after the print
};

// Prints `rp` of `rows` to `file` as the user does: straight to the file as
// a caller of writePdf shows its errors, or from the preview with the print
// dialog's "print to file"; with a `limit`, under that file-size limit.
PrintedAs print(const Layout& rp, const QString& file, bool dialog, qint64 limit = 0, const Rowset& rows = {})
{
    const auto data = makeData(QStringLiteral("x"), rows);
    PrintedAs printed;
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

// What the user met printing from the preview through the print dialog.
struct ThroughTheDialog {
    bool dialogClosed = true; // each time its print button had done its work
    bool printed = false; // the preview printed and closed
};

// Prints `rp` as the user does: Ctrl+P in the preview, "print to file"
// chosen in the print dialog, a file name typed over the one there and the
// dialog's print button pressed; while the preview stays open, again with
// the next of `files`. The print dialog is Qt's own, with its controls as Qt
// names them; its questions go through the program's message boxes, which
// the caller's recorder answers.
ThroughTheDialog printThroughTheDialog(const Layout& rp, const QStringList& files)
{
    Rowset none;
    const auto data = makeData(QStringLiteral("x"), none);
    ThroughTheDialog seen;
    qsizetype attempt = -1; // the Ctrl+P pressed last
    qsizetype typed = -1; // the attempt whose name is typed
    bool pressed = false; // its print button has done its work
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (typed == attempt) {
            // Still open once the print button has done its work: closed
            // as the user would, with its cancel button.
            if (pressed) {
                seen.dialogClosed = false;
                buttons->button(QDialogButtonBox::Cancel)->click();
            }
            return;
        }
        typed = attempt;
        pressed = false;
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        QVERIFY(printers);
        printers->setCurrentIndex(printers->count() - 1);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(name && name->isEnabled());
        name->setFocus();
        name->selectAll();
        typeCharacters(dialog, files.at(attempt));
        QCOMPARE(name->text(), files.at(attempt));
        screenshot(dialog, QStringLiteral("打印到文件-%1").arg(attempt + 1));
        // Pressed once this look is over, so that what it opens is looked
        // at in turn.
        QPushButton* print = buttons->button(QDialogButtonBox::Ok);
        QTimer::singleShot(0, print, [&pressed, print] {
            QTest::mouseClick(print, Qt::LeftButton);
            pressed = true;
        });
    });
    const PreviewWatch watch([&](QPrintPreviewDialog* preview) {
        user.start(20);
        for (attempt = 0; attempt < files.size() && preview->isVisible(); ++attempt) {
            preview->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(preview));
            QTest::keyClick(preview->focusWidget() ? preview->focusWidget() : preview, Qt::Key_P, Qt::ControlModifier);
            const auto* dialog = preview->findChild<QPrintDialog*>();
            seen.dialogClosed = seen.dialogClosed && typed == attempt && dialog && !dialog->isVisible();
        }
        seen.printed = !preview->isVisible() && preview->result() == QDialog::Accepted;
        user.stop();
    });
    Show报表(rp, data);
    return seen;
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

struct stat statOf(const QString& file)
{
    struct stat st { };
    ::stat(QFile::encodeName(file).constData(), &st);
    return st;
}

bool setMode(const QString& file, int mode)
{
    return ::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0;
}

// What the user reads when a print to `target` is refused `why`.
QString refusal(const QString& target, const QString& why, bool earlier)
{
    return QStringLiteral("PDF文件“%1”未能写成（%2）").arg(QDir::toNativeSeparators(target), why)
        + (earlier ? QStringLiteral("，原有的文件没有改动。") : QStringLiteral("。"));
}

// Reads back as the print of `texts`, and nothing of the earlier one.
QString printedFaults(const QString& pdf, const QStringList& texts)
{
    const QString text = pdfText(pdf);
    const QStringList lines = text.split(u'\n');
    for (const QString& printed : texts)
        if (!lines.contains(printed))
            return printed + QStringLiteral(" missing from:\n") + text;
    return text.contains(QStringLiteral("旧的报表")) ? QStringLiteral("the earlier print in:\n") + text : QString();
}

// A print in a program of its own, which the test kills while it paints:
// the test program started again with "--print-into TARGET unnamed|named".
// "unnamed" writes a print of thousands of pages with writePdf; "named"
// paints page after page into the named work file of a PdfFile, as where
// the system has no unnamed files. Neither is done before it is killed.
const QString PrintOption = QStringLiteral("--print-into");

std::optional<int> runPrintProgram(const QStringList& arguments)
{
    if (arguments.size() != 4 || arguments.at(1) != PrintOption)
        return std::nullopt;
    const QString& target = arguments.at(2);
    if (arguments.at(3) == QLatin1String("unnamed")) {
        Layout rp(QStringLiteral("RP写入"), QStringLiteral("写入"), false, 9000);
        rp.section(SectionKind::Detail).setHeight(300).field(0, 50, 6000, 200, QStringLiteral("名称"));
        Rowset rows;
        rows.columns = QStringList { QStringLiteral("名称") };
        for (int i = 0; i < 200000; ++i)
            rows.rows.push_back({ QStringLiteral("第%1行").arg(i) });
        writePdf(rp, makeData(QStringLiteral("x"), rows), target);
        return 0;
    }
    PdfFile file(target, false);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file.path());
    QPainter painter(&printer);
    for (int page = 1;; ++page) {
        painter.drawText(QPointF(100, 100), QStringLiteral("第%1页").arg(page));
        printer.newPage();
    }
}

// What happens to the names of a folder from the object's making on, as the
// system tells a watcher of the folder (inotify).
class FolderEvents {
public:
    explicit FolderEvents(const QString& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_ALL_EVENTS) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderEvents()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    bool isWatching() const { return m_fd >= 0; }

    // What happened to `name` so far, oldest first ("IN_OPEN",
    // "IN_CLOSE_WRITE", "IN_MOVED_TO"…); "IN_Q_OVERFLOW" where the system
    // lost events.
    QStringList on(const QString& name)
    {
        readAll();
        QStringList kinds;
        for (const auto& [named, kind] : std::as_const(m_events))
            if (named == name || kind == QLatin1String("IN_Q_OVERFLOW"))
                kinds << kind;
        return kinds;
    }

private:
    void readAll()
    {
        static const std::pair<uint32_t, const char*> kinds[]
            = { { IN_ACCESS, "IN_ACCESS" }, { IN_MODIFY, "IN_MODIFY" }, { IN_ATTRIB, "IN_ATTRIB" },
                  { IN_CLOSE_WRITE, "IN_CLOSE_WRITE" }, { IN_CLOSE_NOWRITE, "IN_CLOSE_NOWRITE" },
                  { IN_OPEN, "IN_OPEN" }, { IN_MOVED_FROM, "IN_MOVED_FROM" }, { IN_MOVED_TO, "IN_MOVED_TO" },
                  { IN_CREATE, "IN_CREATE" }, { IN_DELETE, "IN_DELETE" }, { IN_Q_OVERFLOW, "IN_Q_OVERFLOW" } };
        alignas(inotify_event) char buffer[64 << 10];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                for (const auto& [bit, kind] : kinds)
                    if (event->mask & bit)
                        m_events.append({ name, QString::fromLatin1(kind) });
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    int m_fd;
    QList<std::pair<QString, QString>> m_events; // a name and what happened to it
};

} // namespace

class TestPdfWrite : public QObject {
    Q_OBJECT
private slots:
    // The disk fills (a file-size limit) while the print is painted, or
    // after, while its text layer is mended and the file grows: the earlier
    // file of its name stays byte for byte, no work file is left, the
    // printer keeps its file name and the user reads which file failed and
    // why, also when the limit is far into a large print.
    void aFailedWriteLeavesTheEarlierFile_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("mending"); // the limit between the painted and the mended size
        QTest::addColumn<qint64>("limit"); // fixed, for a large print; 0: from the print's size
        QTest::newRow("straight to the file, full while painted") << false << false << qint64(0);
        QTest::newRow("straight to the file, full while mended") << false << true << qint64(0);
        QTest::newRow("print to file, full while painted") << true << false << qint64(0);
        QTest::newRow("print to file, full while mended") << true << true << qint64(0);
        QTest::newRow("straight to the file, full at 200 KiB") << false << false << qint64(200 << 10);
        QTest::newRow("print to file, full at 200 KiB") << true << false << qint64(200 << 10);
    }
    void aFailedWriteLeavesTheEarlierFile()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, mending);
        QFETCH(qint64, limit);
        QTemporaryDir scratch, dir;
        const auto [rp, rows] = limit > 0 ? manyIdeographs(400) : std::pair { printout(kGrowing), Rowset() };
        // The mended size, from the same print where nothing stops it; the
        // painted file is smaller by the entries the mending adds.
        const QString measured = scratch.filePath(QStringLiteral("报表.pdf"));
        print(rp, measured, dialog, 0, rows);
        const qint64 mended = QFileInfo(measured).size();
        QVERIFY(mended > 0);
        // A large print passes its limit by far, while painted.
        QVERIFY2(limit == 0 || mended > 2 * limit, qPrintable(QString::number(mended)));

        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        print(printout({ QStringLiteral("旧的报表") }), target, false);
        const QByteArray earlier = bytesOf(target);
        QVERIFY(!earlier.isEmpty());

        ui::MessageRecorder recorder;
        const PrintedAs printed = print(rp, target, dialog,
            limit > 0     ? limit
                : mending ? mended - 1
                          : mended / 2,
            rows);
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
        const PrintedAs printed = print(printout(texts), target, dialog);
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

    // A print to a link — one, a chain of relative ones, one to a file not
    // yet there — writes the file the links name, in its own folder, and
    // the links stay links; straight to the file or through the print
    // dialog.
    void printingThroughALink_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("links");
        for (const bool dialog : { false, true }) {
            const QString way = dialog ? QStringLiteral("print to file, ") : QStringLiteral("straight to the file, ");
            QTest::newRow(qPrintable(way + QStringLiteral("one link"))) << dialog << QStringLiteral("one");
            QTest::newRow(qPrintable(way + QStringLiteral("a chain of links"))) << dialog << QStringLiteral("chain");
            QTest::newRow(qPrintable(way + QStringLiteral("a link to no file yet")))
                << dialog << QStringLiteral("dangling");
        }
    }
    void printingThroughALink()
    {
        QFETCH(bool, dialog);
        QFETCH(QString, links);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("报表")) && QDir(dir.path()).mkdir(QStringLiteral("归档")));
        const QString named = dir.filePath(QStringLiteral("归档/月报.pdf"));
        const QString link = dir.filePath(QStringLiteral("报表/报表.pdf"));
        QStringList made { QStringLiteral("报表.pdf") };
        if (links == QLatin1String("chain")) {
            QVERIFY(QFile::link(QStringLiteral("中间.pdf"), link));
            QVERIFY(QFile::link(QStringLiteral("../归档/月报.pdf"), dir.filePath(QStringLiteral("报表/中间.pdf"))));
            made << QStringLiteral("中间.pdf");
        } else {
            QVERIFY(QFile::link(named, link));
        }
        if (links != QLatin1String("dangling")) {
            print(printout({ QStringLiteral("旧的报表") }), named, false);
            QVERIFY(setMode(named, 0640));
        }
        const QString linkText = QFile::symLinkTarget(link);

        ui::MessageRecorder recorder;
        const PrintedAs printed = print(printout(kPlain), link, dialog);
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(printed.printerFile, link);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFile::symLinkTarget(link), linkText);
        const QString faults = printedFaults(named, kPlain);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QCOMPARE(filesIn(dir.filePath(QStringLiteral("归档"))), QStringList { QStringLiteral("月报.pdf") });
        made.sort();
        QCOMPARE(filesIn(dir.filePath(QStringLiteral("报表"))), made);
        if (links != QLatin1String("dangling"))
            QCOMPARE(int(statOf(named).st_mode & 0777), 0640);
    }

    // A link in a shared folder (others may write there, every user or its
    // group, and it is sticky, as /tmp) is followed only when it is the
    // user's own or the folder owner's, whatever the machine's setting:
    // another user's link there, also at the end of a chain or naming a
    // folder the print goes into, is refused and the file it names stays as
    // it was. Links in other folders are followed whoever made them.
    void linksInASharedFolder_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("othersFolder"); // the folder is the other user's
        QTest::addColumn<bool>("othersLink"); // else the user's own
        QTest::addColumn<bool>("chained"); // reached through the user's own link elsewhere
        QTest::addColumn<bool>("throughFolder"); // the link names the user's folder, the print goes into it
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("followed");
        QTest::newRow("another user's link in a shared folder")
            << 01777 << false << true << false << false << false << false;
        QTest::newRow("print to file, another user's link in a shared folder")
            << 01777 << false << true << false << false << true << false;
        QTest::newRow("a chain to another user's link in a shared folder")
            << 01777 << false << true << true << false << false << false;
        QTest::newRow("another user's folder link in a shared folder")
            << 01777 << false << true << false << true << false << false;
        QTest::newRow("the user's own link in a shared folder")
            << 01777 << false << false << false << false << false << true;
        QTest::newRow("the user's own folder link in a shared folder")
            << 01777 << false << false << false << true << false << true;
        QTest::newRow("the folder owner's link in a shared folder")
            << 01777 << true << true << false << false << false << true;
        QTest::newRow("another user's link in a folder all may write")
            << 0777 << false << true << false << false << false << true;
        QTest::newRow("another user's link in a sticky folder of a group")
            << 01775 << false << true << false << false << false << false;
    }
    void linksInASharedFolder()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, othersFolder);
        QFETCH(bool, othersLink);
        QFETCH(bool, chained);
        QFETCH(bool, throughFolder);
        QFETCH(bool, dialog);
        QFETCH(bool, followed);
        if (::geteuid() != 0)
            QSKIP("another user's link needs root to be made");
        constexpr uid_t otherUser = 1234;
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("共享"));
        const QString own = dir.filePath(QStringLiteral("我的"));
        const QString notes
            = throughFolder ? own + QStringLiteral("/报表.pdf") : dir.filePath(QStringLiteral("笔记.txt"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("共享")) && QDir(dir.path()).mkdir(QStringLiteral("我的")));
        const QByteArray sharedPath = QFile::encodeName(shared);
        QVERIFY(::chown(sharedPath.constData(), othersFolder ? otherUser : ::geteuid(), uid_t(-1)) == 0);
        QVERIFY(setMode(shared, folderMode));
        QFile written(notes);
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write("用户的笔记") > 0);
        written.close();
        const QString link = shared + (throughFolder ? QStringLiteral("/目录链") : QStringLiteral("/报表.pdf"));
        QVERIFY(QFile::link(throughFolder ? own : notes, link));
        QVERIFY(::lchown(QFile::encodeName(link).constData(), othersLink ? otherUser : ::geteuid(), gid_t(-1)) == 0);
        QString target = throughFolder ? link + QStringLiteral("/报表.pdf") : link;
        if (chained) {
            target = dir.filePath(QStringLiteral("报表.pdf"));
            QVERIFY(QFile::link(link, target));
        }

        ui::MessageRecorder recorder;
        print(printout(kPlain), target, dialog);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(filesIn(shared), QStringList { QFileInfo(link).fileName() });
        if (followed) {
            QCOMPARE(recorder.texts(), QStringList());
            const QString faults = printedFaults(notes, kPlain);
            QVERIFY2(faults.isEmpty(), qPrintable(faults));
            return;
        }
        QCOMPARE(recorder.texts(),
            QStringList { QStringLiteral("PDF文件“%1”未能写成（这是其他用户在共享文件夹中建立的链接）。")
                              .arg(QDir::toNativeSeparators(target)) });
        QCOMPARE(bytesOf(notes), QByteArray("用户的笔记"));
        QCOMPARE(filesIn(own), QStringList(throughFolder ? QStringList { QStringLiteral("报表.pdf") } : QStringList()));
    }

    // Printing through the print dialog, as the user does: the name typed
    // there is checked by the writer's rules before the dialog's own check,
    // which opens a name to append and removes what that made. The user's
    // own link to no file yet stays a link, and the file it names is the
    // whole print, with nothing beside it; another user's link in a shared
    // folder and a read-only file are refused in the writer's words before
    // anything is made, the dialog closed and the preview left open, as the
    // workbook's save dialog leaves its window: printed again to another
    // name, it prints. A new file prints, and one over an earlier file once
    // the dialog has asked; a name without its folder is the home folder's
    // file, asked about as that, and nothing is made where the program runs.
    void printingThroughTheDialog_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why"); // the refusal's; empty: printed
        QTest::addColumn<bool>("asked"); // the dialog asks whether to overwrite
        QTest::newRow("a new file") << QStringLiteral("new file") << QString() << false;
        QTest::newRow("over an earlier file") << QStringLiteral("earlier file") << QString() << true;
        QTest::newRow("a name without its folder, over an earlier file in the home folder")
            << QStringLiteral("relative name") << QString() << true;
        QTest::newRow("the user's own link to no file yet") << QStringLiteral("own link") << QString() << false;
        QTest::newRow("a read-only file")
            << QStringLiteral("read-only file") << QStringLiteral("没有写入权限") << false;
        QTest::newRow("another user's link in a shared folder")
            << QStringLiteral("others' link") << QStringLiteral("这是其他用户在共享文件夹中建立的链接") << false;
    }
    void printingThroughTheDialog()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        QFETCH(bool, asked);
        QTemporaryDir dir;
        // The user's own folder, where the links point and the program runs.
        const QString own = dir.filePath(QStringLiteral("归档"));
        const QString named = own + QStringLiteral("/月报.pdf");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("归档")) && QDir(dir.path()).mkdir(QStringLiteral("报表")));
        const QString home = QDir::homePath();
        const QString current = QDir::currentPath();
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", QFile::encodeName(home));
            QDir::setCurrent(current);
        });
        QVERIFY(QDir::setCurrent(own));
        QString target = dir.filePath(QStringLiteral("报表/报表.pdf"));
        QString typed = target;
        QString printedTo = target;
        std::optional<HeldToPermissions> held;
        if (asked || fault == QLatin1String("read-only file"))
            print(printout({ QStringLiteral("旧的报表") }), target, false);
        if (fault == QLatin1String("relative name")) {
            qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("报表"))));
            typed = QStringLiteral("报表.pdf");
        } else if (fault == QLatin1String("read-only file")) {
            QVERIFY(setMode(target, 0444));
            QVERIFY(held.emplace().isHeld());
        } else if (fault == QLatin1String("own link")) {
            QVERIFY(QFile::link(QStringLiteral("../归档/月报.pdf"), target));
            printedTo = named;
        } else if (fault == QLatin1String("others' link")) {
            if (::geteuid() != 0)
                QSKIP("another user's link needs root to be made");
            constexpr uid_t otherUser = 1234;
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("共享")));
            QVERIFY(setMode(dir.filePath(QStringLiteral("共享")), 01777));
            target = typed = dir.filePath(QStringLiteral("共享/报表.pdf"));
            QVERIFY(QFile::link(named, target));
            QVERIFY(::lchown(QFile::encodeName(target).constData(), otherUser, gid_t(-1)) == 0);
        }
        const QStringList before = treeOf(dir.path());
        const QByteArray earlier = bytesOf(target);
        const QString another = dir.filePath(QStringLiteral("报表/另一个.pdf"));

        ui::MessageRecorder recorder;
        std::optional<QStringList> atTheRefusal;
        recorder.onMessage = [&](const ui::Message&) {
            if (!atTheRefusal)
                atTheRefusal = treeOf(dir.path());
        };
        const ThroughTheDialog seen = printThroughTheDialog(printout(kPlain), { typed, another });
        held.reset();
        // Over an earlier file the dialog asks first, answered yes.
        const QStringList asking
            = asked ? QStringList { QStringLiteral("文件“%1”已存在，要替换它吗？").arg(target) } : QStringList();
        QVERIFY(seen.dialogClosed);
        QVERIFY(seen.printed);
        // Where the file went, as the print dialog names it.
        const auto printedInto = [](const QString& file) { return QStringLiteral("已打印到文件“%1”。").arg(file); };
        if (why.isEmpty()) {
            QCOMPARE(recorder.texts(),
                asking + QStringList { printedInto(fault == QLatin1String("relative name") ? target : typed) });
            QCOMPARE(filesIn(dir.filePath(QStringLiteral("报表"))), QStringList { QStringLiteral("报表.pdf") });
            if (fault == QLatin1String("own link")) {
                QVERIFY(QFileInfo(target).isSymLink());
                QCOMPARE(QFile::symLinkTarget(target), named);
                QCOMPARE(filesIn(own), QStringList { QStringLiteral("月报.pdf") });
            } else {
                QVERIFY(!QFileInfo(target).isSymLink());
                QCOMPARE(filesIn(own), QStringList());
            }
            const QString faults = printedFaults(printedTo, kPlain);
            QVERIFY2(faults.isEmpty(), qPrintable(faults));
            QVERIFY2(crossReferenceFaults(printedTo).isEmpty(), qPrintable(crossReferenceFaults(printedTo)));
            return;
        }
        QCOMPARE(recorder.texts(), (QStringList { refusal(target, why, !earlier.isEmpty()), printedInto(another) }));
        QCOMPARE(recorder.messages.first().title, QStringLiteral("错误提示"));
        QCOMPARE(atTheRefusal, before);
        QVERIFY(bytesOf(target) == earlier);
        // Printed to another name after the refusal, and nothing else made.
        const QString faults = printedFaults(another, kPlain);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QStringList after = treeOf(dir.path());
        after.removeIf([](const QString& entry) { return entry.startsWith(QStringLiteral("报表/另一个.pdf ")); });
        QCOMPARE(after, before);
    }

    // The print dialog only looks at the name typed there, never opens it:
    // nothing happens to the name in its folder (nothing opened there, made
    // or removed) but the writer putting the whole print in its place. Over
    // an earlier file the dialog asks first, through the program's message
    // boxes, over the dialog, with No as the answer Enter gives: answered
    // Yes, it prints; answered No, the file stays as it was and the dialog
    // stays open, as Qt's check leaves it.
    void theDialogOpensNoName_data()
    {
        QTest::addColumn<bool>("earlier"); // an earlier file of the name
        QTest::addColumn<bool>("overwrite"); // the answer to the question
        QTest::newRow("a new file") << false << true;
        QTest::newRow("over an earlier file, overwritten") << true << true;
        QTest::newRow("over an earlier file, kept") << true << false;
    }
    void theDialogOpensNoName()
    {
        QFETCH(bool, earlier);
        QFETCH(bool, overwrite);
        QTemporaryDir dir;
        const QString name = QStringLiteral("报表.pdf");
        const QString target = dir.filePath(name);
        if (earlier)
            print(printout({ QStringLiteral("旧的报表") }), target, false);
        const QByteArray before = bytesOf(target);

        // Whether each message stands over the print dialog.
        struct Recorder : ui::MessageRecorder {
            QList<bool> overTheDialog;
            ui::Answer show(QWidget* parent, const ui::Message& message) override
            {
                overTheDialog << bool(qobject_cast<QPrintDialog*>(parent));
                return MessageRecorder::show(parent, message);
            }
        } recorder;
        recorder.answers << (overwrite ? ui::Answer::Yes : ui::Answer::No);
        FolderEvents events(dir.path());
        QVERIFY(events.isWatching());
        const ThroughTheDialog seen = printThroughTheDialog(printout(kPlain), { target });
        const QStringList happened = events.on(name);
        const QString question = QStringLiteral("文件“%1”已存在，要替换它吗？").arg(target);
        QCOMPARE(recorder.texts(),
            (earlier ? QStringList { question } : QStringList())
                + (overwrite ? QStringList { QStringLiteral("已打印到文件“%1”。").arg(target) } : QStringList()));
        if (earlier) {
            const ui::Message& asked = recorder.messages.first();
            QCOMPARE(asked.title, QStringLiteral("打印"));
            QCOMPARE(int(asked.icon), int(MsgIcon::Question));
            QCOMPARE(int(asked.buttons), int(ui::Buttons::YesNo));
            QCOMPARE(int(asked.defaultAnswer), int(ui::Answer::No));
            QVERIFY(recorder.overTheDialog.first());
        }
        QCOMPARE(filesIn(dir.path()), QStringList { name });
        if (!overwrite) {
            QCOMPARE(happened, QStringList());
            QVERIFY(!seen.dialogClosed);
            QVERIFY(!seen.printed);
            QVERIFY(bytesOf(target) == before);
            return;
        }
        QCOMPARE(happened, QStringList { QStringLiteral("IN_MOVED_TO") });
        QVERIFY(seen.dialogClosed);
        QVERIFY(seen.printed);
        const QString faults = printedFaults(target, kPlain);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QVERIFY2(crossReferenceFaults(target).isEmpty(), qPrintable(crossReferenceFaults(target)));
    }

    // Names as long as a folder takes (255 bytes; an ideograph is three)
    // print over an earlier file and read back.
    void longNames_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("name");
        for (const bool dialog : { false, true })
            for (const int bytes : { 250, 255 })
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2 bytes").arg(dialog ? "print to file" : "straight to the file").arg(bytes)))
                    << dialog << pdfNameOfBytes(bytes);
    }
    void longNames()
    {
        QFETCH(bool, dialog);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString target = dir.filePath(name);
        print(printout({ QStringLiteral("旧的报表") }), target, false);
        ui::MessageRecorder recorder;
        print(printout(kGrowing), target, dialog);
        QCOMPARE(recorder.texts(), QStringList());
        const QString faults = printedFaults(target, kGrowing);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QCOMPARE(filesIn(dir.path()), QStringList { name });
    }

    // A file the user may write in a folder that takes no new file (its
    // permissions, or a read-only mount with the file mounted writable on
    // it) is written: the print is made whole elsewhere and copied in. The
    // file keeps its inode and mode, and nothing else is left in the folder.
    void aWritableFileInAReadOnlyFolder_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("mounted");
        QTest::newRow("straight to the file, folder of mode 0555") << false << false;
        QTest::newRow("print to file, folder of mode 0555") << true << false;
        QTest::newRow("straight to the file, read-only mount") << false << true;
    }
    void aWritableFileInAReadOnlyFolder()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, mounted);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("只读"));
        const QString target = folder + QStringLiteral("/报表.pdf");
        QVERIFY(QDir().mkpath(folder));
        print(printout({ QStringLiteral("旧的报表") }), target, false);
        QVERIFY(setMode(target, 0640));
        const ino_t inode = statOf(target).st_ino;
        PrivateMounts mounts;
        std::optional<FolderFault> readOnly;
        if (mounted) {
            if (!mounts.isAvailable())
                QSKIP(qPrintable(mounts.why()));
            QVERIFY(mounts.bind(folder, folder, true) && mounts.bind(target, target, false));
        } else {
            QVERIFY(readOnly.emplace(FolderFault::Kind::ReadOnlyFolder, folder).arm());
        }
        ui::MessageRecorder recorder;
        print(printout(kGrowing), target, dialog);
        readOnly.reset();
        QCOMPARE(recorder.texts(), QStringList());
        const QString faults = printedFaults(target, kGrowing);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QVERIFY2(crossReferenceFaults(target).isEmpty(), qPrintable(crossReferenceFaults(target)));
        QCOMPARE(statOf(target).st_ino, inode);
        QCOMPARE(int(statOf(target).st_mode & 0777), 0640);
        QCOMPARE(filesIn(folder), QStringList { QStringLiteral("报表.pdf") });
    }

    // A print killed while it paints leaves nothing that stays: an unnamed
    // work file goes with it; a named one (where the system has no unnamed
    // files) stays until the next print to that file, which removes it.
    // The earlier file stays as it was until then, and the user's own
    // hidden files beside it, though named as other programs name their
    // work files, stay as they were.
    void aKilledPrintLeavesNothing_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed work file") << true;
        QTest::newRow("named work file") << false;
    }
    void aKilledPrintLeavesNothing()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        print(printout({ QStringLiteral("旧的报表") }), target, false);
        const QByteArray earlier = bytesOf(target);
        const QStringList users { QStringLiteral(".报表.pdf.backup"), QStringLiteral(".报表.pdf.v2copy"),
            QStringLiteral(".报表.pdf.Ab3xYz") };
        for (const QString& name : users) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(name.toUtf8()), name.toUtf8().size());
        }

        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QCoreApplication::applicationFilePath(),
            { PrintOption, target, unnamed ? QStringLiteral("unnamed") : QStringLiteral("named") });
        QVERIFY(other.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(writtenBy(other.processId(), dir.path(), target) > 0, 120000);
        other.kill();
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitStatus(), QProcess::CrashExit);
        QVERIFY(bytesOf(target) == earlier);
        QCOMPARE(filesIn(dir.path()).size(), users.size() + (unnamed ? 1 : 2));

        ui::MessageRecorder recorder;
        print(printout(kPlain), target, false);
        QCOMPARE(recorder.texts(), QStringList());
        QStringList expected = users;
        expected << QStringLiteral("报表.pdf");
        expected.sort();
        QStringList found = filesIn(dir.path());
        found.sort();
        QCOMPARE(found.join(u' '), expected.join(u' '));
        for (const QString& name : users)
            QCOMPARE(bytesOf(dir.filePath(name)), name.toUtf8());
        const QString faults = printedFaults(target, kPlain);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    // A replaced PDF keeps the earlier file's permission bits and group; a
    // new one gets a new file's bits, 0666 less the umask.
    void keepsTheMode_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("earlier"); // the earlier file's mode; -1: none
        QTest::addColumn<int>("mask"); // the umask
        QTest::addColumn<int>("mode");
        QTest::newRow("straight to the file, over 0640") << false << 0640 << 022 << 0640;
        QTest::newRow("straight to the file, over 0604") << false << 0604 << 022 << 0604;
        QTest::newRow("print to file, over 0640") << true << 0640 << 022 << 0640;
        QTest::newRow("a new file, umask 022") << false << -1 << 022 << 0644;
        QTest::newRow("a new file, umask 027") << false << -1 << 027 << 0640;
        QTest::newRow("print to file, a new file, umask 077") << true << -1 << 077 << 0600;
    }
    void keepsTheMode()
    {
        QFETCH(bool, dialog);
        QFETCH(int, earlier);
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        // Another group than the user's own, where root may put any file.
        constexpr gid_t colleagues = 100;
        if (earlier >= 0) {
            print(printout({ QStringLiteral("旧的报表") }), target, false);
            QVERIFY(setMode(target, earlier));
            QVERIFY(::chown(QFile::encodeName(target).constData(), uid_t(-1), colleagues) == 0);
        }
        const mode_t own = ::umask(mode_t(mask));
        ui::MessageRecorder recorder;
        print(printout(kGrowing), target, dialog);
        ::umask(own);
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(statOf(target).st_gid, earlier >= 0 ? colleagues : ::getegid());
        QCOMPARE(QStringLiteral("%1").arg(statOf(target).st_mode & 0777, 4, 8, QChar(u'0')),
            QStringLiteral("%1").arg(mode, 4, 8, QChar(u'0')));
        const QString faults = printedFaults(target, kGrowing);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }

    // Whatever stops a print, the user reads under "错误提示" which file and
    // why, the why in Chinese (no Latin letter); an earlier file of the
    // name stays byte for byte, and nothing is left beside it. A full disk
    // is a small file system filled up; a read-only disk a read-only mount;
    // a read-only file or folder is held to its permissions, as root too.
    void everyReasonInChinese_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("earlier"); // an earlier file of the name
        QTest::newRow("ENOENT: a missing folder")
            << QStringLiteral("missing folder") << QStringLiteral("文件夹不存在") << false;
        QTest::newRow("ENOTDIR: a folder that is a file")
            << QStringLiteral("file as folder") << QStringLiteral("路径中有一项不是文件夹") << false;
        QTest::newRow("ENAMETOOLONG: a name of 256 bytes")
            << QStringLiteral("long name") << QStringLiteral("文件名太长") << false;
        QTest::newRow("EISDIR: a folder of that name")
            << QStringLiteral("folder") << QStringLiteral("这个名称是一个文件夹") << false;
        QTest::newRow("ELOOP: links in a circle")
            << QStringLiteral("circle") << QStringLiteral("路径中的链接太多或绕成了圈") << false;
        QTest::newRow("EACCES: a read-only file")
            << QStringLiteral("read-only file") << QStringLiteral("没有写入权限") << true;
        QTest::newRow("EACCES: a new file in a read-only folder")
            << QStringLiteral("read-only folder") << QStringLiteral("没有写入权限") << false;
        QTest::newRow("EROFS: a read-only disk")
            << QStringLiteral("read-only disk") << QStringLiteral("磁盘只读") << true;
        QTest::newRow("ENOSPC: a full disk") << QStringLiteral("full disk") << QStringLiteral("磁盘空间不足") << true;
        QTest::newRow("EFBIG: a file-size limit")
            << QStringLiteral("size limit") << QStringLiteral("文件超过允许的大小") << true;
    }
    void everyReasonInChinese()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        QFETCH(bool, earlier);
        QTemporaryDir dir;
        // Faults of the folder as a whole: its disk is mounted before the
        // earlier file is printed there, they come on after.
        const QHash<QString, std::pair<FolderFault::Kind, qint64>> folderFaults {
            { QStringLiteral("full disk"), { FolderFault::Kind::FullDisk, 256 << 10 } },
            { QStringLiteral("size limit"), { FolderFault::Kind::SizeLimit, 4096 } },
            { QStringLiteral("read-only folder"), { FolderFault::Kind::ReadOnlyFolder, 0 } },
            { QStringLiteral("read-only disk"), { FolderFault::Kind::ReadOnlyDisk, 0 } },
        };
        std::optional<FolderFault> faulty;
        if (const auto f = folderFaults.constFind(fault); f != folderFaults.constEnd()) {
            faulty.emplace(f->first, dir.path(), f->second);
            if (!faulty->unavailable().isEmpty())
                QSKIP(qPrintable(faulty->unavailable()));
        }
        QString target = dir.filePath(QStringLiteral("报表.pdf"));
        if (earlier)
            print(printout({ QStringLiteral("旧的报表") }), target, false);
        const QByteArray before = bytesOf(target);
        std::optional<HeldToPermissions> held;
        if (faulty)
            QVERIFY(faulty->arm());
        if (fault == QLatin1String("missing folder")) {
            target = dir.filePath(QStringLiteral("没有的文件夹/报表.pdf"));
        } else if (fault == QLatin1String("file as folder")) {
            QFile file(dir.filePath(QStringLiteral("一个文件")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            target = file.fileName() + QStringLiteral("/报表.pdf");
        } else if (fault == QLatin1String("long name")) {
            target = dir.filePath(pdfNameOfBytes(256));
        } else if (fault == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("报表.pdf")));
        } else if (fault == QLatin1String("circle")) {
            QVERIFY(QFile::link(QStringLiteral("环.pdf"), target));
            QVERIFY(QFile::link(QStringLiteral("报表.pdf"), dir.filePath(QStringLiteral("环.pdf"))));
        } else if (fault == QLatin1String("read-only file")) {
            QVERIFY(setMode(target, 0444));
            QVERIFY(held.emplace().isHeld());
        }
        const QStringList files = filesIn(dir.path());

        ui::MessageRecorder recorder;
        print(printout(kGrowing), target, false);
        held.reset();
        if (faulty)
            faulty->disarm();
        QCOMPARE(recorder.messages.size(), 1);
        const ui::Message& told = recorder.messages.first();
        QCOMPARE(told.text, refusal(target, why, earlier));
        QCOMPARE(told.title, QStringLiteral("错误提示"));
        QCOMPARE(told.icon, MsgIcon::Exclamation);
        const QString reason = told.text.section(u'（', -1).section(u'）', 0, 0);
        QVERIFY2(!reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(reason));
        QVERIFY(bytesOf(target) == before);
        QCOMPARE(filesIn(dir.path()), files);
    }

    // Where the system shows no /proc, no name leads the printer to the
    // work file: the print is painted in a folder of the program's own in
    // the temporary folder and its bytes go into the work file. It reads
    // back whole over the earlier file, nothing is left beside it, nor in
    // the temporary folder.
    void printingWithoutProc_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("straight to the file") << false;
        QTest::newRow("print to file") << true;
    }
    void printingWithoutProc()
    {
        QFETCH(bool, dialog);
        QTemporaryDir dir, temporary;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        print(printout({ QStringLiteral("旧的报表") }), target, false);
        const QByteArray ownTemporary = qgetenv("TMPDIR");
        const auto restore
            = qScopeGuard([&] { ownTemporary.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", ownTemporary); });
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        ui::MessageRecorder recorder;
        {
            PrivateMounts mounts;
            if (!mounts.isAvailable())
                QSKIP(qPrintable(mounts.why()));
            QVERIFY(mounts.tmpfs(QStringLiteral("/proc"), 1 << 20, true));
            QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/self")));
            print(printout(kGrowing), target, dialog);
        }
        QCOMPARE(recorder.texts(), QStringList());
        const QString faults = printedFaults(target, kGrowing);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QVERIFY2(crossReferenceFaults(target).isEmpty(), qPrintable(crossReferenceFaults(target)));
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
        QCOMPARE(filesIn(temporary.path()), QStringList());
    }

    // Another user swaps his folder "sw" in a shared folder for his link to
    // the user's folder, in a loop, while the user prints into "sw": each
    // print lands in his folder, whole, or is refused for his link, none in
    // the user's folder, whatever the system's protected-links setting.
    void aFolderSwappedForALink_data()
    {
        ProtectedLinks::addRows();
    }
    void aFolderSwappedForALink()
    {
        QFETCH(int, protect);
        constexpr uid_t otherUser = 1234;
        const ProtectedLinks setting(protect);
        if (const QString why = setting.whyNot(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        SwappedFolderLink race(dir.path(), otherUser, otherUser);
        QVERIFY(race.isRunning());
        QTRY_VERIFY(race.swaps() > 0);
        const quint64 before = race.swaps();
        const Layout rp = printout(kPlain);
        ui::MessageRecorder recorder;
        QStringList printed;
        QStringList wrong;
        constexpr int Prints = 200;
        for (int i = 0; i < Prints; ++i) {
            const QString name = QStringLiteral("报表%1.pdf").arg(i);
            const QString target = race.target(name);
            const qsizetype told = recorder.messages.size();
            print(rp, target, false);
            if (recorder.messages.size() == told)
                printed << name;
            else if (recorder.messages.last().text
                != refusal(target, QStringLiteral("这是其他用户在共享文件夹中建立的链接"), false))
                wrong << recorder.messages.last().text;
        }
        const quint64 during = race.swaps() - before;
        race.stop();
        QVERIFY2(during > 0, "no swap while the user printed");
        QCOMPARE(wrong, QStringList());
        QCOMPARE(filesIn(race.mine()), QStringList());
        QStringList landed = filesIn(race.hisFolder());
        landed.sort();
        printed.sort();
        QCOMPARE(landed, printed);
        for (const QString& name : std::as_const(printed))
            QVERIFY2(pdfIsWhole(bytesOf(race.hisFolder() + u'/' + name)), qPrintable(name));
        if (!printed.isEmpty()) {
            const QString faults = printedFaults(race.hisFolder() + u'/' + printed.first(), kPlain);
            QVERIFY2(faults.isEmpty(), qPrintable(faults));
        }
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (const std::optional<int> printed = runPrintProgram(app.arguments()))
        return *printed;
    TestPdfWrite test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestPdfWrite.moc"
