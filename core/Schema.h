#pragma once

// The database's shape as the program makes it: tables, indexes, stored
// queries, work tables, column sizes and version. One source for a new file,
// the upgrade and the checks of an older file.

#include <QList>
#include <QString>
#include <QStringList>

namespace vrmx::schema {

// The schema version kept in PRAGMA user_version; upgrades step from it.
inline constexpr int Version = 1;

// Creates every table, index and view of a new database and records the
// version. Runs inside one transaction on the open (empty) database.
void create();

// Creates the report work tables as TEMP tables of this connection, so that
// two users running one report never print each other's rows. Called by the
// database layer on every open.
void createWorkTables();

// The names of the fourteen tables, the sixteen views and the eight work
// tables, in the order they are defined.
QStringList tableNames();
QStringList viewNames();
QStringList workTableNames();

int userVersion();

// One object of the schema as a new database gets it: its type ("table",
// "index", "view"), its name, the table it belongs to (its own name for
// tables and views) and its CREATE statement without the closing semicolon.
struct Object {
    QString type;
    QString name;
    QString table;
    QString sql;
};
// Every object create() makes, in the order it makes them: the tables, the
// program's own tables, the indexes, the views, the work tables.
const QList<Object>& objects();
// The object of that name; nullptr when the schema has none.
const Object* object(const QString& name);

// The definition of a column that databases of the older release lack, as
// its table defines it (for ALTER TABLE … ADD COLUMN); empty for any other.
QString addedColumn(const QString& table, const QString& column);

// The definition of the column of a right (kRights), as 用户 defines each:
// a yes/no, 0 unless set. A right the older release lacked is also a late
// column of this definition.
QString rightColumn(const QString& right);

// The tables of the data model that databases of the older release lack.
// The data upgrade adds them and the addedColumn()s.
QStringList tablesAddedByUpgrade();

// The CREATE text of `object` as a database of schema version `version`
// has it: for a version before this one, a table without the columns the
// upgrade adds to it, and no text at all for an object of a table the
// older release lacks (those the upgrade adds, the program's own 数据库属性
// and 记录锁), so that a file keeps the shape of its version and the upgrade
// still finds its whole work to do. 数量 of the document lines stays REAL,
// which the older release's whole numbers fit. A stored query has the
// program's text at every version (the upgrade writes that text anyway),
// and every version is taken to have each of them. It knows two shapes,
// this version's and the older release's: a new version teaches it what
// the ones before lacked (docs/common-changes.md).
QString definitionAt(const Object& object, int version);

// A CREATE text without quotes, with blanks only where words meet and its
// head as the engine keeps it ("CREATE TABLE name", without TEMP or IF NOT
// EXISTS): the same for two definitions that differ only in how the object
// was reached (a column the upgrade adds stands otherwise in the stored text
// than in a new database's).
QString definitionShape(QString sql);

// The first table or column that the data upgrade adds and the open database
// lacks (a database of the older release, not yet upgraded), told in the
// user's words: "数据库文件中缺少表“用户仓库”"; empty when it lacks none.
QString lackedByUpgrade();

// The line that tells the user of a database lacking what this release's
// schema has (a table, a stored query, a column) what to do: run the
// maintenance tool's data upgrade, which adds whatever is missing.
QString upgradeFirstText();

// Reads every table and column that the data upgrade adds, as the programs
// read them: where the open database lacks one, the engine's description of
// the first (a DbError, "数据库文件中缺少字段“默认仓库”（…）").
void readAddedByUpgrade();

// The most characters a text column of the data model takes, as its CHECK
// (length(column) <= n) says; 0 for a column without a limit or unknown.
// Names compare without regard to letter case, as the database's do.
int textSize(const QString& table, const QString& column);

// True when the open file holds at least one table of the data model: an
// empty file or another program's database holds none.
bool holdsDataModel();

} // namespace vrmx::schema

namespace vrmx::dbprop {

// The yes/no property of the database "允许负库存" and its kin: a row of
// 数据库属性; a missing row reads as false.
inline const QString AllowNegativeStock = QStringLiteral("允许负库存");
bool get(const QString& name);
void set(const QString& name, bool value);

} // namespace vrmx::dbprop
