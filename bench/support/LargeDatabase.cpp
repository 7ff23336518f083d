/*
 * Returns the path of a large benchmark database in the temporary folder, first building it when
 * it is absent. The build is a delivered database filled with a generated year of 20 000 goods and
 * 1 300 000 lines in one transaction. The schema version is part of the file name, so a new schema
 * version builds a new file rather than reusing an old one.
 */
#include "support/LargeDatabase.h"

#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/Schema.h"
#include "support/GeneratedYear.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace vrmx::bench {

QString largeDatabase(QTextStream& out)
{
    const QString path = QDir::temp().filePath(QStringLiteral("vrmx-bench-large-v%1.mdb").arg(schema::Version));
    if (!QFile::exists(path)) {
        out << "building " << path << "…" << Qt::endl;
        QElapsedTimer build;
        build.start();
        // Built under another name, so that a build cut short is never taken.
        const QString building = path + QStringLiteral(".building");
        QFile::remove(building);
        createDeliveredDatabase(building, QStringLiteral("bench"));
        Transaction t;
        YearSpec spec;
        spec.goods = 20000;
        spec.lines = 1'300'000;
        out << describeYear(generateYear(spec)) << Qt::endl;
        t.commit();
        // The connection is closed before the rename, so the built file is no longer held open
        // when it is renamed.
        Database::instance().close();
        QFile::rename(building, path);
        out << "built in " << build.elapsed() / 1000.0 << " s" << Qt::endl;
    }
    out << "database: " << QFileInfo(path).size() / (1024 * 1024) << " MB" << Qt::endl;
    return path;
}

} // namespace vrmx::bench
