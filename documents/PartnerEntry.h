#pragma once

// A typed partner or department looked up, and added on the user's consent.

#include <QString>
#include <QStringList>

namespace vrmx::documents {

// The trading partners and departments a document window looks a typed
// name up in, and adds it to on the user's consent. Names are taken as
// typed (a leading blank is part of the name) and compared as the tables
// compare them.
bool partnerKnown(const QString& name);
// A new partner with its name and category alone.
void addPartner(const QString& name, const QString& category);

bool departmentKnown(const QString& name);
void addDepartment(const QString& name);
// Every department, in the order the table holds them (the department box's list).
QStringList departments();

} // namespace vrmx::documents
