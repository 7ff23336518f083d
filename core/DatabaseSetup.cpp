#include "core/DatabaseSetup.h"

#include "core/Database.h"
#include "core/FileErrors.h"
#include "core/Password.h"
#include "core/Rights.h"
#include "core/Schema.h"
#include "core/Session.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>

namespace vrmx {

namespace {

// The errno value of the write behind the engine's failure `code` on
// `handle`, as the engine keeps it: its database file keeps the last one,
// but a full disk it tells by SQLITE_FULL alone, and a failure of another
// file (the journal) it may keep as the connection's; 0 when none is kept.
int failedWrite(sqlite3* handle, int code)
{
    if ((code & 0xff) == SQLITE_FULL)
        return ENOSPC;
    int error = 0;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK || error == 0)
        error = sqlite3_system_errno(handle);
    return error;
}

} // namespace

void createDeliveredDatabase(const QString& path, const QString& adminPassword)
{
    Database& d = Database::instance();
    d.create(path);
    try {
        schema::create();
        Transaction t;
        dbprop::set(dbprop::AllowNegativeStock, false);
        QStringList columns{QStringLiteral("用户名"), QStringLiteral("密码")};
        QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
        for (const RightInfo& r : kRights) {
            columns << db::ident(r.name());
            marks << QStringLiteral("1");
        }
        db::exec(QStringLiteral("INSERT INTO 用户 (%1) VALUES (%2)")
                     .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 {Session::adminName(), password::hash(adminPassword)});
        t.commit();
    } catch (const DbError& e) {
        // The engine tells a full disk or a file-size limit in English: the
        // errno value of its failed write gives the table's words.
        const int error = e.isWriteFailure() ? failedWrite(d.handle(), e.code()) : 0;
        d.close();
        QFile::remove(path);
        if (error == 0)
            throw;
        throw DbError(Database::creationFailure(path, fileErrorText(error, FileStep::Write)), e.code());
    } catch (...) {
        d.close();
        QFile::remove(path);
        throw;
    }
}

} // namespace vrmx
