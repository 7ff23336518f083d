#include "core/report/Export.h"

#include "core/Format.h"
#include "core/Refusal.h"
#include "core/report/Busy.h"
#include "core/report/ReportFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace vrmx::report {

namespace {

const QString kExportTitle = QStringLiteral("导出到Excel");
// The rows of a sheet less the heading row.
constexpr qint64 kMaxRecords = LXW_ROW_MAX - 1;
const char* const kXlsxType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

[[noreturn]] void refuse(const QString& text)
{
    throw RefusalError(Refusal{text + QStringLiteral("未能导出。"), kExportTitle, MsgIcon::Exclamation, QString()});
}

void refuseSheetName(const QString& sheet, lxw_error error)
{
    switch (error) {
    case LXW_NO_ERROR:
        return;
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
        refuse(QStringLiteral("工作表名称“%1”超过31个字符，").arg(sheet));
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
        refuse(QStringLiteral("工作表名称“%1”含有不能用在工作表名称中的字符（[ ] : * ? / \\），").arg(sheet));
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
        refuse(QStringLiteral("工作表名称“%1”不能以单引号开头或结尾，").arg(sheet));
    default:
        refuse(QStringLiteral("工作表名称“%1”不能使用（%2），").arg(sheet, QString::fromUtf8(lxw_strerror(error))));
    }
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

QString uniqueName(const QString& folder, const QString& stem)
{
    QString name = stem + QStringLiteral(".xlsx");
    for (int n = 2; QFileInfo::exists(folder + u'/' + name); ++n)
        name = QStringLiteral("%1(%2).xlsx").arg(stem).arg(n);
    return folder + u'/' + name;
}

// The workbook being written: freed without writing a file, and its partial
// file removed, unless it was closed successfully.
class Workbook {
public:
    Workbook(const QString& partial, const QString& tmpdir)
        : m_partial(partial), m_tmpdir(QFile::encodeName(tmpdir))
    {
        QFile::remove(m_partial);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;  // rows go straight to disk: no memory limit on large exports
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(QFile::encodeName(m_partial).constData(), &options);
        if (!m_book)
            refuse(QStringLiteral("无法建立工作簿，"));
    }
    ~Workbook()
    {
        if (m_book)
            lxw_workbook_free(m_book);
        if (!m_closed)
            QFile::remove(m_partial);
    }
    lxw_workbook* get() const { return m_book; }
    void close()
    {
        const lxw_error error = workbook_close(std::exchange(m_book, nullptr));
        if (error != LXW_NO_ERROR)
            refuse(QStringLiteral("写入工作簿时出错（%1），").arg(QString::fromUtf8(lxw_strerror(error))));
        m_closed = true;
    }

private:
    QString m_partial;
    QByteArray m_tmpdir;
    lxw_workbook* m_book = nullptr;
    bool m_closed = false;
};

} // namespace

ExportResult writeWorkbook(const QString& folder, const QString& sql, const Params& params, const QString& sheet)
{
    Query q(sql);
    for (int i = 0; i < int(params.size()); ++i)
        q.bind(i + 1, params[i]);
    const int columns = q.columnCount();

    static int exports = 0;
    const QString partial =
        QStringLiteral("%1/.export-%2-%3.part").arg(folder).arg(QCoreApplication::applicationPid()).arg(++exports);
    Workbook book(partial, folder);
    const QByteArray sheetName = sheet.toUtf8();
    if (!sheet.isEmpty())
        refuseSheetName(sheet, workbook_validate_sheet_name(book.get(), sheetName.constData()));
    lxw_worksheet* ws = workbook_add_worksheet(book.get(), sheet.isEmpty() ? nullptr : sheetName.constData());
    if (!ws)
        refuse(QStringLiteral("无法建立工作表，"));
    lxw_format* dateFormat = workbook_add_format(book.get());
    format_set_num_format(dateFormat, "yyyy/m/d");

    std::vector<bool> isDate(columns);
    for (int c = 0; c < columns; ++c) {
        const QString name = q.columnName(c);
        isDate[c] = isDateColumn(name);
        worksheet_write_string(ws, 0, lxw_col_t(c), name.toUtf8().constData(), nullptr);
        if (isDate[c])
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 11, nullptr);
    }

    // Each value straight from the engine: numbers as numbers, texts as the
    // engine's own UTF-8 (the writer takes it as it is), dates read by hand.
    qint64 records = 0;
    while (q.next()) {
        if (records == kMaxRecords)
            refuse(QStringLiteral("查询结果超过%1行，超出了Excel工作表的行数，").arg(kMaxRecords));
        const lxw_row_t row = lxw_row_t(++records);
        for (int c = 0; c < columns; ++c) {
            const lxw_col_t col = lxw_col_t(c);
            switch (q.columnType(c)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                worksheet_write_number(ws, row, col, q.real(c), nullptr);
                break;
            case SQLITE_TEXT: {
                const QByteArrayView text = q.utf8(c);
                if (isDate[c]) {
                    const QDate d = fmt::parseIsoDate(text);
                    if (d.isValid() && d.year() >= 1900) {
                        lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                        worksheet_write_datetime(ws, row, col, &dt, dateFormat);
                        break;
                    }
                }
                // The engine's text ends in a zero byte; one with a zero byte
                // inside is written up to it, as a C string.
                if (worksheet_write_string(ws, row, col, text.data(), nullptr) == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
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
    book.close();
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ExportResult result;
    result.file = uniqueName(folder, sheet.isEmpty() ? QStringLiteral("导出") : sheet);
    if (!QFile::rename(partial, result.file)) {
        QFile::remove(partial);
        refuse(QStringLiteral("无法保存工作簿%1，").arg(result.file));
    }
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
    return QProcess::startDetached(QStringLiteral("xdg-open"), {file});
}

ExportResult exportToExcel(const QString& sql, const QString& sheet, const Params& params)
{
    ExportResult result = writeWorkbook(exportFolder(), sql, params, sheet);
    if (opensExports())
        result.opened = openWithDesktop(result.file);
    return result;
}

} // namespace vrmx::report
