#include "core/Database.h"

#include "core/Constraints.h"
#include "core/FileErrors.h"
#include "core/Format.h"
#include "core/Schema.h"
#include "core/SqlExtensions.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <thread>

namespace vrmx {

namespace {

// What a side file the engine was refused says: which, why, what became of
// the work, and what to do. A journal or log that may hold a save is never
// told to be removed: without it the database could stay half written.
QString refusedSideFile(const databasevfs::Refusal& r, bool opening)
{
    using Why = databasevfs::Refusal::Why;
    const QString file = QDir::toNativeSeparators(r.path);
    const QString outcome
        = opening ? QStringLiteral("数据库没有打开。") : QStringLiteral("本次操作没有完成，数据库没有改动。");
    QString what;
    switch (r.why) {
    case Why::OtherUser:
        if (r.holdsSave) {
            // Played back by the next opening once its writer may write the
            // database again: the layer takes a journal of such a user only.
            const bool log = r.path.endsWith(QLatin1String("-wal"));
            return QStringLiteral("数据库文件旁的“%1”%2，留下它的用户现在不能写入数据库文件，%3"
                                  "请不要删除它，否则%4：请让管理员恢复该用户写入数据库文件的权限，"
                                  "再打开一次数据库，%5。")
                .arg(file,
                    log ? QStringLiteral("是日志文件，其中可能有还没有写入数据库的保存")
                        : QStringLiteral("是一次没有完成的保存留下的日志文件"),
                    outcome, log ? QStringLiteral("这些保存会丢失") : QStringLiteral("数据库会停留在保存了一半的状态"),
                    log ? QStringLiteral("程序会把它们写入数据库") : QStringLiteral("程序会用它撤回这次保存"));
        }
        what = QStringLiteral("是其他用户建立的文件");
        break;
    case Why::NotAFile:
        what = QStringLiteral("不是普通文件");
        break;
    case Why::Link:
        what = QStringLiteral("是一个链接");
        break;
    case Why::HardLink:
        what = QStringLiteral("是另一个文件的硬链接");
        break;
    case Why::Unreadable:
        // Neither removed nor waited out: its writer, or the folder's group, sets it right.
        return QStringLiteral("数据库文件旁的“%1”是组内其他用户建立的日志文件，当前用户无权读取。"
                              "请让该用户打开一次数据库，或让管理员为该文件夹设置“setgid”位。")
            .arg(file);
    }
    return QStringLiteral("数据库文件旁的“%1”%2，%3%4")
        .arg(file, what, outcome,
            r.ownedByUs ? QStringLiteral("请删除它后再试。") : QStringLiteral("请让该文件夹的所有者或管理员删除它。"));
}

// The folder of the database that the engine could not make its journal
// in, though the file itself may be written: named, with why and what to do.
QString folderNotWritable(sqlite3* handle, bool withoutInput)
{
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    const QString path = file && *file ? QFile::decodeName(file) : Database::instance().path();
    const int error = handle && sqlite3_system_errno(handle) != 0 ? sqlite3_system_errno(handle) : EACCES;
    return QStringLiteral("数据库所在的文件夹“%1”不能写入（%2），%3"
                          "写入数据库时要在该文件夹中建立日志文件，请让管理员允许当前用户写入该文件夹后再试。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), fileErrorText(error),
            withoutInput ? QStringLiteral("本次操作没有完成。") : QStringLiteral("没有保存。"));
}

// Raises an engine failure as a DbError: a side file the engine was
// refused as the refusal, anything else as describe() tells it.
[[noreturn]] void raiseFailure(sqlite3* handle, int code, const QString& engineText);

// A table, stored query or column that a statement names and the file
// lacks, from the engine's "no such table: …" or "no such column: …"; empty
// for any other failure. A table or stored query of this release's schema
// is told with the data upgrade that adds it.
QString lacking(const QString& engineText)
{
    static const QLatin1String noTable("no such table: ");
    static const QLatin1String noColumn("no such column: ");
    if (engineText.startsWith(noColumn))
        return QStringLiteral("数据库文件中缺少字段“%1”").arg(engineText.mid(noColumn.size()));
    if (!engineText.startsWith(noTable))
        return QString();
    QString name = engineText.mid(noTable.size());
    // Named with its schema where the statement names it so.
    for (const QLatin1String schemaName : { QLatin1String("main."), QLatin1String("temp.") })
        if (name.startsWith(schemaName))
            name = name.mid(schemaName.size());
    const schema::Object* ours = schema::object(name);
    const bool view = ours && ours->type == QLatin1String("view");
    const QString what
        = QStringLiteral("数据库文件中缺少%1“%2”").arg(view ? QStringLiteral("查询") : QStringLiteral("表"), name);
    return ours ? what + u'。' + u'\n' + schema::upgradeFirstText() : what;
}

// The Chinese description of an engine failure of connection `handle`, for
// the user: the engine's own English words are never shown. What a check can
// name (a constraint, a busy file, a missing table, the folder that takes no
// journal) is told by name; anything else by what its result code means.
QString describe(int code, const QString& engineText, sqlite3* handle = nullptr)
{
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        return constraints::describe(code, engineText);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Database::instance().busyText();
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return db::damagedText(code);
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件");
    case SQLITE_READONLY:
        // The engine refuses to write a file whose name now names another
        // (renamed or replaced under the program): its journal would go
        // beside the wrong file.
        if (code == SQLITE_READONLY_DBMOVED)
            return QStringLiteral("文件在操作时被换成了另一个文件，没有改动。");
        // The file may be written, its folder not: no journal can be made.
        if (code == SQLITE_READONLY_DIRECTORY)
            return folderNotWritable(handle, Database::instance().isWithoutInput());
        return QStringLiteral("数据库文件是只读的");
    case SQLITE_PERM:
        return QStringLiteral("数据库文件是只读的");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时出错");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_INTERRUPT:
        return QStringLiteral("操作被中断");
    case SQLITE_TOOBIG:
        return QStringLiteral("数据太大");
    case SQLITE_ERROR:
        if (const QString what = lacking(engineText); !what.isEmpty())
            return what;
        break;
    default:
        break;
    }
    return QStringLiteral("数据库引擎出错（代码%1）").arg(code);
}

void raiseFailure(sqlite3* handle, int code, const QString& engineText)
{
    if (const auto refused = databasevfs::takeRefusal())
        throw SideFileRefused(refusedSideFile(*refused, Database::instance().isOpening()), code);
    throw DbError(describe(code, engineText, handle), code);
}

QString fileUri(const QString& path, bool createNew)
{
    QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    uri += createNew ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw");
    // The engine's files of the database through ours: side files checked.
    uri += QStringLiteral("&vfs=") + QLatin1String(databasevfs::name());
    return uri;
}

} // namespace

// ---------------------------------------------------------------- DbError

DbError::DbError(const QString& message, int code)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
{
}

bool DbError::isConstraint() const
{
    return (m_code & 0xff) == SQLITE_CONSTRAINT;
}

bool DbError::isDuplicate() const
{
    return m_code == SQLITE_CONSTRAINT_UNIQUE || m_code == SQLITE_CONSTRAINT_PRIMARYKEY;
}

bool DbError::isBusy() const
{
    return (m_code & 0xff) == SQLITE_BUSY || (m_code & 0xff) == SQLITE_LOCKED;
}

bool DbError::isDamage() const
{
    return (m_code & 0xff) == SQLITE_CORRUPT || (m_code & 0xff) == SQLITE_NOTADB;
}

bool DbError::isWriteFailure() const
{
    return (m_code & 0xff) == SQLITE_FULL || (m_code & 0xff) == SQLITE_IOERR;
}

// ---------------------------------------------------------------- SqlValue

SqlValue::SqlValue(const QDate& v)
{
    if (v.isValid())
        m_v = fmt::isoDate(v);
}

SqlValue::SqlValue(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return;
    switch (v.typeId()) {
    case QMetaType::Bool:
        m_v = qint64(v.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        m_v = v.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        m_v = v.toDouble();
        break;
    case QMetaType::QDate:
        m_v = fmt::isoDate(v.toDate());
        break;
    case QMetaType::QByteArray:
        m_v = v.toByteArray();
        break;
    default:
        m_v = v.toString();
        break;
    }
}

// ---------------------------------------------------------------- Query

Query::Query(const QString& sql)
    : m_db(&Database::instance())
    , m_sql(sql)
{
    m_stmt = m_db->acquire(sql);
}

Query::Query(const QString& sql, std::initializer_list<SqlValue> params)
    : Query(sql)
{
    bindAll(params);
}

Query::Query(Query&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_sql(std::move(other.m_sql))
    , m_done(other.m_done)
{
    other.m_stmt = nullptr;
}

Query& Query::operator=(Query&& other) noexcept
{
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_sql = std::move(other.m_sql);
        m_done = other.m_done;
        other.m_stmt = nullptr;
    }
    return *this;
}

Query::~Query()
{
    release();
}

void Query::release()
{
    if (m_stmt && m_db)
        m_db->giveBack(m_sql, m_stmt);
    m_stmt = nullptr;
}

Query& Query::bind(int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    const auto& s = value.storage();
    if (std::holds_alternative<std::monostate>(s)) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (auto i = std::get_if<qint64>(&s)) {
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    } else if (auto d = std::get_if<double>(&s)) {
        rc = sqlite3_bind_double(m_stmt, index, *d);
    } else if (auto t = std::get_if<QString>(&s)) {
        const QByteArray utf8 = t->toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else if (auto b = std::get_if<QByteArray>(&s)) {
        rc = sqlite3_bind_blob(m_stmt, index, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        m_db->fail(rc, m_sql);
    return *this;
}

Query& Query::bindText(int index, QByteArrayView utf8)
{
    const int rc = sqlite3_bind_text(m_stmt, index, utf8.isNull() ? "" : utf8.data(), int(utf8.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        m_db->fail(rc, m_sql);
    return *this;
}

Query& Query::bindAll(std::initializer_list<SqlValue> params)
{
    int i = 1;
    for (const SqlValue& v : params)
        bind(i++, v);
    return *this;
}

bool Query::next()
{
    if (m_done)
        return false;
    if (m_db->m_hook && sqlite3_stmt_busy(m_stmt) == 0)
        m_db->m_hook(m_sql);
    const int rc = sqlite3_step(m_stmt);
    m_db->endBusyWait();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        m_done = true;
        return false;
    }
    const int ext = sqlite3_extended_errcode(m_db->handle());
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db->handle()));
    sqlite3_reset(m_stmt);
    raiseFailure(m_db->handle(), ext, msg);
}

int Query::exec()
{
    while (next()) { }
    return sqlite3_changes(m_db->handle());
}

void Query::reset()
{
    sqlite3_reset(m_stmt);
    m_done = false;
}

QStringList Query::texts()
{
    QStringList out;
    while (next())
        out << text(0);
    return out;
}

int Query::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Query::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

int Query::columnIndex(const QString& name) const
{
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Query::col(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("查询结果中没有字段“%1”").arg(name));
    return i;
}

bool Query::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant Query::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB:
        return QVariant(blob(column));
    default:
        return QVariant();
    }
}

QString Query::text(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_FLOAT:
        return fmt::plain(sqlite3_column_double(m_stmt, column));
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
    }
    }
}

double Query::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

qint64 Query::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool Query::boolean(int column) const
{
    return sqlite3_column_int64(m_stmt, column) != 0;
}

Money Query::money(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return Money();
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(m_stmt, column);
        if (v > std::numeric_limits<qint64>::max() / Money::Scale
            || v < -std::numeric_limits<qint64>::max() / Money::Scale)
            throw Money::RangeError();
        return Money::fromUnits(v * Money::Scale);
    }
    case SQLITE_TEXT: {
        // A text that is no amount is an error, never 0; an empty one is none.
        const QString t = text(column);
        Money m;
        if (t.trimmed().isEmpty())
            return Money();
        if (!Money::parse(t, &m))
            throw DbError(QStringLiteral("“%1”不是正确的金额").arg(t));
        return m;
    }
    default:
        return Money::fromDouble(sqlite3_column_double(m_stmt, column));
    }
}

QDate Query::date(int column) const
{
    if (isNull(column))
        return QDate();
    return fmt::parseIsoDate(utf8(column));
}

int Query::columnType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

QByteArrayView Query::utf8(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QByteArray Query::blob(int column) const
{
    const void* p = sqlite3_column_blob(m_stmt, column);
    const int n = sqlite3_column_bytes(m_stmt, column);
    return p ? QByteArray(static_cast<const char*>(p), n) : QByteArray();
}

// ---------------------------------------------------------------- Database

Database& Database::instance()
{
    static Database db;
    return db;
}

Database::~Database()
{
    // The connection goes with the program; Qt's own teardown closes it.
    finalizeCache();
}

QString Database::connectionName()
{
    return QString::fromLatin1(QSqlDatabase::defaultConnection);
}

QSqlDatabase Database::sqlConnection() const
{
    return QSqlDatabase::database(connectionName(), false);
}

void Database::open(const QString& path)
{
    openConnection(path, Opening::Existing);
}

void Database::openDamaged(const QString& path)
{
    openConnection(path, Opening::Damaged);
}

void Database::create(const QString& path)
{
    openConnection(path, Opening::New);
}

QString Database::creationFailure(const QString& path, const QString& why)
{
    return QStringLiteral("不能创建数据库文件“%1”：%2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), why);
}

Database::ChangeStamp Database::changeStamp() const
{
    return { m_openings, m_handle ? qint64(sqlite3_total_changes64(m_handle)) : -1 };
}

void Database::openConnection(const QString& path, Opening opening)
{
    const bool createNew = opening == Opening::New;
    close();
    databasevfs::clearRefusal();
    ++m_openings;
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (createNew) {
        const QByteArray native = QFile::encodeName(info.absoluteFilePath());
        const int fd = ::open(native.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            throw DbError(creationFailure(path, fileErrorText(errno)));
        ::close(fd);
    } else if (!info.exists()) {
        throw DbError(QStringLiteral("找不到数据库文件“%1”。").arg(shown), SQLITE_CANTOPEN);
    } else if (!info.isFile()) {
        throw DbError(QStringLiteral("“%1”不是数据库文件。").arg(shown), SQLITE_CANTOPEN);
    }

    // Qt's handle of the connection goes before the first statements: a
    // connection that fails them is closed with no handle of it left.
    {
        QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
        if (!qdb.isValid()) {
            const QString why = qdb.lastError().text();
            QSqlDatabase::removeDatabase(connectionName());
            throw DbError(QStringLiteral("无法加载数据库驱动：%1").arg(why));
        }
        qdb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        qdb.setDatabaseName(fileUri(path, createNew));
        if (!qdb.open()) {
            const QString why = qdb.lastError().text();
            qdb = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName());
            throw DbError(describe(SQLITE_CANTOPEN, why), SQLITE_CANTOPEN);
        }
        const QVariant h = qdb.driver()->handle();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
            throw DbError(QStringLiteral("数据库驱动不是 SQLite"));
        m_handle = *static_cast<sqlite3* const*>(h.constData());
    }
    m_path = info.absoluteFilePath();
    m_opening = true;
    try {
        configure(opening);
    } catch (...) {
        close();
        throw;
    }
    m_opening = false;
}

void Database::configure(Opening opening)
{
    // Another program writing is waited for, from the first statement on.
    sqlite3_busy_handler(m_handle, &Database::waitWhileBusy, this);
    if (opening == Opening::Damaged) {
        // The engine's writable schema is its one way to read a schema past
        // a definition it cannot parse or a page of it it cannot read. The
        // first statement that reads the schema fails there and leaves what
        // it read for the next ones; a file that is not a database fails at
        // the second.
        sqlite3_db_config(m_handle, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
        const char* schemaRead = "SELECT 1 FROM sqlite_master LIMIT 0;";
        sqlite3_exec(m_handle, schemaRead, nullptr, nullptr, nullptr);
        execScript(QString::fromLatin1(schemaRead));
    } else {
        // A file that is not a database fails here, before anything else uses it.
        execScript(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
    }
    execScript(QStringLiteral("PRAGMA foreign_keys=ON;"
                              // The maintenance tool copies, restores and compacts the one file: no
                              // write-ahead side file may hold committed data.
                              "PRAGMA journal_mode=DELETE;"
                              "PRAGMA synchronous=FULL;"
                              // A save recomputes its goods' figures from their whole history: keep
                              // the indexes it reads in memory (64 MiB, against SQLite's 2 MiB).
                              "PRAGMA cache_size=-65536;"));
    // A double-quoted name that matches no column is an error, never a string.
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    registerSqlExtensions(m_handle);
    schema::createWorkTables();
}

void Database::close()
{
    finalizeCache();
    m_handle = nullptr;
    m_opening = false;
    m_path.clear();
    // The wait belongs to the connection: the next one waits the default.
    m_busyWaitMs = DefaultBusyWaitMs;
    if (QSqlDatabase::contains(connectionName())) {
        {
            QSqlDatabase qdb = QSqlDatabase::database(connectionName(), false);
            qdb.close();
        }
        QSqlDatabase::removeDatabase(connectionName());
    }
}

std::optional<databasevfs::Identity> Database::identity() const
{
    return databasevfs::identity(m_handle);
}

bool Database::isTheFile(const struct stat& file) const
{
    const auto id = identity();
    return id && id->device == file.st_dev && id->inode == file.st_ino;
}

QString Database::busyText(bool otherReading) const
{
    const int seconds = std::max(1, (m_busyWaitMs + 500) / 1000);
    const QString kept = m_withoutInput ? QString() : QStringLiteral("（输入的内容仍然保留）");
    return QStringLiteral("其他程序正在%1数据库，已等候%2秒仍未结束，本次操作没有完成%3，请稍后再试！")
        .arg(otherReading ? QStringLiteral("使用") : QStringLiteral("写入"), QString::number(seconds), kept);
}

Database::OperationWithoutInput::OperationWithoutInput()
    : m_outer(instance().m_withoutInput)
{
    instance().m_withoutInput = true;
}

Database::OperationWithoutInput::~OperationWithoutInput()
{
    instance().m_withoutInput = m_outer;
}

int Database::waitWhileBusy(void* self, int count)
{
    auto* d = static_cast<Database*>(self);
    // A connection told not to wait gives up at once: there is no wait to show.
    if (d->m_busyWaitMs <= 0)
        return 0;
    const qint64 now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    if (count == 0) {
        d->m_busySince = now;
        if (!d->m_waiting) {
            d->m_waiting = true;
            if (d->m_busyHook)
                d->m_busyHook(true);
        }
    }
    if (now - d->m_busySince >= d->m_busyWaitMs)
        return 0;
    // Short, uneven naps: several programs waiting for one file each get
    // their turn in the moments between the others' saves.
    std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(500, 8000)));
    return 1;
}

void Database::endBusyWait()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    if (m_busyHook)
        m_busyHook(false);
}

bool Database::inTransaction() const
{
    return m_handle && sqlite3_get_autocommit(m_handle) == 0;
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_handle);
}

void Database::execScript(const QString& sql)
{
    if (!m_handle)
        throw DbError(QStringLiteral("数据库没有打开"));
    char* err = nullptr;
    const int rc = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &err);
    endBusyWait();
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        raiseFailure(m_handle, sqlite3_extended_errcode(m_handle), msg);
    }
}

void Database::fail(int rc, const QString& context) const
{
    Q_UNUSED(context);
    db::failOn(m_handle, rc);
}

sqlite3_stmt* Database::acquire(const QString& sql)
{
    if (!m_handle)
        throw DbError(QStringLiteral("数据库没有打开"));
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !it->empty()) {
        sqlite3_stmt* s = it->back();
        it->pop_back();
        return s;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc
        = sqlite3_prepare_v3(m_handle, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    endBusyWait();
    if (rc != SQLITE_OK)
        fail(rc, sql);
    if (!stmt)
        throw DbError(QStringLiteral("空的 SQL 语句"));
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(stmt);
        throw DbError(QStringLiteral("一条查询只能含一个 SQL 语句：%1").arg(sql));
    }
    return stmt;
}

void Database::giveBack(const QString& sql, sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!m_handle || sqlite3_db_handle(stmt) != m_handle) {
        sqlite3_finalize(stmt);
        return;
    }
    // Statements built from changing texts must not pile up.
    if (m_cache.size() > 512)
        finalizeCache();
    auto& free = m_cache[sql];
    if (free.size() < 4)
        free.push_back(stmt);
    else
        sqlite3_finalize(stmt);
}

void Database::finalizeCache()
{
    for (auto& list : m_cache)
        for (sqlite3_stmt* s : list)
            sqlite3_finalize(s);
    m_cache.clear();
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Begin begin)
{
    Database& d = Database::instance();
    if (begin == Begin::Exclusive) {
        if (d.inTransaction())
            throw DbError(QStringLiteral("独占事务不能在另一个事务之内开始"));
        d.execScript(QStringLiteral("BEGIN EXCLUSIVE;"));
    } else if (d.inTransaction()) {
        static int counter = 0;
        m_savepoint = QStringLiteral("vrmx_sp%1").arg(++counter);
        d.execScript(QStringLiteral("SAVEPOINT %1;").arg(m_savepoint));
    } else {
        d.execScript(begin == Begin::Immediate ? QStringLiteral("BEGIN IMMEDIATE;") : QStringLiteral("BEGIN;"));
    }
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            rollback();
        } catch (...) {
            // The engine may already have rolled back after a failed statement.
        }
    }
}

void Transaction::commit()
{
    Database& d = Database::instance();
    if (m_savepoint.isEmpty())
        d.execScript(QStringLiteral("COMMIT;"));
    else
        d.execScript(QStringLiteral("RELEASE %1;").arg(m_savepoint));
    m_open = false;
}

void Transaction::rollback()
{
    m_open = false;
    Database& d = Database::instance();
    if (m_savepoint.isEmpty()) {
        if (d.inTransaction())
            d.execScript(QStringLiteral("ROLLBACK;"));
    } else {
        d.execScript(QStringLiteral("ROLLBACK TO %1; RELEASE %1;").arg(m_savepoint));
    }
}

// ---------------------------------------------------------------- db::

namespace db {

int exec(const QString& sql, std::initializer_list<SqlValue> params)
{
    Query q(sql, params);
    return q.exec();
}

Query query(const QString& sql, std::initializer_list<SqlValue> params)
{
    return Query(sql, params);
}

QVariant scalar(const QString& sql, std::initializer_list<SqlValue> params)
{
    Query q(sql, params);
    if (q.next())
        return q.value(0);
    return QVariant();
}

bool exists(const QString& sql, std::initializer_list<SqlValue> params)
{
    Query q(sql, params);
    return q.next();
}

QStringList texts(const QString& sql, std::initializer_list<SqlValue> params)
{
    return Query(sql, params).texts();
}

QString likeContains(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

void failOn(sqlite3* handle, int rc)
{
    const int ext = handle ? sqlite3_extended_errcode(handle) : rc;
    const QString msg = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    raiseFailure(handle, ext, msg);
}

void execOn(sqlite3* handle, const QString& sql)
{
    const int rc = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        failOn(handle, rc);
}

QStringList textsOn(sqlite3* handle, const QString& sql, const QString& parameter)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        failOn(handle, rc);
    const QByteArray bound = parameter.toUtf8();
    if (!parameter.isNull())
        sqlite3_bind_text(stmt, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
    QStringList out;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        failOn(handle, rc);
    return out;
}

QString damageFound(int code)
{
    if ((code & 0xff) == SQLITE_NOTADB)
        return QStringLiteral("文件头不是数据库文件的格式");
    switch (code) {
    case SQLITE_CORRUPT_INDEX:
        return QStringLiteral("索引与记录不一致");
    case SQLITE_CORRUPT_SEQUENCE:
        return QStringLiteral("自动编号表的内容不正确");
    default:
        return QStringLiteral("页面的内容不正确");
    }
}

QString damageRemedy()
{
    return QStringLiteral("请先用维护工具的“修复数据库”修复，或用“数据恢复”恢复备份。");
}

QString damagedText(int code)
{
    return QStringLiteral("数据库文件已损坏（%1）。").arg(damageFound(code)) + damageRemedy();
}

QString ident(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString pinyinOrder(const QStringList& columns)
{
    QStringList keys;
    for (const QString& c : columns)
        keys << QStringLiteral("vrmx_pinyin_key(%1)").arg(c);
    return keys.join(QStringLiteral(", "));
}

} // namespace db

} // namespace vrmx
