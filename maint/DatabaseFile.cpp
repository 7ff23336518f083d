#include "maint/DatabaseFile.h"

#include "core/Database.h"
#include "core/DescriptorDatabase.h"
#include "core/FileErrors.h"
#include "core/Schema.h"
#include "core/WholeFile.h"
#include "maint/Connection.h"
#include "maint/Upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace vrmx::maint {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The first column of every row of `sql` on `handle`, as text.
QStringList firstColumn(sqlite3* handle, const QString& sql, const QString& parameter = QString())
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        db::failOn(handle, rc);
    const QByteArray bound = parameter.toUtf8();
    if (!parameter.isNull())
        sqlite3_bind_text(stmt, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
    QStringList out;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        db::failOn(handle, rc);
    return out;
}

// The integrity check's findings; empty when the file is sound.
QStringList integrityFindings(sqlite3* handle)
{
    const QStringList found = firstColumn(handle, QStringLiteral("PRAGMA integrity_check"));
    if (found == QStringList { QStringLiteral("ok") })
        return {};
    return found;
}

// A connection of its own on a file other than the program's database: the
// backup being restored, read alone, or an empty database in memory.
class FileConnection {
public:
    struct InMemory { };
    explicit FileConnection(InMemory)
    {
        const int rc = sqlite3_open_v2(":memory:", &m_handle, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(m_handle);
            m_handle = nullptr;
            db::failOn(nullptr, rc);
        }
    }
    explicit FileConnection(const QString& path)
    {
        const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
            + QStringLiteral("?mode=ro");
        const int rc
            = sqlite3_open_v2(uri.toUtf8().constData(), &m_handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString();
            sqlite3_close(m_handle);
            m_handle = nullptr;
            throw DbError(QStringLiteral("无法打开“%1”：%2").arg(shown(path), why), rc);
        }
        sqlite3_busy_timeout(m_handle, 5000);
    }
    ~FileConnection() { sqlite3_close(m_handle); }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    sqlite3* handle() const { return m_handle; }

    void exec(const QString& sql)
    {
        const int rc = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            db::failOn(m_handle, rc);
    }

    // The first column of every row, as text.
    QStringList texts(const QString& sql, const QString& parameter = QString())
    {
        return firstColumn(m_handle, sql, parameter);
    }

private:
    sqlite3* m_handle = nullptr;
};

// Copies database "main" of `from` into "main" of `to` in one step: the
// destination takes the whole content in one write transaction or nothing.
void copyDatabase(sqlite3* from, sqlite3* to)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        db::failOn(to, sqlite3_errcode(to));
    const int step = sqlite3_backup_step(b, -1);
    const int finish = sqlite3_backup_finish(b);
    if (step != SQLITE_DONE)
        db::failOn(nullptr, step);
    if (finish != SQLITE_OK)
        db::failOn(to, finish);
}

// How many lines of the integrity check a backup's or restore's message names.
constexpr int ShownIntegrityFindings = 5;

// The columns of each table of this release as a new database has them, but
// the report work tables, which every connection makes for itself.
const QHash<QString, QStringList>& releaseColumns()
{
    static const QHash<QString, QStringList> columns = [] {
        QHash<QString, QStringList> out;
        FileConnection empty { FileConnection::InMemory {} };
        const QStringList workTables = schema::workTableNames();
        for (const schema::Object& o : schema::objects()) {
            if (o.type != QLatin1String("table") || workTables.contains(o.name))
                continue;
            empty.exec(o.sql);
            out.insert(o.name, empty.texts(QStringLiteral("SELECT name FROM pragma_table_info(?)"), o.name));
        }
        return out;
    }();
    return columns;
}

// The tables of the backup that lack columns the programs read, one line
// each with the columns missing; the columns the upgrade adds may be missing.
QStringList missingColumns(FileConnection& backup)
{
    QStringList out;
    for (const schema::Object& o : schema::objects()) {
        const auto release = releaseColumns().constFind(o.name);
        if (release == releaseColumns().constEnd())
            continue;
        const QStringList present
            = backup.texts(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), o.name);
        if (present.isEmpty())
            continue; // a missing table is either refused before or one the upgrade adds
        QStringList missing;
        for (const QString& column : *release)
            if (!present.contains(column, Qt::CaseInsensitive) && schema::addedColumn(o.name, column).isEmpty())
                missing << column;
        if (!missing.isEmpty())
            out << QStringLiteral("表“%1”缺少字段：%2").arg(o.name, missing.join(QStringLiteral("、")));
    }
    return out;
}

// A backup must be an SQLite file in the rollback-journal format this program
// writes: a file in write-ahead format would switch the database over to it.
void checkHeader(const QString& source)
{
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取“%1”：%2").arg(shown(source), f.errorString()));
    const QByteArray head = f.read(20);
    if (head.size() < 20 || !head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        throw DbError(QStringLiteral("“%1”不是本系统的备份文件。").arg(shown(source)), SQLITE_NOTADB);
    if (head.at(18) != 1 || head.at(19) != 1)
        throw DbError(QStringLiteral("“%1”不是本系统的备份文件（日志格式不同）。").arg(shown(source)), SQLITE_NOTADB);
}

// Why the engine could not copy the database into a backup's work file, in
// Chinese: a failed read or write of the work file by its errno value, what
// the engine met in the program's database by its result code.
QString whyNotCopied(int code, int fileError)
{
    if (fileError != 0)
        return fileErrorText(fileError, FileStep::Write);
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("其他程序正在写入数据库");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_IOERR:
        return QStringLiteral("读取数据库文件时出错");
    default:
        return QStringLiteral("复制数据库时出错");
    }
}

// The backup file must be another file than the database: replacing the
// database's own file behind its open connection would part the two.
void refuseTheDatabaseItself(const QString& file)
{
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == QFileInfo(Database::instance().path()).canonicalFilePath())
        throw DbError(QStringLiteral("“%1”就是数据库文件本身。").arg(shown(file)));
}

} // namespace

const QString& backupFileName()
{
    static const QString name = QStringLiteral("仓库管理备份.bak");
    return name;
}

void backup(const QString& target)
{
    Connection connection;
    // A folder that is not there, or no folder, is named as such; any other
    // reason its lookup fails (a link the system will not follow) is left to
    // the writer, which tells it of the backup file.
    const QString folder = QFileInfo(target).absolutePath();
    struct stat found { };
    const bool there = ::stat(QFile::encodeName(folder).constData(), &found) == 0;
    if (!there && (errno == ENOENT || errno == ENOTDIR))
        throw DbError(QStringLiteral("备份目录“%1”不存在。").arg(shown(folder)));
    if (there && !S_ISDIR(found.st_mode))
        throw DbError(QStringLiteral("“%1”不是文件夹。").arg(shown(folder)));
    refuseTheDatabaseItself(target);

    // Written as every file the programs write is (WholeFile): through the
    // user's links, the earlier backup kept until the new one is whole. The
    // engine works on the work file by its descriptor alone and makes no
    // journal; journals beside work files that killed backups left still go.
    int code = 0;
    try {
        WholeFile file(target,
            { .failure = QStringLiteral("不能写入备份文件“%1”：%2"),
                .title = QStringLiteral("数据备份"),
                .companions = { "-journal" },
                .ownerOnly = true });
        {
            std::optional<DescriptorDatabase> out;
            try {
                out.emplace(file.fd());
                copyDatabase(Database::instance().handle(), out->handle());
                if (!integrityFindings(out->handle()).isEmpty()) {
                    code = SQLITE_CORRUPT;
                    file.refuse(QStringLiteral("备份文件核对不符"));
                }
            } catch (const DbError& e) {
                code = e.code();
                file.refuse(whyNotCopied(e.code(), out ? out->fileError() : 0));
            }
        }
        file.commit();
    } catch (const RefusalError& e) {
        throw DbError(e.refusal().text, code);
    }
}

QStringList requiredTables()
{
    QStringList tables = schema::tableNames();
    for (const QString& added : tablesAddedByUpgrade())
        tables.removeAll(added);
    return tables;
}

void restore(const QString& source)
{
    Connection connection;
    if (!QFileInfo(source).isFile())
        throw DbError(QStringLiteral("找不到备份文件“%1”。").arg(shown(source)), SQLITE_CANTOPEN);
    refuseTheDatabaseItself(source);
    checkHeader(source);

    FileConnection in(source);
    in.exec(QStringLiteral("BEGIN"));
    const QString damaged = QStringLiteral("备份文件已损坏，不能恢复：\n%1");
    QStringList wrong;
    try {
        wrong = integrityFindings(in.handle());
    } catch (const DbError& e) {
        throw DbError(damaged.arg(e.message()), e.code());
    }
    if (!wrong.isEmpty())
        throw DbError(damaged.arg(firstOf(wrong, ShownIntegrityFindings)), SQLITE_CORRUPT);
    const QStringList present = in.texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList missing;
    for (const QString& table : requiredTables())
        if (!present.contains(table, Qt::CaseInsensitive))
            missing << table;
    const auto notOurs = [&] {
        return DbError(QStringLiteral("“%1”不是本系统的备份文件：缺少表 %2。")
                           .arg(shown(source), missing.join(QStringLiteral("、"))));
    };
    // A file without any table of ours is another program's, whatever its version says.
    if (missing.size() == requiredTables().size())
        throw notOurs();
    const int version = in.texts(QStringLiteral("PRAGMA user_version")).value(0).toInt();
    if (version > schema::Version)
        throw DbError(QStringLiteral("备份文件属于更新的版本（%1），本程序只能使用版本%2及以前的数据，不能恢复。")
                          .arg(version)
                          .arg(schema::Version));
    if (!missing.isEmpty())
        throw notOurs();
    const QStringList lacking = missingColumns(in);
    if (!lacking.isEmpty())
        throw DbError(QStringLiteral("备份文件中缺少本程序读取的字段，不能恢复：\n%1").arg(firstOf(lacking)));
    if (in.texts(QStringLiteral("SELECT 1 FROM 用户 WHERE 用户名 = ? LIMIT 1"), QStringLiteral("管理员")).isEmpty())
        throw DbError(QStringLiteral("备份文件中没有管理员用户，不能恢复。"));

    copyDatabase(in.handle(), Database::instance().handle());
    in.exec(QStringLiteral("COMMIT"));
}

void compact()
{
    Connection connection;
    Database::instance().execScript(QStringLiteral("VACUUM;"));
}

QStringList findings()
{
    Connection connection;
    QStringList out;
    const QStringList integrity = db::texts(QStringLiteral("PRAGMA integrity_check"));
    if (integrity != QStringList{QStringLiteral("ok")})
        out << integrity;
    out << foreignKeyFindings();
    return out;
}

QStringList foreignKeyFindings()
{
    QStringList out;
    Query fk(QStringLiteral("PRAGMA foreign_key_check"));
    while (fk.next())
        out << QStringLiteral("表“%1”第 %2 行引用的“%3”中没有对应的记录").arg(fk.text(0), fk.text(1), fk.text(2));
    return out;
}

QString firstOf(const QStringList& lines, int count)
{
    QString text = lines.mid(0, count).join(u'\n');
    if (lines.size() > count)
        text += QStringLiteral("\n……（共%1项）").arg(lines.size());
    return text;
}

} // namespace vrmx::maint
