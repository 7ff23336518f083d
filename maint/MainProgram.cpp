/*
 * Builds the command that starts the main program from this tool: its absolute path in the tool's
 * folder, and a --database argument carried over from the tool's own command line, made absolute
 * so the started program finds the file whatever folder it starts in.
 */
#include "maint/MainProgram.h"

#include "core/AppPaths.h"
#include "core/DesktopTools.h"

#include <QDir>
#include <QFileInfo>

namespace vrmx::maint {

QString mainProgramPath()
{
    return QDir(programFolder()).absoluteFilePath(QStringLiteral("vrmx6.4"));
}

QStringList mainProgramArguments(const QStringList& toolArguments)
{
    // Index 0 is the program's own name, so the search starts at 1; a bare --database as the last
    // argument names nothing and is skipped.
    for (qsizetype i = 1; i < toolArguments.size(); ++i) {
        const QString& a = toolArguments.at(i);
        const bool named = (a == QLatin1String("--database") && i + 1 < toolArguments.size())
            || a.startsWith(QLatin1String("--database="));
        if (named)
            return { QStringLiteral("--database"), QFileInfo(databasePath(toolArguments)).absoluteFilePath() };
    }
    return {};
}

bool startMainProgram(const QStringList& toolArguments)
{
    return desktop::startProgram(mainProgramPath(), mainProgramArguments(toolArguments));
}

} // namespace vrmx::maint
