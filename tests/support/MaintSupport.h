#pragma once

// Fixtures of the maintenance tool's tests: a database of the older release,
// snapshots of a database's content, and a second connection that plays the
// main program or another program holding the file.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QProcess;
struct sqlite3;

namespace vrmx::test {

// What a database of the older release lacks of this release's schema, and
// the older texts of the stored queries it has otherwise. A table, column or
// stored query a new release adds is named here too, so that the older
// file lacks it and the upgrade's tests see the upgrade make it.
struct OlderRelease {
    QStringList tables; // the tables it lacks (of the data model and the program's own)
    QStringList columns; // the columns it lacks of the tables it has, "table.column"
    QStringList views; // the stored queries it lacks
    QHash<QString, QString> viewTexts; // name → CREATE VIEW text, of those it has otherwise
};
// The older release: without 货品资料.图片 and .默认仓库, 库存业务.原始单号 and
// .相关部门, 来往单位资料.仓库名称, the tables 用户仓库 and 公司资料, the
// program's own tables 数据库属性 and 记录锁 (and so the property 允许负库存);
// the older texts of the five views the upgrade rewrites.
const OlderRelease& olderRelease();

// Creates at `path` a database of the older release and leaves it open as the
// program's connection: the schema of a new database without what `release`
// lacks (a test may make it lack more: a column this release's schema does
// not know as added later is taken out of its table), 数量 of the document
// lines an INTEGER column, the stored queries' older texts, version 0; and
// data: users (管理员 with every right the file has, 张三 with 采购收货),
// warehouses, goods with stock rows and components, partners, documents with
// lines (of the old business types 领料 and 退料 among others) and an
// assembly with its product row.
void createOlderDatabase(const QString& path, const OlderRelease& release = olderRelease());

// The columns of each table of the older release that a test compares, as
// "table|column, column, …" (all columns of the tables it has).
QStringList olderTableColumns();

// Everything in the database of the program's connection, as text: the
// version, every schema object's stored text and every row of every table
// in rowid order. Two equal snapshots are the same content.
QString snapshot();

// The schema of the program's connection in a form that does not depend on
// how it was reached: each object's type, name, table and CREATE text with
// quotes and the layout of blanks dropped, each table's columns (position,
// name, type, not null, default, key) and the version. A database upgraded
// to this release gives the same as a new one.
QStringList schemaShape();

// What an operation that must fail raised: its DbError's description and
// whether it said "database is locked"; a null description when it went through.
struct Failure {
    QString message;
    bool busy = false;
    bool failed() const { return !message.isNull(); }
};
Failure failureOf(const std::function<void()>& operation);

// The words of Latin letters a message holds outside the names it quotes
// (“…”: a file, a table) and other than the names of the open database's
// columns it lists ("Email"; none where no database is open),
// space-separated: the engine's English that should never reach the user;
// empty where there is none.
QString latinWordsIn(const QString& message);

// The file's bytes.
QByteArray bytesOf(const QString& path);

// The integrity check of the program's connection is "ok" and the foreign
// key check finds nothing; a check that the damage stops is not.
bool sound();

// Makes the program's connection give up after `ms` milliseconds when the
// file is locked (the program waits 30 s), until the connection closes.
void shortBusyWait(int ms = 100);

// Lines enough that the lines table and its indexes fill many pages: `count`
// documents of five lines each, over goods that are there, in one
// transaction, as a year of business would leave them.
void manyDocuments(int count);

// The leaf pages of table or index `name` of the program's connection, in
// the order of their keys, each with how many cells (a table's: rows) it
// holds, as the engine's page statistics tell.
struct Leaf {
    qint64 page = 0;
    int cells = 0;
};
QList<Leaf> leavesOf(const QString& name);

// Bytes 8 to 400 of page `page` of a database file overwritten with `fill`,
// as a disk that failed there leaves them: the page's kind and cell count
// stay, what follows them does not.
void damagePage(const QString& path, qint64 page, char fill = '\x5a');

// The file's page size, as its header gives it (1 standing for 65536).
int pageSizeOf(const QString& path);

// The bytes of a file from `offset` on, and writing `bytes` there.
QByteArray bytesAt(const QString& path, qint64 offset, qint64 size);
void writeAt(const QString& path, qint64 offset, const QByteArray& bytes);

// A variable-length integer of the file format at `bytes[at]`: its value
// and length.
std::pair<quint64, int> varintAt(const QByteArray& bytes, qsizetype at);

// Where the parts of cell `cell` of a table leaf stand, counted from the
// start of the page whose bytes are `page` (not the file's first page).
struct CellBytes {
    qint64 rowidAt = 0; // the rowid's bytes
    int rowidLength = 0;
    qint64 rowid = 0;
    qint64 typesAt = 0; // the first serial type of its record
    qint64 valuesAt = 0; // the first value
};
CellBytes cellIn(const QByteArray& page, int cell);

// The root page of table or index `name` of the program's connection.
qint64 rootPageOf(const QString& name);

// What a program that a test starts, to kill it in the middle of an
// operation, says of the operation when it runs to its end: "done", or
// "failed: " and why; its exit code, 0 when done.
int tellOutcome(const std::function<void()>& operation);

// The next line such a program says; empty when it says none within a minute.
QString nextLineOf(QProcess& program);

// A connection of its own on a database file: the main program, or another
// program, that has the file open beside the maintenance tool.
class OtherConnection {
public:
    // `create`: a new database file where there is none.
    explicit OtherConnection(const QString& path, bool create = false);
    ~OtherConnection();
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // Runs SQL; false (and the engine's text in error()) when it fails.
    bool exec(const QString& sql);
    // The first column of every row of a select.
    QStringList texts(const QString& sql);
    QString error() const { return m_error; }

    // BEGIN IMMEDIATE and a change: the lock of a program in the middle of a save.
    void holdWriteLock();
    // BEGIN and a read: the lock of a program in the middle of a report.
    void holdReadLock();
    void release();

private:
    sqlite3* m_handle = nullptr;
    QString m_error;
};

} // namespace vrmx::test
