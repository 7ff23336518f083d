#include "core/report/Export.h"

#include "core/DesktopTools.h"
#include "core/FileErrors.h"
#include "core/Format.h"
#include "core/Refusal.h"
#include "core/WholeFile.h"
#include "core/report/Busy.h"
#include "core/report/ReportFormat.h"
#include "core/report/Xlsx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace vrmx::report {

namespace {

const QString kExportTitle = QStringLiteral("导出到Excel");
// The rows of a sheet less the heading row.
constexpr qint64 kMaxRecords = SheetWriter::kMaxRows - 1;
const char* const kXlsxType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

[[noreturn]] void refuse(const QString& text)
{
    throw RefusalError(Refusal{text + QStringLiteral("未能导出。"), kExportTitle, MsgIcon::Exclamation, QString()});
}

// The names a sheet can take: at most 31 characters, none of [ ] : * ? / \,
// no apostrophe at either end.
void checkSheetName(const QString& sheet)
{
    if (sheet.toUcs4().size() > 31)
        refuse(QStringLiteral("工作表名称“%1”超过31个字符，").arg(sheet));
    for (const QChar c : sheet)
        if (QStringView(u"[]:*?/\\").contains(c))
            refuse(QStringLiteral("工作表名称“%1”含有不能用在工作表名称中的字符（[ ] : * ? / \\），").arg(sheet));
    if (sheet.startsWith(u'\'') || sheet.endsWith(u'\''))
        refuse(QStringLiteral("工作表名称“%1”不能以单引号开头或结尾，").arg(sheet));
}

// A folder only this user can enter: created with mode 0700, never a link,
// and set back to 0700 if it was opened up.
void makePrivateFolder(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        refuse(QStringLiteral("无法建立导出文件夹%1，").arg(path));
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        refuse(QStringLiteral("导出文件夹%1不是本用户的文件夹，").arg(path));
    if ((st.st_mode & 0777) != 0700)
        ::chmod(p.constData(), 0700);
}

// The run folders of programs that have ended: their lock is stale.
void removeEndedRuns(const QString& base, const QString& ownRun)
{
    const QDir dir(base);
    for (const QString& lock : dir.entryList({QStringLiteral("run-*.lock")}, QDir::Files | QDir::Hidden)) {
        const QString run = lock.chopped(5);
        if (run == ownRun)
            continue;
        QLockFile other(dir.filePath(lock));
        other.setStaleLockTime(0);  // stale only when its program is gone, however old
        if (other.tryLock(0)) {
            QDir(dir.filePath(run)).removeRecursively();
            other.unlock();
        }
    }
}

QString privateRunFolder()
{
    static QString folder;
    static std::unique_ptr<QLockFile> lock;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    const QString app = cache + QStringLiteral("/vrmx6.4");
    makePrivateFolder(app);
    const QString base = app + QStringLiteral("/exports");
    makePrivateFolder(base);
    const QString run = QStringLiteral("run-%1").arg(QCoreApplication::applicationPid());
    if (!lock) {
        lock = std::make_unique<QLockFile>(base + u'/' + run + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        lock->tryLock(0);
    }
    removeEndedRuns(base, run);
    makePrivateFolder(base + u'/' + run);
    folder = base + u'/' + run;
    return folder;
}

[[noreturn]] void refuseWriting(const QString& why)
{
    refuse(QStringLiteral("写入工作簿时出错（%1），").arg(why));
}

[[noreturn]] void refuseWriting(const WorkbookError& e)
{
    refuseWriting(e.error != 0 ? fileErrorText(e.error) : e.message);
}

// The workbook's file, written as every file is (WholeFile): into a work
// file that has no name until it is whole, so that a killed export leaves
// nothing. Its name is the first of `stem`.xlsx, `stem`(2).xlsx… that
// nothing in the folder has, not even a link (to a file not there yet, or
// another user's): made only once the workbook is whole, by a link that
// fails where the name is taken meanwhile, so that the new workbook takes
// the place of nothing and goes where no link leads. Its failures are told
// in the export's words, as a failed write is, by the writer's reason alone
// (the export's own file, in its own folder).
class WorkbookFile {
public:
    WorkbookFile(const QString& folder, const QString& stem)
    {
        told([&] {
            // The writer's own words are never shown (told()).
            m_file.emplace(folder + u'/' + stem + QStringLiteral(".xlsx"),
                WholeFile::Options { .failure = QStringLiteral("“%1”：%2"),
                    .title = kExportTitle,
                    .ownerOnly = true,
                    .nextName = [stem](int n) { return QStringLiteral("%1(%2).xlsx").arg(stem).arg(n); } });
        });
    }

    int fd() const { return m_file->fd(); }
    // The name made.
    QString commit()
    {
        told([&] { m_file->commit(); });
        return m_file->target();
    }

private:
    static void told(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const WholeFile::Refused& e) {
            refuseWriting(e.why());
        }
    }

    std::optional<WholeFile> m_file;
};

} // namespace

ExportResult writeWorkbook(const QString& folder, const QString& sql, const Params& params, const QString& sheet)
{
    Query q(sql);
    for (int i = 0; i < int(params.size()); ++i)
        q.bind(i + 1, params[i]);
    if (!sheet.isEmpty())
        checkSheetName(sheet);
    const int columns = q.columnCount();
    std::vector<bool> isDate(columns);
    for (int c = 0; c < columns; ++c)
        isDate[c] = isDateColumn(q.columnName(c));

    ExportResult result;
    WorkbookFile file(folder, sheet.isEmpty() ? QStringLiteral("导出") : sheet);
    qint64 records = 0;
    try {
        SheetWriter book(file.fd(), sheet.toUtf8(), columns, isDate);
        book.beginRow(0);
        for (int c = 0; c < columns; ++c)
            book.text(c, q.columnName(c).toUtf8().toStdString());

        // Each value straight from the engine: numbers as numbers, texts as
        // the engine's own UTF-8 (the writer checks and escapes it), dates
        // read by hand.
        while (q.next()) {
            if (records == kMaxRecords)
                refuse(QStringLiteral("查询结果超过%1行，超出了Excel工作表的行数，").arg(kMaxRecords));
            book.beginRow(++records);
            for (int c = 0; c < columns; ++c) {
                switch (q.columnType(c)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    book.number(c, q.real(c));
                    break;
                case SQLITE_TEXT: {
                    const QByteArrayView text = q.utf8(c);
                    if (isDate[c]) {
                        const QDate d = fmt::parseIsoDate(text);
                        if (d.isValid() && d.year() >= 1900) {
                            book.date(c, d);
                            break;
                        }
                    }
                    // A text with a zero byte inside is written up to it.
                    const char* zero = static_cast<const char*>(std::memchr(text.data(), 0, size_t(text.size())));
                    const std::string_view shown(text.data(), zero ? size_t(zero - text.data()) : size_t(text.size()));
                    if (!book.text(c, shown))
                        refuse(QStringLiteral("第%1条记录“%2”列的文字超过32767个字符，Excel的单元格容纳不下，")
                                   .arg(records)
                                   .arg(q.columnName(c)));
                    break;
                }
                default:
                    break;  // Null (and pictures) leave the cell empty
                }
            }
            if ((records & 1023) == 0)
                busy::tick();
        }
        book.finish();
    } catch (const WorkbookError& e) {
        refuseWriting(e);
    }
    result.file = file.commit();
    result.rows = records;
    return result;
}

QString exportFolder()
{
    const QString given = qEnvironmentVariable("VRMX_EXPORT_DIR");
    if (given.isEmpty())
        return privateRunFolder();
    if (!QDir().mkpath(given))
        refuse(QStringLiteral("无法建立导出文件夹%1，").arg(given));
    return QDir(given).absolutePath();
}

bool opensExports()
{
    return qEnvironmentVariableIsEmpty("VRMX_EXPORT_DIR");
}

bool openWithDesktop(const QString& file)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(kXlsxType)});
    if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    if (query.readAllStandardOutput().trimmed().isEmpty())
        return false;
    return desktop::startProgram(QStandardPaths::findExecutable(QStringLiteral("xdg-open")), { file });
}

ExportResult exportToExcel(const QString& sql, const QString& sheet, const Params& params)
{
    ExportResult result = writeWorkbook(exportFolder(), sql, params, sheet);
    if (opensExports())
        result.opened = openWithDesktop(result.file);
    return result;
}

} // namespace vrmx::report
