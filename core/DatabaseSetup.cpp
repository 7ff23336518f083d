#include "core/DatabaseSetup.h"

#include "core/Database.h"
#include "core/Password.h"
#include "core/Rights.h"
#include "core/Schema.h"
#include "core/Session.h"

#include <QFile>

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
    } catch (...) {
        d.close();
        QFile::remove(path);
        throw;
    }
}

} // namespace vrmx
