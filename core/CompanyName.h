#pragma once

#include <QString>

namespace vrmx {

// Replaces the one row of 公司资料 with `name` (blanks around it removed) in
// one transaction, so a failing insert keeps the old name, and sets GSname.
// Returns the name stored.
QString saveCompanyName(const QString& name);

} // namespace vrmx
