#pragma once

// The data upgrade: a table of steps that brings an older database up to the
// program's schema, in one exclusive transaction.

#include "core/Schema.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vrmx::maint {

// The data upgrade: brings a database of the older release up to the schema
// a new database gets (schema::objects()), keeping all its data.
//
// It is a table of steps in a fixed order. Each step first looks whether its
// work is still to be done — a column, table, index or view missing or
// different, 数量 not yet a REAL column, documents of the old business types
// 领料 and 退料, the property 允许负库存 missing, an old version number — and
// runs only then, so an up-to-date database comes out unchanged.
struct UpgradeStep {
    QString what; // what the step brings, for messages and tests
    std::function<bool()> needed; // its work is still to be done
    std::function<void()> run;
};
const std::vector<UpgradeStep>& upgradeSteps();

// The step that adds a right the older release lacked, its column of 用户
// (a late column of core/Schema.cpp), to the steps: the column comes with
// the right given to 管理员, who holds every right and alone may grant it
// (the users window lists every user but him), and to each user who holds
// `splitFrom`, the right whose work the new one takes a part of, so that
// nobody loses what he could do; none else holds it. Both are columns of
// kRights.
UpgradeStep addRight(const QString& right, const QString& splitFrom = QString());

// Runs the steps that are needed on the open database in one exclusive
// transaction: another program that reads or writes the file makes it fail
// with "database is locked", and any failure leaves the file as it was.
// Returns what the steps that ran brought (empty when nothing was to do).
// A database of a later release than this program is refused.
QStringList upgrade();

// The tables of the data model that databases of the older release lack
// (the main program tells such a database by them, so the list is the schema's).
using schema::tablesAddedByUpgrade;

} // namespace vrmx::maint
