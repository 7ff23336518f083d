#include "maint/DatabaseFile.h"

#include "core/Database.h"
#include "core/DescriptorDatabase.h"
#include "core/FileErrors.h"
#include "core/PathWalk.h"
#include "core/Schema.h"
#include "core/WholeFile.h"
#include "maint/Connection.h"
#include "maint/Upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>

#include <cerrno>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrmx::maint {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// One line of the engine's integrity check in the user's words: what it
// names (an index, a table's column, a page) kept, its English never shown.
QString integrityLine(const QString& line)
{
    struct Finding {
        QRegularExpression engine;
        const char16_t* said;
    };
    static const std::vector<Finding> known = [] {
        std::vector<Finding> out;
        const auto add = [&](const char* pattern, const char16_t* said) {
            out.push_back({ QRegularExpression(QString::fromLatin1(pattern)), said });
        };
        add("^row (\\d+) missing from index (.+)$", u"索引“%2”缺少第%1行");
        add("^rowid not at end-of-record for row (\\d+) of index (.+)$", u"索引“%2”中第%1行的记录不完整");
        add("^non-unique entry in index (.+)$", u"索引“%1”中有重复的条目");
        add("^wrong # of entries in index (.+)$", u"索引“%1”的条目数不对");
        add("^NULL value in ([^.]+)\\.(.+)$", u"表“%1”的“%2”有空值");
        add("^(?:non-\\w+|NUMERIC) value in ([^.]+)\\.(.+)$", u"表“%1”的“%2”有类型不符的值");
        add("^CHECK constraint failed in (.+)$", u"表“%1”有不符合要求的记录");
        add("[Pp]age (\\d+)", u"文件的第%1页已损坏");
        return out;
    }();
    for (const Finding& f : known)
        if (const QRegularExpressionMatch m = f.engine.match(line); m.hasMatch()) {
            QString said = QString::fromUtf16(f.said);
            for (int i = 1; i <= m.lastCapturedIndex(); ++i)
                said = said.arg(m.captured(i));
            return said;
        }
    return QStringLiteral("文件的结构已损坏");
}

// The integrity check's findings, in the user's words, each once; empty
// when the file is sound. The engine gives the damage it met in the file's
// pages as one finding of several lines, under the database's name. It
// stops at CheckLimit errors: where it met that many, the findings are cut.
constexpr int CheckLimit = 100;
Findings integrityFindings(sqlite3* handle)
{
    const QStringList found = db::textsOn(handle, QStringLiteral("PRAGMA integrity_check(%1)").arg(CheckLimit));
    if (found == QStringList { QStringLiteral("ok") })
        return {};
    Findings out;
    int errors = 0;
    for (const QString& finding : found)
        for (const QString& line : finding.split(u'\n', Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("*** in database "))) {
                ++errors;
                if (const QString said = integrityLine(line); !out.lines.contains(said))
                    out.lines << said;
            }
    out.cut = errors >= CheckLimit;
    return out;
}

// A connection of its own on an empty database in memory.
class FileConnection {
public:
    struct InMemory { };
    // A private database in a file of the engine's own in the temporary
    // folder, gone when the connection is closed.
    struct Temporary { };
    explicit FileConnection(InMemory)
        : FileConnection(":memory:")
    {
    }
    explicit FileConnection(Temporary)
        : FileConnection("")
    {
    }
    ~FileConnection() { sqlite3_close(m_handle); }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    sqlite3* handle() const { return m_handle; }

private:
    explicit FileConnection(const char* name)
    {
        const int rc = sqlite3_open_v2(name, &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(m_handle);
            m_handle = nullptr;
            db::failOn(nullptr, rc);
        }
    }

    sqlite3* m_handle = nullptr;
};

// The edit locks' columns.
const QString LockColumns = QStringLiteral("表名, 键值, 用户名, 主机, 进程, 时间");

// Copies the rows of `table` (`columns`) from one connection into the same
// table of another, each value as it is stored.
void copyRows(sqlite3* from, sqlite3* to, const QString& table, const QString& columns)
{
    const int count = int(columns.count(u',')) + 1;
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    const auto finalized = qScopeGuard([&] {
        sqlite3_finalize(read);
        sqlite3_finalize(write);
    });
    int rc = sqlite3_prepare_v2(
        from, QStringLiteral("SELECT %1 FROM main.%2").arg(columns, table).toUtf8().constData(), -1, &read, nullptr);
    if (rc != SQLITE_OK)
        db::failOn(from, rc);
    rc = sqlite3_prepare_v2(to,
        QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
            .arg(table, columns, marks.join(u','))
            .toUtf8()
            .constData(),
        -1, &write, nullptr);
    if (rc != SQLITE_OK)
        db::failOn(to, rc);
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i)
            sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
        if ((rc = sqlite3_step(write)) != SQLITE_DONE)
            db::failOn(to, rc);
        sqlite3_reset(write);
    }
    if (rc != SQLITE_DONE)
        db::failOn(from, rc);
}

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
            db::execOn(empty.handle(), o.sql);
            out.insert(
                o.name, db::textsOn(empty.handle(), QStringLiteral("SELECT name FROM pragma_table_info(?)"), o.name));
        }
        return out;
    }();
    return columns;
}

// The tables of the backup that lack columns the programs read, one line
// each with the columns missing; the columns the upgrade adds may be missing.
QStringList missingColumns(sqlite3* backup)
{
    QStringList out;
    for (const schema::Object& o : schema::objects()) {
        const auto release = releaseColumns().constFind(o.name);
        if (release == releaseColumns().constEnd())
            continue;
        const QStringList present
            = db::textsOn(backup, QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), o.name);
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
void checkHeader(int fd, const QString& source)
{
    char head[20] = {};
    ssize_t n = 0;
    do
        n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw DbError(QStringLiteral("无法读取“%1”：%2").arg(shown(source), fileErrorText(errno, FileStep::Read)));
    if (n < ssize_t(sizeof head) || !QByteArray(head, sizeof head).startsWith(QByteArrayLiteral("SQLite format 3\0")))
        throw DbError(QStringLiteral("“%1”不是本系统的备份文件。").arg(shown(source)), SQLITE_NOTADB);
    if (head[18] != 1 || head[19] != 1)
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
        return QStringLiteral("数据库文件已损坏（%1）").arg(db::damageFound(code));
    case SQLITE_IOERR:
        return QStringLiteral("读取数据库文件时出错");
    default:
        return QStringLiteral("复制数据库时出错");
    }
}

// The backup file must be another file than the database: replacing the
// database's own file behind its open connection would part the two, and
// restoring it from itself means nothing. Decided on the file the walk of
// the backup's path found, or the one the backup's commit displaced, and
// the file the connection holds, never on a name looked up again.
void refuseTheDatabaseItself(const std::optional<struct stat>& found, const QString& file)
{
    if (found && Database::instance().isTheFile(*found))
        throw DbError(QStringLiteral("“%1”就是数据库文件本身。").arg(shown(file)));
}

// The folder of `file` as the user gave it, from the working folder when
// relative: a message names the folder typed, its ".." and links as they are.
QString typedFolder(const QString& file)
{
    const QString absolute = QDir::isAbsolutePath(file) ? file : QDir::currentPath() + u'/' + file;
    const qsizetype slash = absolute.lastIndexOf(u'/');
    return QDir::toNativeSeparators(slash > 0 ? absolute.first(slash) : QStringLiteral("/"));
}

// The tables a file of an older release may lack.
bool hasLockTable(sqlite3* handle)
{
    return !db::textsOn(
        handle, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = '记录锁'"))
                .isEmpty();
}

// The test seam setRestoreHook sets.
std::function<void()>& restoreHook()
{
    static std::function<void()> hook;
    return hook;
}

// Copies the backup into the live database with the edit locks of 记录锁
// that editors of the live one hold in place of the backup's (taken by
// editors long gone, those would keep others from their records), in the
// copy's own transaction: no lock taken or given back meanwhile is lost or
// comes back. The backup goes first into a private temporary database. The
// copy from there into the live file takes the file's write lock before it
// copies a page; under that lock, where no editor takes or gives back a lock,
// the live locks are read from the file through a descriptor of its own
// (kept open until the copy has ended: closing any descriptor of the file
// would drop the locks the connection holds) and put in the temporary copy;
// then the whole goes in at once. A file of an older release may have no
// such table, the live one or the backup.
void copyWithTheLiveLocks(sqlite3* backup)
{
    FileConnection copy { FileConnection::Temporary {} };
    copyDatabase(backup, copy.handle());
    sqlite3* live = Database::instance().handle();
    const QString path = Database::instance().path();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DbError(QStringLiteral("无法读取“%1”：%2").arg(shown(path), fileErrorText(errno, FileStep::Read)));
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    // The file opened must be the one the connection works on, whatever its
    // name was made to name meanwhile: the locks are read from it alone.
    struct stat opened { };
    if (::fstat(fd, &opened) != 0 || !Database::instance().isTheFile(opened))
        throw DbError(QStringLiteral("无法读取“%1”：%2").arg(shown(path), fileErrorText(ESTALE, FileStep::Read)));

    sqlite3_backup* b = sqlite3_backup_init(live, "main", copy.handle(), "main");
    if (!b)
        db::failOn(live, sqlite3_errcode(live));
    int step = sqlite3_backup_step(b, 0);
    if (step == SQLITE_OK && hasLockTable(copy.handle())) {
        try {
            const DescriptorDatabase current(fd, DescriptorDatabase::Access::ReadOnly);
            db::execOn(copy.handle(), QStringLiteral("DELETE FROM 记录锁"));
            if (hasLockTable(current.handle()))
                copyRows(current.handle(), copy.handle(), QStringLiteral("记录锁"), LockColumns);
        } catch (const DbError&) {
            sqlite3_backup_finish(b);
            throw;
        }
    }
    if (step == SQLITE_OK && restoreHook())
        restoreHook()();
    if (step == SQLITE_OK)
        step = sqlite3_backup_step(b, -1);
    const int finish = sqlite3_backup_finish(b);
    if (step != SQLITE_DONE)
        db::failOn(nullptr, step);
    if (finish != SQLITE_OK)
        db::failOn(live, finish);
}

std::function<int(const WholeFile::Step&)>& backupFault()
{
    static std::function<int(const WholeFile::Step&)> fault;
    return fault;
}

} // namespace

void setBackupFault(std::function<int(const WholeFile::Step&)> fault)
{
    backupFault() = std::move(fault);
}

const QString& backupFileName()
{
    static const QString name = QStringLiteral("仓库管理备份.bak");
    return name;
}

void backup(const QString& target)
{
    Connection connection;
    // Written as every file the programs write is (WholeFile): through the
    // user's links, the earlier backup kept until the new one is whole. The
    // engine works on the work file by its descriptor alone and makes no
    // journal; journals beside work files that killed backups left still go.
    int code = 0;
    // The engine met damage in the database (the copy holds its pages as
    // they are): the message ends with what to do about it.
    bool damaged = false;
    const auto whyNot = [&](const DbError& e, int fileError) {
        code = e.code();
        damaged = fileError == 0 && e.isDamage();
        return whyNotCopied(e.code(), fileError);
    };
    try {
        WholeFile file(target,
            { .failure = QStringLiteral("不能写入备份文件“%1”：%2"),
                .title = QStringLiteral("数据备份"),
                .companions = { "-journal" },
                .ownerOnly = true,
                // A folder of the path that is not there, or no folder, is
                // named as such, as typed; anything else met on the way, such
                // as a link the system will not follow, is told of the file.
                .walkStopped =
                    [&](const WalkStop& stop) {
                        using Where = WalkStop::Where;
                        if (stop.where == Where::TheName || (stop.error != ENOENT && stop.error != ENOTDIR))
                            return;
                        if (stop.error == ENOTDIR && stop.where == Where::TheFolder)
                            throw DbError(QStringLiteral("“%1”不是文件夹。").arg(typedFolder(target)));
                        throw DbError(QStringLiteral("备份目录“%1”不存在。").arg(typedFolder(target)));
                    },
                // The database's name and the backup's swapped after the walk
                // would have the backup put in the database's place.
                .replacing = [&](const struct stat& displaced) { refuseTheDatabaseItself(displaced, target); },
                .fault = backupFault() });
        refuseTheDatabaseItself(file.earlier(), target);
        {
            std::optional<DescriptorDatabase> out;
            try {
                out.emplace(file.fd());
                copyDatabase(Database::instance().handle(), out->handle());
            } catch (const SideFileRefused&) {
                throw;
            } catch (const DbError& e) {
                file.refuse(whyNot(e, out ? out->fileError() : 0));
            }
        }
        // Checked as it stands on the disk, by a connection of its own: the
        // copy's connection would check the pages it holds, whatever reached
        // the file.
        file.sync();
        {
            std::optional<DescriptorDatabase> copy;
            QStringList wrong;
            try {
                copy.emplace(file.fd(), DescriptorDatabase::Access::ReadOnly);
                wrong = integrityFindings(copy->handle()).lines;
                // A file cut short reads as pages of zeros past its end.
                const qint64 pages
                    = db::textsOn(copy->handle(), QStringLiteral("PRAGMA page_count")).value(0).toLongLong();
                const qint64 pageSize
                    = db::textsOn(copy->handle(), QStringLiteral("PRAGMA page_size")).value(0).toLongLong();
                struct stat written { };
                if (::fstat(file.fd(), &written) != 0 || written.st_size != pages * pageSize)
                    wrong << QStringLiteral("文件长度不符");
            } catch (const DbError& e) {
                code = e.code();
                if (copy && copy->fileError() != 0)
                    file.refuse(fileErrorText(copy->fileError(), FileStep::Read));
                file.refuse(whyNot(e, 0));
            }
            if (!wrong.isEmpty()) {
                code = SQLITE_CORRUPT;
                file.refuse(QStringLiteral("备份文件核对不符"));
            }
        }
        file.commit();
    } catch (const RefusalError& e) {
        throw DbError(damaged ? e.refusal().text + db::damageRemedy() : e.refusal().text, code);
    }
}

QStringList requiredTables()
{
    QStringList tables = schema::tableNames();
    for (const QString& added : tablesAddedByUpgrade())
        tables.removeAll(added);
    return tables;
}

void setRestoreHook(std::function<void()> beforeCopy)
{
    restoreHook() = std::move(beforeCopy);
}

void restore(const QString& source)
{
    Connection connection;
    // The backup is reached as every file the programs write (PathWalk):
    // through the user's links, never through another user's link or file in
    // a shared folder, and opened once; all that follows reads that file.
    const auto refused = [&](const QString& why) {
        return DbError(QStringLiteral("备份文件“%1”：%2，不能恢复。").arg(shown(source), why));
    };
    const auto notThere
        = [&] { return DbError(QStringLiteral("找不到备份文件“%1”。").arg(shown(source)), SQLITE_CANTOPEN); };
    int fd = -1;
    try {
        const PathWalk walk(source);
        if (!walk.found())
            throw notThere();
        if (!S_ISREG(walk.found()->st_mode))
            throw refused(notARegularFileText());
        refuseTheDatabaseItself(walk.found(), source);
        fd = walk.openFound(O_RDONLY);
    } catch (const WalkStop& stop) {
        if (stop.error == ENOENT)
            throw notThere();
        throw refused(stop.step == FileStep::Reopen ? fileErrorText(stop.error, FileStep::Read) : stop.why());
    }
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    checkHeader(fd, source);

    std::optional<DescriptorDatabase> in;
    const QString damaged = QStringLiteral("备份文件已损坏，不能恢复：\n%1");
    Findings wrong;
    try {
        in.emplace(fd, DescriptorDatabase::Access::ReadOnly);
        // The checks and the copy read the backup in one read transaction.
        db::execOn(in->handle(), QStringLiteral("BEGIN"));
        wrong = integrityFindings(in->handle());
    } catch (const DbError& e) {
        if (in && in->fileError() != 0)
            throw refused(fileErrorText(in->fileError(), FileStep::Read));
        // The damage of the backup, not of the database the message of a
        // damaged file speaks of.
        throw DbError(damaged.arg(e.isDamage() ? db::damageFound(e.code()) : e.message()), e.code());
    }
    if (!wrong.lines.isEmpty())
        throw DbError(damaged.arg(firstOf(wrong, ShownIntegrityFindings)), SQLITE_CORRUPT);
    const QStringList present
        = db::textsOn(in->handle(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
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
    const int version = db::textsOn(in->handle(), QStringLiteral("PRAGMA user_version")).value(0).toInt();
    if (version > schema::Version)
        throw DbError(QStringLiteral("备份文件属于更新的版本（%1），本程序只能使用版本%2及以前的数据，不能恢复。")
                          .arg(version)
                          .arg(schema::Version));
    if (!missing.isEmpty())
        throw notOurs();
    const QStringList lacking = missingColumns(in->handle());
    if (!lacking.isEmpty())
        throw DbError(QStringLiteral("备份文件中缺少本程序读取的字段，不能恢复：\n%1").arg(firstOf(lacking)));
    if (db::textsOn(
            in->handle(), QStringLiteral("SELECT 1 FROM 用户 WHERE 用户名 = ? LIMIT 1"), QStringLiteral("管理员"))
            .isEmpty())
        throw DbError(QStringLiteral("备份文件中没有管理员用户，不能恢复。"));

    copyWithTheLiveLocks(in->handle());
}

void compact()
{
    Connection connection;
    Database::instance().execScript(QStringLiteral("VACUUM;"));
}

QStringList findings()
{
    Connection connection;
    return integrityFindings(Database::instance().handle()).lines + foreignKeyFindings();
}

QStringList foreignKeyFindings()
{
    return foreignKeyFindings(Database::instance().handle());
}

QStringList foreignKeyFindings(sqlite3* handle)
{
    sqlite3_stmt* fk = nullptr;
    int rc = sqlite3_prepare_v2(handle, "PRAGMA foreign_key_check", -1, &fk, nullptr);
    if (rc != SQLITE_OK)
        db::failOn(handle, rc);
    const auto text = [fk](int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(fk, column)));
    };
    QStringList out;
    while ((rc = sqlite3_step(fk)) == SQLITE_ROW)
        out << QStringLiteral("表“%1”第 %2 行引用的“%3”中没有对应的记录").arg(text(0), text(1), text(2));
    sqlite3_finalize(fk);
    if (rc != SQLITE_DONE)
        db::failOn(handle, rc);
    return out;
}

QString firstOf(const QStringList& lines, int count)
{
    return firstOf(Findings { lines, false }, count);
}

QString firstOf(const Findings& findings, int count)
{
    QString text = findings.lines.mid(0, count).join(u'\n');
    if (findings.cut)
        text += QStringLiteral("\n……等");
    else if (findings.lines.size() > count)
        text += QStringLiteral("\n……（共%1项）").arg(findings.lines.size());
    return text;
}

} // namespace vrmx::maint
