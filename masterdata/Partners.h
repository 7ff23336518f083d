#pragma once

// Trading partners: their columns, queries, saves and deletes, refused in
// Chinese before anything is written.

#include "masterdata/KeyedListModel.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace vrmx::masterdata {

class RecordLock;

// A trading partner: the value of every column of 来往单位资料 by column name
// (an empty text where the column holds nothing).
using PartnerRecord = QHash<QString, QString>;

namespace partners {

// The columns of 来往单位资料 in table order (what the query dialog offers);
// the only names a partner query may put into its condition.
QStringList columns();

// The partner list: the names of the partners, ordered by category (within a
// category in the order the table holds them). With a column, only the
// partners whose column contains the value (taken literally; an empty value
// matches every partner whose column holds anything).
ListQuery listQuery();
ListQuery searchQuery(const QString& column, const QString& value);
QStringList names(const ListQuery& query);

std::optional<PartnerRecord> load(const QString& name);

// Writes a new partner (originalName empty) or changes one, in one
// transaction in which the editor's lock is confirmed. RefusalError for an
// empty name, a text longer than its column, a name that exists already in
// any letter case ("单位名称不能重复！") and when the lock was lost; DbError
// for anything else the database refuses. Nothing is written then.
void save(const std::optional<QString>& originalName, const PartnerRecord& record, const RecordLock* lock = nullptr);
void remove(const QString& name);

// The report's replacement select for one partner, and its values.
QString printOneSql();

} // namespace partners
} // namespace vrmx::masterdata
