/*
 * Finds the database path: the command-line option in its spaced or "=" form, then VRMX_DATABASE,
 * then the fixed file name in the executable's folder.
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace vrmx {

const QString& databaseFileName()
{
    static const QString name = QStringLiteral("仓库管理.mdb");
    return name;
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString databasePath(const QStringList& arguments)
{
    // Starts at 1 to skip the program name. A "--database" with nothing after it is passed over,
    // and the search goes on.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--database") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(QLatin1String("--database=")))
            return a.mid(int(qstrlen("--database=")));
    }
    const QString env = qEnvironmentVariable("VRMX_DATABASE");
    if (!env.isEmpty())
        return env;
    return QDir(programFolder()).filePath(databaseFileName());
}

} // namespace vrmx
