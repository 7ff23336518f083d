#include "core/Startup.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/report/ReportSource.h"

namespace vrmx::startup {

void openDatabase(const QStringList& arguments)
{
    Session& session = Session::app();
    session.DBpath = databasePath(arguments);
    Database::instance().open(session.DBpath);
    try {
        session.loadCompanyName();
        report::Set报表连接();
    } catch (...) {
        Database::instance().close();
        throw;
    }
}

} // namespace vrmx::startup
