/*
 * Tells a server database by how its file name ends, gives this computer's own database path as
 * the server value, and writes the setting, syncing it at once.
 */
#include "maint/DataPath.h"

#include "core/AppPaths.h"
#include "core/Session.h"

#include <QSettings>

namespace vrmx::maint::datapath {

bool isServerDatabase(const QString& chosen)
{
    return chosen.endsWith(databaseFileName(), Qt::CaseSensitive);
}

QString serverValue()
{
    return Session::app().DBpath;
}

void write(const QString& value)
{
    QSettings settings(QStringLiteral("didov"), QStringLiteral("didov"));
    settings.setValue(QStringLiteral("boot/net"), value);
    settings.sync();
}

} // namespace vrmx::maint::datapath
