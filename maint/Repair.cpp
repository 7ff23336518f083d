#include "maint/Repair.h"

#include "core/Database.h"
#include "core/DescriptorDatabase.h"
#include "core/FileErrors.h"
#include "core/Session.h"
#include "core/WholeFile.h"
#include "maint/Connection.h"
#include "maint/DatabaseFile.h"
#include "maint/FilePages.h"
#include "maint/RebuildTables.h"
#include "maint/RepairDefinitions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vrmx::maint {

namespace {

std::function<void(RepairStep)>& repairHook()
{
    static std::function<void(RepairStep)> hook;
    return hook;
}

void reached(RepairStep step)
{
    if (repairHook())
        repairHook()(step);
}

const QString Title = QStringLiteral("修复");

// The engine met a damaged page.
bool isDamage(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// A few rows by their keys, the first three of more followed by `more`.
QString namedRows(const QStringList& keys, const QString& more = QStringLiteral("…"))
{
    constexpr int Named = 3;
    return keys.mid(0, Named).join(QStringLiteral("、")) + (keys.size() > Named ? more : QString());
}

// A failure after the damaged file was kept beside the database, told as
// the repair's (the database layer words the engine's failures already):
// where the database is no longer as it was, with the kept file's name
// (`kept`); where it is, the kept file is gone already.
DbError notRepaired(const DbError& e, const QString& kept = QString())
{
    const QString prefix = QStringLiteral("数据库没有修复：");
    // Damage the engine met during the repair is not told to be repaired:
    // the backup is what is left.
    QString text = e.isDamage() && e.message() == db::damagedText(e.code())
        ? QStringLiteral("数据库文件已损坏（%1），请用“数据恢复”从备份中恢复数据。").arg(db::damageFound(e.code()))
        : e.message();
    if (!text.startsWith(prefix))
        text = prefix + text + (text.endsWith(u'。') || text.endsWith(u'！') ? QString() : QStringLiteral("。"));
    if (!kept.isEmpty())
        text += QStringLiteral("\n损坏的数据库文件已保存为“%1”。").arg(kept);
    return DbError(text, e.code());
}

// Refuses a repair the disk of the database's folder has not the room for,
// before anything is written: `copies` times the file's size, for the
// damaged file kept, the work file and the journal of the copy back.
void checkRoom(const QString& path, int fd, int copies)
{
    struct stat file { };
    struct statvfs disk { };
    if (::fstat(fd, &file) != 0 || ::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &disk) != 0)
        return;
    const quint64 needed = quint64(file.st_size) * quint64(copies);
    const quint64 free = quint64(disk.f_bavail) * quint64(disk.f_frsize);
    if (free >= needed)
        return;
    // Rounded up, in KB below a MB: no room is ever told as none.
    const auto size = [](quint64 bytes) {
        constexpr quint64 KB = 1024;
        constexpr quint64 MB = 1024 * KB;
        return bytes < MB ? QStringLiteral("%1 KB").arg((bytes + KB - 1) / KB)
                          : QStringLiteral("%1 MB").arg((bytes + MB - 1) / MB);
    };
    throw DbError(
        QStringLiteral("数据库没有修复：需要约%1的磁盘空间，只有%2。").arg(size(needed), size(free)), SQLITE_FULL);
}

QString lossLine(const RepairOutcome::Loss& loss)
{
    using Kind = RepairOutcome::Loss::Kind;
    switch (loss.kind) {
    case Kind::Unreadable:
        return loss.rows < 0 ? QStringLiteral("表“%1”有部分记录无法读出").arg(loss.table)
                             : QStringLiteral("表“%1”有%2条记录无法读出").arg(loss.table).arg(loss.rows);
    case Kind::LostReference:
        return QStringLiteral("表“%1”有%2条记录无法恢复：引用的“%3”记录已丢失")
            .arg(loss.table)
            .arg(loss.rows)
            .arg(loss.referred);
    case Kind::Renumbered:
        return QStringLiteral("表“%1”有%2条记录的编号已损坏，已重新编号：%3")
            .arg(loss.table)
            .arg(loss.rows)
            .arg(namedRows(loss.keys));
    case Kind::Emptied: {
        const QString rows = loss.keys.size() <= 3
            ? namedRows(loss.keys)
            : QStringLiteral("%1等%2条记录").arg(namedRows(loss.keys)).arg(loss.keys.size());
        return QStringLiteral("%1%2的%3无法读出，已清空")
            .arg(loss.table, rows, loss.columns.join(QStringLiteral("、")));
    }
    case Kind::Damaged:
        return QStringLiteral("表“%1”有%2条记录的内容可能已损坏：%3，请核对。")
            .arg(loss.table)
            .arg(loss.rows)
            .arg(namedRows(loss.keys));
    case Kind::Stale:
        return QStringLiteral("表“%1”有%2条记录可能不是最新的内容：%3，请核对。")
            .arg(loss.table)
            .arg(loss.rows)
            .arg(namedRows(loss.keys));
    case Kind::PutBack:
        return QStringLiteral("表“%1”有%2条记录无法读出，已按编码补回：%3，请补充其名称等资料。")
            .arg(loss.table)
            .arg(loss.rows)
            .arg(namedRows(loss.keys, QStringLiteral("等")));
    case Kind::Remade:
        return QStringLiteral("数据库的表目录已损坏，以下定义已按本程序重建：%1")
            .arg(loss.keys.join(QStringLiteral("、")));
    case Kind::DefinitionLost:
        if (!loss.keys.isEmpty())
            return QStringLiteral("数据库的表目录已损坏，以下定义无法读出，没有恢复：%1")
                .arg(loss.keys.join(QStringLiteral("、")));
        return loss.rows < 0 ? QStringLiteral("数据库的表目录有部分定义无法读出，本程序以外的表、索引和查询可能已丢失")
                             : QStringLiteral("数据库的表目录有%1项定义无法读出，没有恢复").arg(loss.rows);
    }
    return {};
}

QString lossLines(const QList<RepairOutcome::Loss>& losses)
{
    QStringList lines;
    for (const RepairOutcome::Loss& loss : losses)
        lines << lossLine(loss);
    return lines.join(u'\n');
}

// The copy of the rebuilt file into the program's database: the engine's
// online backup into its "main", begun at once. Its first step, which copies
// nothing, takes the database's exclusive lock and holds it until the copy
// has ended or been given up, so no other program commits (or reads) in
// between. The copy itself is one write transaction under the database's
// journal: all of it or, should the program be killed, nothing.
class Replacement {
public:
    explicit Replacement(sqlite3* source)
    {
        sqlite3* live = Database::instance().handle();
        m_backup = sqlite3_backup_init(live, "main", source, "main");
        if (!m_backup)
            db::failOn(live, sqlite3_errcode(live));
        const int rc = sqlite3_backup_step(m_backup, 0);
        if (rc != SQLITE_OK) {
            end();
            if ((rc & 0xff) == SQLITE_BUSY)
                throw DbError(Database::instance().busyText(!anotherWriting()), rc);
            db::failOn(nullptr, rc);
        }
    }
    ~Replacement() { end(); }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void copy()
    {
        // A part at a time, which changes nothing of the one transaction.
        constexpr int Pages = 256;
        int rc;
        while ((rc = sqlite3_backup_step(m_backup, Pages)) == SQLITE_OK)
            reached(RepairStep::Copying);
        const int finished = end();
        if (rc != SQLITE_DONE)
            db::failOn(nullptr, rc);
        if (finished != SQLITE_OK)
            db::failOn(nullptr, finished);
    }

private:
    // Whether another program holds the database to write (rather than to
    // read alone, which keeps the copy waiting as well): a write lock of the
    // program's own is refused at once.
    static bool anotherWriting()
    {
        Database& database = Database::instance();
        const int wait = database.busyWait();
        database.setBusyWait(0);
        const auto waitBack = qScopeGuard([&] { database.setBusyWait(wait); });
        const int rc = sqlite3_exec(database.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_exec(database.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        return (rc & 0xff) == SQLITE_BUSY;
    }

    int end()
    {
        if (!m_backup)
            return SQLITE_OK;
        const int rc = sqlite3_backup_finish(m_backup);
        m_backup = nullptr;
        // The connection tells its busy hook that a wait for the lock is over
        // after a statement of its own alone, which the backup's steps are not.
        try {
            Database::instance().execScript(QString());
        } catch (const DbError&) {
        }
        return rc;
    }

    sqlite3_backup* m_backup = nullptr;
};

// Copies the whole of file `from` into the empty file `to`: by the system,
// where it copies files itself, else through a buffer. False with errno set
// when a read or a write fails, `step` telling which.
bool copyWhole(int from, int to, FileStep& step)
{
    off_t at = 0;
    for (;;) {
        off_t in = at;
        off_t out = at;
        const ssize_t n = ::copy_file_range(from, &in, to, &out, size_t(1) << 30, 0);
        if (n > 0) {
            at += n;
            continue;
        }
        if (n == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            step = FileStep::Write;
            return false;
        }
        break;
    }
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::pread(from, piece.data(), size_t(piece.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            step = FileStep::Read;
            return false;
        }
        if (got == 0)
            return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = ::pwrite(to, piece.constData() + done, size_t(got - done), at + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                step = FileStep::Write;
                return false;
            }
            done += n;
        }
        at += got;
    }
}

// Keeps the damaged file's bytes, read from `fd`, beside the database,
// written whole: there whole or not at all. Only its owner may read it, as the
// database, for the password hashes.
QString keepDamaged(const QString& database, int fd)
{
    // Beside the database, under a name no file has: made without replacing
    // anything, the next name tried where one is taken meanwhile.
    const QString base = database + QStringLiteral(".损坏-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString stem = QFileInfo(base).fileName();
    WholeFile copy(base,
        { .failure = QStringLiteral("数据库没有修复：不能保存损坏的数据库文件“%1”：%2"),
            .title = Title,
            .ownerOnly = true,
            .nextName = [stem](int n) { return stem + u'-' + QString::number(n); } });
    FileStep step = FileStep::Write;
    if (!copyWhole(fd, copy.fd(), step))
        copy.refuseError(errno, step);
    copy.commit();
    return QDir::toNativeSeparators(copy.target());
}

// The file's header mended on the disk, where the program's connection
// cannot open the file by it (a damaged magic text, page size or page
// count): the engine reads the header to lock and write the file. Where
// the repair does not go through, the header is written back as it was.
// Its descriptor stays open until the repair has ended, as closing any
// descriptor of the file would drop the locks the program's connection holds.
class HeaderMend {
public:
    HeaderMend(const QString& path, int fd, QByteArray original, const QByteArray& mended)
        : m_original(std::move(original))
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        struct stat opened { };
        struct stat database { };
        if (m_fd < 0 || ::fstat(m_fd, &opened) != 0 || ::fstat(fd, &database) != 0 || opened.st_dev != database.st_dev
            || opened.st_ino != database.st_ino)
            fail(path, m_fd < 0 ? errno : ESTALE);
        if (!write(mended))
            fail(path, errno);
    }
    ~HeaderMend()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeaderMend(const HeaderMend&) = delete;
    HeaderMend& operator=(const HeaderMend&) = delete;

    // False where the header could not be written back.
    bool undo() { return write(m_original); }
    const QByteArray& original() const { return m_original; }

private:
    bool write(const QByteArray& header)
    {
        ssize_t n;
        do
            n = ::pwrite(m_fd, header.constData(), size_t(header.size()), 0);
        while (n < 0 && errno == EINTR);
        return n == header.size() && ::fdatasync(m_fd) == 0;
    }
    [[noreturn]] void fail(const QString& path, int error)
    {
        throw DbError(QStringLiteral("数据库没有修复：不能改写“%1”的文件头：%2")
                          .arg(QDir::toNativeSeparators(path), fileErrorText(error, FileStep::Write)));
    }

    int m_fd = -1;
    QByteArray m_original;
};

// Refuses descriptor `fd` of the database's path unless it is the file the
// program's connection works on: a name swapped meanwhile never has another
// file read, kept or mended as the database.
void checkIsTheDatabase(int fd, const QString& path)
{
    struct stat opened { };
    if (::fstat(fd, &opened) != 0 || !Database::instance().isTheFile(opened))
        throw DbError(
            QStringLiteral("数据库没有修复：“%1”在修复时被换成了另一个文件。").arg(QDir::toNativeSeparators(path)));
}

// Whether any data table of the rebuilt file holds a row.
// Whether the file holds damage the engine's check of it does not see: a
// table leaf no tree of the master table reaches (a page above it written
// over by another of its tree: its rows, or the definitions of a master
// leaf, belong to nothing now), or a value's overflow chain run over a
// page of the freelist (a lost write of the chain's pointer: the value
// holds a deleted value's bytes).
bool damageUnseen()
{
    const QString path = QFileInfo(Session::app().DBpath).absoluteFilePath();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    FilePages pages(fd);
    if (pages.pageSize() == 0)
        return false;
    QList<quint32> roots { 1 };
    for (const QString& root : db::texts(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE rootpage > 0")))
        roots << root.toUInt();
    for (quint32 root : std::as_const(roots))
        for (quint32 page : pages.treePages(root).pages)
            pages.markOwned(page);
    const std::optional<std::vector<quint32>> free = pages.freePages();
    if (free)
        pages.markFree(*free);
    if (!pages.unownedLeaves().empty())
        return true;
    return free && !free->empty() && !pages.leavesWithBrokenChains().empty();
}

bool holdsRows(sqlite3* handle, const QList<SchemaEntry>& entries)
{
    for (const SchemaEntry& entry : entries)
        if (isDataTable(entry)
            && !db::textsOn(handle, QStringLiteral("SELECT 1 FROM main.%1 LIMIT 1").arg(db::ident(entry.name)))
                    .isEmpty())
            return true;
    return false;
}

// Rebuilds the damaged database; `kept` is the damaged file kept already.
// `header`: the file's header as it stood before the repair mended it,
// empty where it did not.
RepairOutcome rebuild(const QString& kept, const QByteArray& header)
{
    const QString path = Database::instance().path();
    RepairOutcome outcome;
    outcome.damagedCopy = kept;
    try {
        // Another descriptor of the database: it stays open until the copy
        // has ended, as closing any descriptor of the file would drop the
        // locks the program's connection holds on it.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw DbError(QStringLiteral("数据库没有修复：不能读取“%1”：%2")
                              .arg(QDir::toNativeSeparators(path), fileErrorText(errno, FileStep::Read)));
        const auto closed = qScopeGuard([fd] { ::close(fd); });
        checkIsTheDatabase(fd, path);
        checkRoom(path, fd, kept.isEmpty() ? 3 : 2);
        // An unnamed work file beside the database, where the file system
        // makes one (WholeFile, never committed): a killed repair leaves none.
        WholeFile work(
            path, { .failure = QStringLiteral("数据库没有修复：不能在“%1”旁写入工作文件：%2"), .title = Title });

        // The page size under which the file's master table reads, whatever
        // its header says: the rebuilt file's.
        const FilePages before(fd);
        if (before.pageSize() == 0)
            throw unreadableMaster();

        // The work file's connection is the copy's source too: its own
        // writes are what the copy reads, where another connection's would
        // not be seen (descriptor connections keep their pages). It reads the
        // damaged file too, attached, so that the engine copies from one
        // into the other itself.
        DescriptorDatabase rebuilt(work.fd());
        sqlite3* out = rebuilt.handle();
        try {
            // The file's first page, made before the copy begins: a copy from
            // an empty file would empty the database. Damaged cells are told
            // as such rather than read as rows. A table whose copy fails is
            // taken back (its transaction), which needs a journal: in memory,
            // the file being the work file's. The indexes made anew are
            // sorted by helper threads. The damaged file's schema is read past
            // definitions the engine cannot parse (the writable schema).
            db::execOn(out,
                QStringLiteral("PRAGMA page_size = %1; PRAGMA auto_vacuum = %2; PRAGMA cache_size = -65536; "
                               "PRAGMA user_version = 0; PRAGMA cell_size_check = ON; PRAGMA journal_mode = MEMORY; "
                               "PRAGMA foreign_keys = OFF; PRAGMA threads = 4; PRAGMA writable_schema = ON;")
                    .arg(before.pageSize())
                    .arg(before.autoVacuum()));
            if (db::textsOn(out, QStringLiteral("PRAGMA page_count")).value(0).toLongLong() < 1)
                throw DbError(QStringLiteral("数据库没有修复：工作文件没有写成。"));
            registerRepairFunctions(out);
        } catch (const DbError& e) {
            if (rebuilt.fileError() != 0)
                work.refuseError(rebuilt.fileError(), FileStep::Write);
            throw;
        }

        // From here the database is locked.
        Replacement replacement(out);
        reached(RepairStep::Locked);

        // The file as it stands under the lock.
        FilePages pages(fd);
        if (!header.isEmpty())
            pages.countPagesBy(header);
        if (pages.pageSize() == 0)
            throw unreadableMaster();

        // Read by the engine where it reads the master table whole: alone,
        // without locks, so the program's lock does not stop it, past the
        // definitions it cannot parse. Where it cannot, every table is read
        // by its pages (an engine that met a damaged page of the schema
        // fails again on it each time it reads the schema anew).
        std::optional<DescriptorDatabase> damaged;
        sqlite3* engine = nullptr;
        MasterTable master;
        const qint32 version = pages.userVersion();
        try {
            damaged.emplace(fd, DescriptorDatabase::Access::ReadDamaged);
            db::execOn(damaged->handle(), QStringLiteral("PRAGMA cell_size_check = ON"));
            registerRepairFunctions(damaged->handle());
            db::textsOn(out, QStringLiteral("ATTACH ? AS damaged"), QString::fromUtf8(damaged->name()));
            master = schemaByEngine(out);
            engine = damaged->handle();
            // The engine reads the master table by its tree as it stands:
            // where that strays, or a leaf of it stands twice (one written
            // over by the other), the pages tell what was lost.
            if (MasterTable byPages = schemaByPages(pages); byPages.strayed || !byPages.whole)
                master = std::move(byPages);
        } catch (const DbError& e) {
            if (!isUnreadable(e.code()))
                throw;
            sqlite3_exec(out, "DETACH damaged", nullptr, nullptr, nullptr);
            damaged.reset();
            master = schemaByPages(pages);
        }

        try {
            // The file's definitions, the program's where they are damaged.
            const Definitions definitions = maint::definitions(out, master, version);
            const QList<SchemaEntry>& entries = definitions.entries;
            {
                WorkTransaction t(out);
                for (const SchemaEntry& entry : entries)
                    if (isDataTable(entry))
                        create(out, entry);
                t.commit();
            }
            outcome.losses = definitions.told
                + rebuildTables(out, engine, pages, entries, [] { reached(RepairStep::TableRebuilt); });
            // A master table that lost cells, and no table that found a row:
            // nothing of the file's content is left to keep.
            if (!master.whole && !holdsRows(out, entries))
                throw unreadableMaster();
            // Views and triggers; the indexes came with their tables.
            {
                WorkTransaction t(out);
                for (const SchemaEntry& entry : entries)
                    if (entry.type != QLatin1String("table") && entry.type != QLatin1String("index")
                        && !entry.sql.isEmpty())
                        create(out, entry);
                db::execOn(out, QStringLiteral("PRAGMA user_version = %1").arg(version));
                t.commit();
            }
            if (engine)
                db::execOn(out, QStringLiteral("DETACH damaged"));
        } catch (const DbError& e) {
            if (rebuilt.fileError() != 0)
                work.refuseError(rebuilt.fileError(), FileStep::Write);
            throw;
        }
        reached(RepairStep::Checked);

        const bool keptHere = outcome.damagedCopy.isEmpty();
        if (keptHere)
            outcome.damagedCopy = keepDamaged(path, fd);
        try {
            reached(RepairStep::DamagedKept);
            replacement.copy();
        } catch (const DbError& e) {
            // The copy is one transaction under the database's journal: where
            // it does not end, the database is as it was, and the file kept
            // beside it the same bytes again. A file kept before (a header
            // mended) is the caller's to take back.
            if (!keptHere)
                throw;
            ::unlink(QFile::encodeName(outcome.damagedCopy).constData());
            throw notRepaired(e);
        }
    } catch (const RefusalError& e) {
        throw DbError(e.refusal().text);
    }
    return outcome;
}

} // namespace

QString RepairOutcome::message() const
{
    QString text = QStringLiteral("修复完成！");
    if (!losses.isEmpty())
        text += u'\n' + lossLines(losses);
    if (!damagedCopy.isEmpty())
        text += QStringLiteral("\n损坏的数据库文件已保存为“%1”。").arg(damagedCopy);
    using Kind = Loss::Kind;
    if (std::any_of(losses.begin(), losses.end(),
            [](const Loss& loss) { return loss.kind != Kind::Remade && loss.kind != Kind::DefinitionLost; }))
        text += QStringLiteral("\n请核对库存数量：业务单据可能与库存数量不再相符。");
    return text;
}

RepairOutcome repair()
{
    // Where the engine cannot open the file by its header, the damaged
    // file is kept as it is and the header mended from the pages; where
    // the repair then does not go through, both are taken back, and
    // where the header cannot be written back, the kept file stays and
    // is named.
    std::optional<HeaderMend> mend;
    QString kept;
    const auto takeBack = [&](const DbError& e) {
        if (mend && !mend->undo())
            return notRepaired(e, kept);
        if (!kept.isEmpty())
            ::unlink(QFile::encodeName(kept).constData());
        return kept.isEmpty() ? e : notRepaired(e);
    };
    std::optional<Connection> connection;
    // Where the engine cannot read the master table whole (a definition
    // it cannot parse, a page of it it cannot read), the file is opened
    // past what it cannot read, and rebuilt.
    bool masterDamaged = false;
    const auto openPastDamage = [&](const DbError& e) {
        if (!isDamage(e.code()))
            return false;
        try {
            connection.emplace(Connection::Schema::Damaged);
        } catch (const DbError& again) {
            if (!isDamage(again.code()) && (again.code() & 0xff) != SQLITE_ERROR)
                throw;
            return false;
        }
        masterDamaged = true;
        return true;
    };
    try {
        connection.emplace();
    } catch (const DbError& e) {
        // The header and the master table are read as the file opens; a
        // header field out of range is told as an error of the format.
        if (!isDamage(e.code()) && (e.code() & 0xff) != SQLITE_ERROR)
            throw;
        const QString path = QFileInfo(Session::app().DBpath).absoluteFilePath();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw unreadableMaster();
        const auto closed = qScopeGuard([fd] { ::close(fd); });
        const FilePages pages(fd);
        if (pages.pageSize() == 0 || pages.mendedHeader() == pages.header()) {
            if (pages.pageSize() != 0 && openPastDamage(e))
                checkIsTheDatabase(fd, path);
            else if (isDamage(e.code()))
                throw unreadableMaster();
            else
                throw;
        } else {
            checkRoom(path, fd, 3);
            kept = keepDamaged(path, fd);
            try {
                mend.emplace(path, fd, pages.header(), pages.mendedHeader());
                reached(RepairStep::HeaderMended);
                try {
                    connection.emplace();
                } catch (const DbError& again) {
                    if (!openPastDamage(again))
                        throw;
                }
                // What was kept and mended must be what the connection opened.
                checkIsTheDatabase(fd, path);
            } catch (const DbError& again) {
                if (isDamage(again.code()) || (again.code() & 0xff) == SQLITE_ERROR)
                    throw takeBack(unreadableMaster());
                throw takeBack(again);
            }
        }
    }
    try {
        // A file of no page (emptied, cut before its first) the engine takes
        // as a new database: it holds nothing of the program's to rebuild.
        if (db::texts(QStringLiteral("PRAGMA page_count")).value(0).toLongLong() == 0)
            throw unreadableMaster();
        // The check of a sound file is all a repair of it costs.
        bool damaged = masterDamaged;
        try {
            damaged = damaged
                || db::texts(QStringLiteral("PRAGMA integrity_check(1)")) != QStringList { QStringLiteral("ok") }
                || definitionsDamaged() || anyBadText(Database::instance().handle()) || damageUnseen();
        } catch (const DbError& e) {
            if (!isDamage(e.code()))
                throw;
            damaged = true;
        }
        if (damaged)
            return rebuild(kept, mend ? mend->original() : QByteArray());
        if (const QStringList related = foreignKeyFindings(); !related.isEmpty())
            throw wrongFile(firstOf(related));
    } catch (const DbError& e) {
        throw takeBack(e);
    }
    // A file whose header alone was damaged: mended.
    RepairOutcome outcome;
    outcome.damagedCopy = kept;
    return outcome;
}

void setRepairHook(std::function<void(RepairStep)> hook)
{
    repairHook() = std::move(hook);
}

} // namespace vrmx::maint
