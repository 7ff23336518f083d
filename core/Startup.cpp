#include "core/Startup.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Session.h"

namespace vrmx::startup {

void openDatabase(const QStringList& arguments)
{
    Session& session = Session::app();
    session.DBpath = databasePath(arguments);
    Database::instance().open(session.DBpath);
    try {
        session.loadCompanyName();
    } catch (...) {
        Database::instance().close();
        throw;
    }
}

} // namespace vrmx::startup
