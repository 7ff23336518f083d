#pragma once

#include <QString>
#include <QStringList>

namespace vrmx::maint {

// The main program: "vrmx6.4" in the tool's own folder, by its absolute path.
QString mainProgramPath();

// The arguments the main program is started with: "--database FILE" (FILE
// absolute) when the tool's own command line named a database, else none.
QStringList mainProgramArguments(const QStringList& toolArguments);

// Starts the main program without a shell and without waiting for it
// (through desktop::startProgram, which tests replace). False when it could
// not be started.
bool startMainProgram(const QStringList& toolArguments);

} // namespace vrmx::maint
