#include "core/DatabaseSetup.h"

#include "core/Database.h"
#include "core/FileErrors.h"
#include "core/Password.h"
#include "core/Rights.h"
#include "core/Schema.h"
#include "core/Session.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace vrmx {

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
        // The engine tells a full disk or a file-size limit in English:
        // writing on at the file's end finds which, for the table's words.
        d.close();
        QString why;
        if (e.isWriteFailure()) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            why = fd >= 0 ? whyUnfinished(fd) : fileErrorText(errno);
            if (fd >= 0)
                ::close(fd);
        }
        QFile::remove(path);
        if (why.isEmpty())
            throw;
        throw DbError(Database::creationFailure(path, why), e.code());
    } catch (...) {
        d.close();
        QFile::remove(path);
        throw;
    }
}

} // namespace vrmx
