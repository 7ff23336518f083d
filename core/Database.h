#pragma once

// The database layer: the program's one connection to its file, statements
// prepared once with user text bound as values, transactions that are all or
// nothing, a busy file waited for, and every failure a DbError the windows
// show. Code outside the layer reaches SQL only through here.

#include "core/DatabaseVfs.h"
#include "core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct stat;

namespace vrmx {

// Every failure of the database reaches the caller as a DbError carrying the
// engine's own description, which the windows show as it is.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0);
    QString message() const { return m_message; }
    // The SQLite result code (extended), 0 when the error did not come from SQLite.
    int code() const { return m_code; }
    bool isConstraint() const;  // unique, foreign key, check, not null
    bool isDuplicate() const;   // a unique key (or primary key) already taken
    bool isBusy() const;        // another program held the file past the busy wait
    // The engine found the file damaged (or no database file where one was
    // expected): told with the repair and the restore (db::damagedText).
    bool isDamage() const;
    // The file could not be written: a full disk, a file-size limit, a write
    // that failed.
    bool isWriteFailure() const;

private:
    QString m_message;
    int m_code;
};

// A file beside the database that the engine was refused (core/DatabaseVfs.h):
// another user's journal, log or shared memory, a link, a FIFO. The message
// names it and what to do; nothing of the database was read from it or
// written to it.
class SideFileRefused : public DbError {
public:
    using DbError::DbError;
};

// A value bound to a statement parameter. User text reaches SQL only this way.
class SqlValue {
public:
    using Storage = std::variant<std::monostate, qint64, double, QString, QByteArray>;
    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int v) : m_v(qint64(v)) {}
    SqlValue(qint64 v) : m_v(v) {}
    SqlValue(bool v) : m_v(qint64(v ? 1 : 0)) {}
    SqlValue(double v) : m_v(v) {}
    SqlValue(Money v) : m_v(v.toDouble()) {}
    SqlValue(const QString& v) : m_v(v) {}
    SqlValue(const char* v) : m_v(QString::fromUtf8(v)) {}
    SqlValue(const QDate& v);   // 'YYYY-MM-DD', Null for an invalid date
    SqlValue(const QByteArray& v) : m_v(v) {}
    SqlValue(const QVariant& v);
    const Storage& storage() const { return m_v; }
private:
    Storage m_v;
};

class Database;

// A prepared statement on the one connection. Parameters are numbered from 1
// in the order of the "?" placeholders. Move-only; statements are cached and
// reused by SQL text.
class Query {
public:
    explicit Query(const QString& sql);
    Query(const QString& sql, std::initializer_list<SqlValue> params);
    Query(Query&& other) noexcept;
    Query& operator=(Query&& other) noexcept;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    Query& bind(int index, const SqlValue& value);
    // Binds UTF-8 text without a copy: the bytes must stay as they are until
    // the statement has run and been reset or bound anew.
    Query& bindText(int index, QByteArrayView utf8);
    Query& bindAll(std::initializer_list<SqlValue> params);

    // Steps to the next row; false at the end. Throws DbError on failure.
    bool next();
    // Runs a statement without a result to its end; returns the rows changed.
    int exec();
    // Starts over, keeping the bound values.
    void reset();
    // Steps through the remaining rows and returns the first column of each as text.
    QStringList texts();

    int columnCount() const;
    QString columnName(int column) const;
    // Position of a result column by name, without regard to letter case; -1 if none.
    int columnIndex(const QString& name) const;

    bool isNull(int column) const;
    QVariant value(int column) const;       // Null → invalid QVariant
    QString text(int column) const;         // Null → empty text
    double real(int column) const;          // Null → 0
    qint64 integer(int column) const;       // Null → 0
    bool boolean(int column) const;         // Null → false
    // Half to even at four decimals; Null or an empty text → 0. A text that is
    // no amount is a DbError, a number too large for Money a Money::RangeError.
    Money money(int column) const;
    QDate date(int column) const;           // invalid when Null or not a date
    // The column's storage class as the engine reports it (SQLITE_INTEGER,
    // SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL).
    int columnType(int column) const;
    // The column's text as the engine's UTF-8 bytes, without a copy; valid
    // until the statement steps on. Empty for Null.
    QByteArrayView utf8(int column) const;
    QByteArray blob(int column) const;

    bool isNull(const QString& name) const { return isNull(col(name)); }
    QVariant value(const QString& name) const { return value(col(name)); }
    QString text(const QString& name) const { return text(col(name)); }
    double real(const QString& name) const { return real(col(name)); }
    qint64 integer(const QString& name) const { return integer(col(name)); }
    bool boolean(const QString& name) const { return boolean(col(name)); }
    Money money(const QString& name) const { return money(col(name)); }
    QDate date(const QString& name) const { return date(col(name)); }
    QByteArray blob(const QString& name) const { return blob(col(name)); }

    QString sql() const { return m_sql; }

private:
    int col(const QString& name) const;  // throws DbError for an unknown column
    void release();

    Database* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    bool m_done = false;
};

// The program's one connection to the database file. Everything — windows,
// stock engine, report data source, export, work tables — works through it,
// so what one part writes into a work table is what another reads.
class Database {
public:
    static Database& instance();

    // Opens an existing database file; a missing or unreadable file is a DbError.
    void open(const QString& path);
    // The same for a file whose master table may hold definitions the
    // engine cannot read or parse (the repair's, which must lock and rewrite
    // such a file): the engine passes them over as though they were absent.
    void openDamaged(const QString& path);
    // Creates a new, empty database file (mode 0600); the file must not exist.
    void create(const QString& path);
    // What a database file that could not be created says: the file and why.
    static QString creationFailure(const QString& path, const QString& why);
    void close();

    bool isOpen() const { return m_handle != nullptr; }
    QString path() const { return m_path; }
    // The file the connection works on, by the descriptor the engine opened
    // for it (core/DatabaseVfs.h): whatever its name is made to name since.
    // None while no connection is open.
    std::optional<databasevfs::Identity> identity() const;
    // Whether `file`, a file examined by its own descriptor, is that file.
    bool isTheFile(const struct stat& file) const;
    // From the engine's open of the file to the end of the first statements
    // on it: what fails meanwhile leaves the database unopened.
    bool isOpening() const { return m_opening; }
    sqlite3* handle() const { return m_handle; }
    // The same connection for Qt's model classes (QSqlQueryModel).
    QSqlDatabase sqlConnection() const;
    static QString connectionName();

    bool inTransaction() const;
    // Rows changed by the last statement and the rowid it inserted.
    qint64 lastInsertRowId() const;
    // Which opening of the connection this is and how many rows it has
    // changed since: equal stamps mean nothing was written in between.
    struct ChangeStamp {
        quint64 opening = 0;
        qint64 changes = -1;
        bool operator==(const ChangeStamp&) const = default;
    };
    ChangeStamp changeStamp() const;

    // Runs SQL text that may hold several statements and takes no parameters
    // (schema scripts, pragmas).
    void execScript(const QString& sql);

    // Test seam: called with the SQL text before every statement of a Query
    // runs; throwing from it makes that statement fail.
    using StatementHook = std::function<void(const QString& sql)>;
    void setStatementHook(StatementHook hook) { m_hook = std::move(hook); }

    // While another program writes, a statement that needs the file waits
    // for it (30 seconds unless set otherwise for the open connection)
    // before it fails with busyText(). The hook hears when a wait begins (true) and ends (false):
    // the windows show the wait cursor meanwhile. A wait of 0 fails at once and
    // tells the hook nothing.
    static constexpr int DefaultBusyWaitMs = 30000;
    void setBusyWait(int milliseconds) { m_busyWaitMs = milliseconds; }
    int busyWait() const { return m_busyWaitMs; }
    using BusyWaitHook = std::function<void(bool waiting)>;
    void setBusyWaitHook(BusyWaitHook hook) { m_busyHook = std::move(hook); }
    // "其他程序正在写入数据库……": what a statement that waited in vain says;
    // "其他程序正在使用数据库……" where the other program only reads (an
    // operation that must have the file alone waits for readers too).
    // The windows keep what the user typed and the text says so; while an
    // OperationWithoutInput lives it speaks of the operation alone.
    QString busyText(bool otherReading = false) const;
    // Marks, for as long as it lives, an operation that has nothing typed to
    // keep (each operation the maintenance tool runs on the file), whichever
    // connections it opens and closes meanwhile.
    class OperationWithoutInput {
    public:
        OperationWithoutInput();
        ~OperationWithoutInput();
        OperationWithoutInput(const OperationWithoutInput&) = delete;
        OperationWithoutInput& operator=(const OperationWithoutInput&) = delete;

    private:
        bool m_outer;
    };

    // Whether an OperationWithoutInput lives: a failure speaks of the operation.
    bool isWithoutInput() const { return m_withoutInput; }

    // Raises the engine's last error for this connection as a DbError.
    [[noreturn]] void fail(int rc, const QString& context = QString()) const;

private:
    friend class Query;
    Database() = default;
    ~Database();
    enum class Opening { Existing, New, Damaged };
    void openConnection(const QString& path, Opening opening);
    void configure(Opening opening);
    sqlite3_stmt* acquire(const QString& sql);
    void giveBack(const QString& sql, sqlite3_stmt* stmt);
    void finalizeCache();
    static int waitWhileBusy(void* self, int count);
    // Tells the hook that a wait is over, after the call that waited returns.
    void endBusyWait();

    sqlite3* m_handle = nullptr;
    QString m_path;
    quint64 m_openings = 0;
    QHash<QString, std::vector<sqlite3_stmt*>> m_cache;
    StatementHook m_hook;
    int m_busyWaitMs = DefaultBusyWaitMs;
    BusyWaitHook m_busyHook;
    qint64 m_busySince = 0;  // steady clock, milliseconds
    bool m_waiting = false;
    bool m_withoutInput = false;
    bool m_opening = false; // between the engine's open and the end of configure()
};

// BEGIN IMMEDIATE … COMMIT; rolled back by the destructor unless committed.
// Inside an open transaction it becomes a savepoint, so services compose.
// A transaction that only reads the file and writes TEMP work tables begins
// deferred: it takes no write lock on the file, so it never keeps another
// program from saving while a report is computed. An exclusive transaction
// (BEGIN EXCLUSIVE) also keeps every other program from reading until it
// ends; it cannot be nested.
class Transaction {
public:
    enum class Begin { Immediate, Deferred, Exclusive };
    explicit Transaction(Begin begin = Begin::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();
private:
    QString m_savepoint;
    bool m_open = true;
};

// Shorthands on the one connection.
namespace db {
int exec(const QString& sql, std::initializer_list<SqlValue> params = {});
Query query(const QString& sql, std::initializer_list<SqlValue> params = {});
// First column of the first row; an invalid QVariant when there is no row or it is Null.
QVariant scalar(const QString& sql, std::initializer_list<SqlValue> params = {});
bool exists(const QString& sql, std::initializer_list<SqlValue> params = {});
// The first column of every row as text.
QStringList texts(const QString& sql, std::initializer_list<SqlValue> params = {});

// Empty text, or no bytes, is stored as Null.
inline SqlValue orNull(const QString& text)
{
    return text.isEmpty() ? SqlValue() : SqlValue(text);
}
inline SqlValue orNull(const QByteArray& bytes)
{
    return bytes.isEmpty() ? SqlValue() : SqlValue(bytes);
}

// The pattern for "col LIKE ? ESCAPE '\'" that finds `text` anywhere in the
// column, every character of it taken literally (%, _ and \ included).
QString likeContains(const QString& text);
// The ESCAPE clause that goes with likeContains.
inline constexpr const char* LikeEscape = " ESCAPE '\\'";

// Raises error `rc` of a connection other than the program's (a backup file,
// a copy being written; nullptr when there is none) as a DbError described
// like the program connection's own.
[[noreturn]] void failOn(sqlite3* handle, int rc);

// On such a connection: runs `sql`, one statement or more; the first column
// of every row of one statement, as text, with `parameter` bound to its
// first ? when given. Failures are raised as failOn raises them.
void execOn(sqlite3* handle, const QString& sql);
QStringList textsOn(sqlite3* handle, const QString& sql, const QString& parameter = QString());

// What the engine found wrong with a damaged file, by its result code
// `code`, as the words in brackets of a message: "页面的内容不正确".
QString damageFound(int code);
// What to do about a damaged database file: "请先用维护工具的“修复数据库”修复，
// 或用“数据恢复”恢复备份。"
QString damageRemedy();
// What a damaged database file says wherever the engine meets it: what was
// found ("数据库文件已损坏（…）。"), and damageRemedy().
QString damagedText(int code);

// Quotes an identifier for SQL text. Only for names from the program's own
// fixed lists (rights columns, work tables, query columns), never user text.
QString ident(const QString& name);

// An ORDER BY list that sorts text columns in pinyin order, as Chinese users
// read a sorted list (工具, 五金, 五金件; not the code points' 五金, 五金件,
// 工具): "vrmx_pinyin_key(货品类别), vrmx_pinyin_key(货品编码)". Every ORDER
// BY over Chinese text uses it. Column names from the program's own texts only.
QString pinyinOrder(const QStringList& columns);
} // namespace db

} // namespace vrmx
