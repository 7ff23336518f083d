#include "maint/RepairDefinitions.h"

#include "core/Database.h"
#include "core/Schema.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

#include <sqlite3.h>

namespace vrmx::maint {

namespace {

// The order the objects are tried in: an index needs its table, a trigger
// its table too; a view is taken whatever it names.
int groupOf(const QString& type)
{
    if (type == QLatin1String("table"))
        return 0;
    if (type == QLatin1String("index"))
        return 1;
    return 2;
}

// An object as the user knows it: 表“货品资料”, 查询“采购退货金额查询”.
QString shown(const SchemaEntry& entry)
{
    const QString kind = entry.type == QLatin1String("table") ? QStringLiteral("表")
        : entry.type == QLatin1String("index")                ? QStringLiteral("索引")
        : entry.type == QLatin1String("view")                 ? QStringLiteral("查询")
        : entry.type == QLatin1String("trigger")              ? QStringLiteral("触发器")
                                                              : QString();
    return kind + QStringLiteral("“%1”").arg(entry.name);
}

// A name as the text of a definition writes it, its quotes taken off.
QString unquoted(const QString& name)
{
    if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'`' || name.front() == u'['))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

// The kind, name and table of an object as the text of its definition
// gives them, where it does: what the engine makes of the text, whatever
// the cell's other fields (which may be the damaged ones) say.
void readFromText(SchemaEntry& entry)
{
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?(TABLE|INDEX|VIEW|TRIGGER)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?"
                       "(\"(?:[^\"]|\"\")+\"|`[^`]+`|\\[[^\\]]+\\]|[^\\s(\"`\\[]+)"
                       "(?:\\s+ON\\s+(\"(?:[^\"]|\"\")+\"|`[^`]+`|\\[[^\\]]+\\]|[^\\s(\"`\\[]+))?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(entry.sql);
    if (!m.hasMatch())
        return;
    entry.type = m.captured(1).toLower();
    entry.name = unquoted(m.captured(2));
    if (entry.type == QLatin1String("table") || entry.type == QLatin1String("view"))
        entry.table = entry.name;
    else if (entry.type == QLatin1String("index") && m.hasCaptured(3))
        entry.table = unquoted(m.captured(3));
}

// A definition the engine may take that is still none of the file's: a
// text with what the program never writes (a NUL, which ends the text for
// the engine; bytes that are no UTF-8), or, in a file of this release, a
// definition of the program's own object that is not the program's.
bool damagedText(const SchemaEntry& entry, int version)
{
    if (entry.sql.contains(QChar(0)) || entry.sql.contains(QChar::ReplacementCharacter))
        return true;
    const schema::Object* own = version == schema::Version ? schema::object(entry.name) : nullptr;
    return own && schema::definitionShape(entry.sql) != schema::definitionShape(own->sql);
}

// Whether the engine takes `sql` in `handle`: false where it cannot parse
// it or it names what is not there, as a damaged text does.
bool takes(sqlite3* handle, const QString& sql)
{
    if (sql.isEmpty())
        return false;
    const int rc = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    if ((rc & 0xff) != SQLITE_ERROR)
        db::failOn(handle, rc);
    return false;
}

} // namespace

Definitions definitions(sqlite3* handle, const MasterTable& master, int version)
{
    Definitions out { master.entries, {} };
    // Every object is made to see whether the engine takes it, and all of
    // them taken back: the rebuild makes each in its time.
    db::execOn(handle, QStringLiteral("SAVEPOINT definitions"));
    const auto takenBack = qScopeGuard(
        [&] { sqlite3_exec(handle, "ROLLBACK TO definitions; RELEASE definitions", nullptr, nullptr, nullptr); });

    // The program's objects whose cells were lost (a master table that
    // reads whole may have lost a leaf under another's copy): tried with
    // the file's own, and left out where the engine does not take them (an
    // index of a table the file does not have, an object of a later release).
    QSet<QString> named;
    for (SchemaEntry& entry : out.entries) {
        readFromText(entry);
        named.insert(entry.name.toLower());
    }
    const qsizetype missingFrom = out.entries.size();
    for (const schema::Object& object : schema::objects())
        if (!named.contains(object.name.toLower()))
            out.entries << SchemaEntry { object.type, object.name, object.table, schema::definitionAt(object, version),
                0, SchemaEntry::Source::Program };

    QStringList remade;
    QStringList lost;
    qint64 accounted = 0; // lost cells of objects made again
    for (int group = 0; group < 3; ++group) {
        for (qsizetype i = 0; i < out.entries.size(); ++i) {
            SchemaEntry& entry = out.entries[i];
            // The engine's own objects: an index a table makes, its counters.
            if (groupOf(entry.type) != group || entry.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            if (i >= missingFrom) {
                if (!takes(handle, entry.sql)) {
                    entry.source = SchemaEntry::Source::None;
                    continue;
                }
                remade << shown(entry);
                ++accounted;
                continue;
            }
            if (!damagedText(entry, version) && takes(handle, entry.sql))
                continue;
            const schema::Object* own = schema::object(entry.name);
            const QString sql = own ? schema::definitionAt(*own, version) : QString();
            if (!sql.isEmpty() && takes(handle, sql)) {
                entry = { own->type, own->name, own->table, sql,
                    own->type == QLatin1String("table") ? entry.rootPage : 0, SchemaEntry::Source::Program };
                remade << shown(entry);
                continue;
            }
            lost << shown(entry);
            entry.sql.clear();
            entry.source = SchemaEntry::Source::None;
        }
    }
    // A program's object the engine did not take is none of this file's.
    out.entries.erase(std::remove_if(out.entries.begin() + missingFrom, out.entries.end(),
                          [](const SchemaEntry& e) { return e.source == SchemaEntry::Source::None; }),
        out.entries.end());
    // The keys a table makes itself (its primary key, its unique columns)
    // have cells of their own, made again with their tables.
    for (const SchemaEntry& table : std::as_const(out.entries)) {
        if (!isDataTable(table))
            continue;
        const qint64 keys = db::textsOn(
            handle, QStringLiteral("SELECT count(*) FROM pragma_index_list(?) WHERE origin <> 'c'"), table.name)
                                .value(0)
                                .toLongLong();
        const qint64 read = std::count_if(out.entries.cbegin(), out.entries.cend(), [&](const SchemaEntry& e) {
            return e.name.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive)
                && e.table.compare(table.name, Qt::CaseInsensitive) == 0;
        });
        accounted += std::max<qint64>(0, keys - read);
    }

    using Kind = RepairOutcome::Loss::Kind;
    if (!remade.isEmpty())
        out.told << RepairOutcome::Loss { .rows = remade.size(), .kind = Kind::Remade, .keys = remade };
    if (!lost.isEmpty())
        out.told << RepairOutcome::Loss { .rows = lost.size(), .kind = Kind::DefinitionLost, .keys = lost };
    // Cells lost beyond the program's objects made for them: the user's own.
    if (!master.unread)
        out.told << RepairOutcome::Loss { .rows = -1, .kind = Kind::DefinitionLost };
    else if (*master.unread > accounted)
        out.told << RepairOutcome::Loss { .rows = *master.unread - accounted, .kind = Kind::DefinitionLost };
    return out;
}

bool definitionsDamaged()
{
    const int version = schema::userVersion();
    Query q(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL"));
    while (q.next()) {
        SchemaEntry entry { q.text(0), q.text(1), q.text(2), q.text(3) };
        readFromText(entry);
        if (damagedText(entry, version))
            return true;
    }
    return false;
}

} // namespace vrmx::maint
