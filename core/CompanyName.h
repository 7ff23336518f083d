#pragma once

#include <QString>

namespace vrmx {

// The stored company name: field 0 of the first row of 公司资料; empty when
// the table has no row.
QString companyName();

// Replaces the one row of 公司资料 with `name` (blanks around it removed) in
// one transaction, so a failing insert keeps the old name, and sets GSname.
// Returns the name stored.
QString saveCompanyName(const QString& name);

} // namespace vrmx
