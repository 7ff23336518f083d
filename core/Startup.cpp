#include "core/Startup.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/report/ReportSource.h"

#include <QDir>

namespace vrmx::startup {

void openDatabase(const QStringList& arguments)
{
    Session& session = Session::app();
    session.DBpath = databasePath(arguments);
    Database::instance().open(session.DBpath);
    try {
        // An empty file or another program's database: say so, rather than
        // name the first table it lacks.
        if (!schema::holdsDataModel())
            throw DbError(QStringLiteral("“%1”不是本系统的数据库文件。")
                              .arg(QDir::toNativeSeparators(Database::instance().path())));
        try {
            session.loadCompanyName();
            // The windows read what the data upgrade adds: a database without
            // it stops here rather than in the first window that reads it.
            schema::readAddedByUpgrade();
        } catch (const DbError& e) {
            // What the older release lacks is told in the user's words
            // alone: the engine's own would add nothing the user can act on.
            const QString lacking = e.isBusy() ? QString() : schema::lackedByUpgrade();
            if (lacking.isEmpty())
                throw;
            throw DbError(lacking + u'。' + u'\n' + schema::upgradeFirstText(), e.code());
        }
        report::Set报表连接();
    } catch (...) {
        Database::instance().close();
        throw;
    }
}

} // namespace vrmx::startup
