#pragma once

#include <QString>

namespace vrmx::maint {

// "vrmxmaint --create-database FILE": asks for the administrator's password
// twice (hidden on a terminal; two lines of standard input otherwise) and
// creates the delivered database with it. Returns the process exit code;
// messages go to standard error.
int runCreateDatabase(const QString& path);

} // namespace vrmx::maint
