#pragma once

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

} // namespace vrmx::schema

namespace vrmx::dbprop {

// The yes/no property of the database "允许负库存" and its kin: a row of
// 数据库属性; a missing row reads as false.
inline const QString AllowNegativeStock = QStringLiteral("允许负库存");
bool get(const QString& name);
void set(const QString& name, bool value);

} // namespace vrmx::dbprop
