// The engine's files of the database (core/DatabaseVfs.h). A journal, log or
// shared memory beside the database that another user made, or a link, a
// FIFO or a hard link under such a name, is refused in Chinese, whenever the
// engine opens it: nothing of it is read into the database and nothing of
// the database written into it. The user's own journal of a killed save and
// a group writer's are played back. And what the tool asks of "the database"
// it asks of the file its connection opened, whatever the name now names.
#include "core/Database.h"
#include "core/FileErrors.h"
#include "core/Session.h"
#include "maint/Connection.h"
#include "maint/DatabaseFile.h"
#include "maint/Repair.h"
#include "support/FileFaults.h"
#include "support/MaintSupport.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vrmx;
using namespace vrmx::test;

namespace {

// Another user, with no rights to the database file.
constexpr uid_t Other = 1234;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// A plain connection of the engine on `path`, through the system's own
// files, as another program (or the shell) has it.
class Plain {
public:
    explicit Plain(const QString& path)
    {
        if (sqlite3_open_v2(native(path).constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", native(path).constData());
    }
    ~Plain() { sqlite3_close(m_handle); }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;
    bool exec(const char* sql) { return sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* m_handle = nullptr;
};

// The bytes at `path`, through a link; empty when nothing is there. A FIFO
// is told by its kind alone: reading it would wait for a writer.
QByteArray contentOf(const QString& path)
{
    struct stat st { };
    if (::lstat(native(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode))
        return QByteArrayLiteral("FIFO");
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool chownTo(const QString& path, uid_t uid, gid_t gid = gid_t(-1))
{
    return ::lchown(native(path).constData(), uid, gid) == 0;
}

// "nobody", a user that exists, for the group writer.
std::optional<passwd> nobody()
{
    const passwd* p = ::getpwnam("nobody");
    if (!p)
        return std::nullopt;
    return *p;
}

const QString OtherUsers = QStringLiteral("是其他用户建立的文件");
const QString NotAFile = QStringLiteral("不是普通文件");
const QString ALink = QStringLiteral("是一个链接");
const QString AHardLink = QStringLiteral("是另一个文件的硬链接");
const QString NotOpened = QStringLiteral("数据库没有打开。");
const QString NotDone = QStringLiteral("本次操作没有完成，数据库没有改动。");
const QString AskTheOwner = QStringLiteral("请让该文件夹的所有者或管理员删除它。");
const QString RemoveIt = QStringLiteral("请删除它后再试。");
// A journal or log with content, which may hold a save: kept, and what
// plays it back.
const QString HisUnfinishedSave
    = QStringLiteral("是一次没有完成的保存留下的日志文件，留下它的用户现在不能写入数据库文件");
const QString KeepTheJournal = QStringLiteral("请不要删除它，否则数据库会停留在保存了一半的状态：请让管理员恢复"
                                              "该用户写入数据库文件的权限，再打开一次数据库，程序会用它撤回这次保存。");
const QString HisLogOfSaves
    = QStringLiteral("是日志文件，其中可能有还没有写入数据库的保存，留下它的用户现在不能写入数据库文件");
const QString KeepTheLog = QStringLiteral("请不要删除它，否则这些保存会丢失：请让管理员恢复该用户写入数据库文件的"
                                          "权限，再打开一次数据库，程序会把它们写入数据库。");

QString refusal(const QString& file, const QString& what, const QString& outcome, const QString& advice)
{
    return QStringLiteral("数据库文件旁的“%1”%2，%3%4").arg(QDir::toNativeSeparators(file), what, outcome, advice);
}

} // namespace

class TestDatabaseVfs : public QObject {
    Q_OBJECT

private slots:
    // Each side file planted beside a closed database, then the program
    // opens it and saves (or planted while it is open, before its next
    // statement): refused at the opening of that side file, in Chinese,
    // the database's bytes and the planted file's as they were.
    void aSideFileNotTheUsersIsRefused_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("afterOpen"); // planted while the database is open
        QTest::addColumn<bool>("atSave"); // refused at a save, not at the opening or a read
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("advice");
        QTest::newRow("his valid log") << "his log"
                                       << "-wal" << false << false << HisLogOfSaves << KeepTheLog;
        QTest::newRow("his hot journal") << "his hot journal"
                                         << "-journal" << false << false << HisUnfinishedSave << KeepTheJournal;
        QTest::newRow("his empty journal that all may write")
            << "his empty journal"
            << "-journal" << false << true << OtherUsers << AskTheOwner;
        QTest::newRow("his shared memory beside the user's log")
            << "his shared memory"
            << "-shm" << false << false << OtherUsers << AskTheOwner;
        QTest::newRow("a group member's journal, the group may not write")
            << "group journal, no group write"
            << "-journal" << false << false << HisUnfinishedSave << KeepTheJournal;
        QTest::newRow("his FIFO") << "his fifo"
                                  << "-journal" << false << false << NotAFile << AskTheOwner;
        QTest::newRow("a hard link to the user's file") << "hard link"
                                                        << "-journal" << false << true << AHardLink << RemoveIt;
        QTest::newRow("his link to the user's file") << "his link"
                                                     << "-journal" << false << true << ALink << AskTheOwner;
        QTest::newRow("his hot journal planted after the opening")
            << "his hot journal"
            << "-journal" << true << false << HisUnfinishedSave << KeepTheJournal;
        QTest::newRow("his empty journal planted after the opening")
            << "his empty journal"
            << "-journal" << true << true << OtherUsers << AskTheOwner;
    }
    void aSideFileNotTheUsersIsRefused()
    {
        QFETCH(QString, plant);
        QFETCH(QString, suffix);
        QFETCH(bool, afterOpen);
        QFETCH(bool, atSave);
        QFETCH(QString, what);
        QFETCH(QString, advice);
        if (::geteuid() != 0)
            QSKIP("planting another user's files needs root");
        TestDb t;
        const QString db = QFileInfo(t.path()).canonicalFilePath();
        const QString folder = QFileInfo(db).path();
        const QString side = db + suffix;
        // A shared folder, as /tmp is.
        QVERIFY(::chmod(native(folder).constData(), 01777) == 0);
        Database::instance().close();
        const QByteArray before = contentOf(db);

        // What another user made from his own copy of the database: his
        // copy differs from the user's file (user_version 77).
        const QString his = folder + QStringLiteral("/他的副本.db");
        QVERIFY(QFile::copy(db, his));
        QVERIFY(Plain(his).exec("PRAGMA user_version = 77"));
        // What the user's file shares a name with (hard link, link).
        const QString users = folder + QStringLiteral("/笔记.txt");
        QVERIFY(QFile(users).open(QIODevice::WriteOnly));

        const auto makeIt = [&]() -> bool {
            if (plant == QLatin1String("his log") || plant == QLatin1String("his shared memory")) {
                // A log of one change, never folded in: his, or for the
                // shared memory the user's own, beside the user's file.
                const QString from = plant == QLatin1String("his log") ? his : folder + QStringLiteral("/mine.db");
                if (from != his && !QFile::copy(db, from))
                    return false;
                Plain c(from);
                if (!c.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; PRAGMA user_version = 78;"))
                    return false;
                QFile wal(db + QStringLiteral("-wal"));
                if (!wal.open(QIODevice::WriteOnly) || wal.write(contentOf(from + QStringLiteral("-wal"))) <= 0)
                    return false;
                wal.close();
                if (plant == QLatin1String("his log"))
                    return chownTo(db + QStringLiteral("-wal"), Other, Other);
                QFile shm(side);
                return shm.open(QIODevice::WriteOnly) && shm.write(QByteArray(32768, 'h')) == 32768
                    && chownTo(side, Other, Other);
            }
            if (plant == QLatin1String("his hot journal")) {
                return killedSave(his, 0, 0, { 0 })
                    && ::rename(native(his + QStringLiteral("-journal")).constData(), native(side).constData()) == 0
                    && chownTo(side, Other, Other);
            }
            if (plant == QLatin1String("group journal, no group write")) {
                const auto n = nobody();
                if (!n)
                    return false;
                // The group may read the database, not write it.
                return killedSave(his, 0, 0, { 0 })
                    && ::rename(native(his + QStringLiteral("-journal")).constData(), native(side).constData()) == 0
                    && chownTo(side, n->pw_uid, n->pw_gid) && chownTo(db, 0, n->pw_gid)
                    && ::chmod(native(db).constData(), 0640) == 0;
            }
            if (plant == QLatin1String("his empty journal")) {
                QFile f(side);
                return f.open(QIODevice::WriteOnly) && chownTo(side, Other, Other)
                    && ::chmod(native(side).constData(), 0666) == 0;
            }
            if (plant == QLatin1String("his fifo"))
                return ::mkfifo(native(side).constData(), 0666) == 0 && chownTo(side, Other, Other);
            if (plant == QLatin1String("hard link"))
                return ::link(native(users).constData(), native(side).constData()) == 0;
            if (plant == QLatin1String("his link"))
                return ::symlink(native(users).constData(), native(side).constData()) == 0
                    && chownTo(side, Other, Other);
            return false;
        };
        const auto planted = [&] { return contentOf(side) + contentOf(users); };

        QByteArray plantedBefore;
        const auto open = [&] { Database::instance().open(db); };
        const auto use = [&] {
            if (atSave)
                t.warehouse(QStringLiteral("三号库"));
            else
                db::scalar(QStringLiteral("SELECT count(*) FROM 仓库资料"));
        };
        QString outcome = NotOpened;
        QString told;
        if (afterOpen) {
            open();
            QVERIFY(makeIt());
            plantedBefore = planted();
            outcome = NotDone;
            QVERIFY_THROWS_EXCEPTION(SideFileRefused, use());
            try {
                use();
            } catch (const SideFileRefused& e) {
                QCOMPARE(e.message(), refusal(side, what, outcome, advice));
                told = e.message();
            }
        } else {
            QVERIFY(makeIt());
            plantedBefore = planted();
            try {
                open();
                outcome = NotDone;
                use();
                QFAIL("not refused");
            } catch (const SideFileRefused& e) {
                QCOMPARE(e.message(), refusal(side, what, outcome, advice));
                told = e.message();
                QCOMPARE(outcome, atSave ? NotDone : NotOpened);
            } catch (const DbError& e) {
                QFAIL(qPrintable(QStringLiteral("refused as another failure: ") + e.message()));
            }
        }
        Database::instance().close();
        QVERIFY2(latinWordsIn(told).isEmpty(), qPrintable(told));
        QCOMPARE(contentOf(db), before);
        QCOMPARE(planted(), plantedBefore);
        struct stat st { };
        QVERIFY(::lstat(native(side).constData(), &st) == 0);

        // Once it is gone, all is as before.
        QVERIFY(::unlink(native(side).constData()) == 0);
        ::unlink(native(db + QStringLiteral("-wal")).constData());
        ::chmod(native(db).constData(), 0600);
        open();
        QCOMPARE(db::scalar(QStringLiteral("PRAGMA user_version")).toInt() != 77, true);
        QCOMPARE(db::texts(QStringLiteral("PRAGMA integrity_check")), QStringList { QStringLiteral("ok") });
        t.warehouse(QStringLiteral("三号库"));
    }

    // Each refused side file is closed again: twenty saves refused for a
    // journal that is a hard link leave no descriptor more open than one.
    void refusedSideFilesLeaveNoDescriptorOpen()
    {
        TestDb t;
        const QString db = QFileInfo(t.path()).canonicalFilePath();
        const QString notes = QFileInfo(db).path() + QStringLiteral("/笔记.txt");
        QVERIFY(QFile(notes).open(QIODevice::WriteOnly));
        QVERIFY(::link(native(notes).constData(), native(db + QStringLiteral("-journal")).constData()) == 0);
        const auto refusedSave = [&] {
            try {
                t.warehouse(QStringLiteral("三号库"));
            } catch (const SideFileRefused&) {
                return true;
            }
            return false;
        };
        const auto descriptors = [] {
            return QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .size();
        };
        QVERIFY(refusedSave());
        const qsizetype open = descriptors();
        for (int i = 0; i < 20; ++i)
            QVERIFY(refusedSave());
        QCOMPARE(descriptors(), open);
    }

    // A killed save's journal, the user's own or that of a group member
    // the database's mode lets write, is played back at the next opening:
    // what the save had written is undone.
    void aKilledSavesJournalIsPlayedBack_data()
    {
        QTest::addColumn<bool>("groupWriter");
        QTest::newRow("the user's own") << false;
        QTest::newRow("a group writer's") << true;
    }
    void aKilledSavesJournalIsPlayedBack()
    {
        QFETCH(bool, groupWriter);
        if (::geteuid() != 0)
            QSKIP("acting as other users needs root");
        TestDb t;
        const QString db = QFileInfo(t.path()).canonicalFilePath();
        const QString folder = QFileInfo(db).path();
        QVERIFY(::chmod(native(folder).constData(), 01777) == 0);
        Database::instance().close();
        uid_t uid = 0;
        gid_t gid = 0;
        if (groupWriter) {
            const auto n = nobody();
            if (!n)
                QSKIP("no user \"nobody\" here");
            uid = n->pw_uid;
            gid = n->pw_gid;
            QVERIFY(chownTo(db, 0, gid) && ::chmod(native(db).constData(), 0660) == 0);
        }
        const QString journal = db + QStringLiteral("-journal");
        QVERIFY(killedSave(db, uid, gid, { gid }));
        struct stat st { };
        QVERIFY(::stat(native(journal).constData(), &st) == 0 && st.st_uid == uid);

        try {
            Database::instance().open(db);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(!db::exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = '半途'")));
        QCOMPARE(db::texts(QStringLiteral("PRAGMA integrity_check")), QStringList { QStringLiteral("ok") });
        QVERIFY(!QFileInfo::exists(journal));
        t.warehouse(QStringLiteral("三号库"));
    }

    // A save of a user who may write the database, killed; then the right
    // is taken from him (his group left, the file's mode changed): his
    // journal holds the save's undoing and is refused unread, and the user
    // is told to keep it and how it is played back. Done as told — the
    // right given back, the database opened once — the save is undone.
    void anUnfinishedSaveOfAUserWhoMayNoLongerWriteIsKept()
    {
        if (::geteuid() != 0)
            QSKIP("acting as other users needs root");
        TestDb t;
        const QString db = QFileInfo(t.path()).canonicalFilePath();
        const QString folder = QFileInfo(db).path();
        const QString journal = db + QStringLiteral("-journal");
        QVERIFY(::chmod(native(folder).constData(), 01777) == 0);
        Database::instance().close();
        QVERIFY(::chmod(native(db).constData(), 0666) == 0);
        QVERIFY(killedSave(db, Other, Other, { Other }));
        QVERIFY(::chmod(native(db).constData(), 0644) == 0);
        const QByteArray halfWritten = contentOf(db);
        const QByteArray undoing = contentOf(journal);

        try {
            Database::instance().open(db);
            QFAIL("not refused");
        } catch (const SideFileRefused& e) {
            QCOMPARE(e.message(), refusal(journal, HisUnfinishedSave, NotOpened, KeepTheJournal));
        }
        QCOMPARE(contentOf(db), halfWritten);
        QCOMPARE(contentOf(journal), undoing);

        QVERIFY(::chmod(native(db).constData(), 0666) == 0);
        Database::instance().open(db);
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(!db::exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = '半途'")));
        QCOMPARE(db::texts(QStringLiteral("PRAGMA integrity_check")), QStringList { QStringLiteral("ok") });
        t.warehouse(QStringLiteral("三号库"));
    }

    // A group folder without the setgid bit: the journal a group member's
    // killed save left is his and his own group's, mode 0660, and another
    // member may not read it. Opening the database is refused in the user's
    // words, naming the file and what to do; once its writer has opened the
    // database (playing the journal back), the other opens it.
    void aGroupWritersJournalTheUserCannotReadIsNamed()
    {
        if (::geteuid() != 0)
            QSKIP("acting as other users needs root");
        const auto writer = nobody();
        if (!writer)
            QSKIP("no user \"nobody\" here");
        // The group of the folder and the database, and the other member.
        constexpr gid_t Group = 1234;
        constexpr uid_t Member = 1235;
        TestDb t;
        const QString db = QFileInfo(t.path()).canonicalFilePath();
        const QString folder = QFileInfo(db).path();
        Database::instance().close();
        QVERIFY(chownTo(folder, 0, Group) && ::chmod(native(folder).constData(), 0770) == 0);
        QVERIFY(chownTo(db, writer->pw_uid, Group) && ::chmod(native(db).constData(), 0660) == 0);
        const QString journal = db + QStringLiteral("-journal");
        QVERIFY(killedSave(db, writer->pw_uid, writer->pw_gid, { writer->pw_gid, Group }));
        struct stat st { };
        QVERIFY(::stat(native(journal).constData(), &st) == 0);
        QCOMPARE(st.st_gid, writer->pw_gid);
        QCOMPARE(st.st_mode & 0777, mode_t(0660));

        const QString told = QStringLiteral("数据库文件旁的“%1”是组内其他用户建立的日志文件，当前用户无权读取。"
                                            "请让该用户打开一次数据库，或让管理员为该文件夹设置“setgid”位。")
                                 .arg(QDir::toNativeSeparators(journal));
        const auto opensAsTheMember = [&] {
            return asUser(Member, Group, { Group }, [&] {
                try {
                    Database::instance().open(db);
                    return 0;
                } catch (const DbError& e) {
                    if (e.message() == told)
                        return 1;
                    std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
                    return 2;
                }
            });
        };
        QCOMPARE(opensAsTheMember(), 1);
        QVERIFY(QFileInfo::exists(journal));

        QCOMPARE(asUser(writer->pw_uid, writer->pw_gid, { writer->pw_gid, Group },
                     [&] { return Plain(db).exec("SELECT count(*) FROM sqlite_master") ? 0 : 1; }),
            0);
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(opensAsTheMember(), 0);
    }

    // The database's name given to another file while the tool's restore or
    // repair works on it: the engine will not write a file whose name now
    // names another, and the operation fails as the swap it is, in the
    // user's words; neither file changes.
    void aDatabaseSwappedDuringTheOperationIsTold_data()
    {
        QTest::addColumn<bool>("repair");
        QTest::addColumn<QString>("told");
        QTest::newRow("restore") << false << QStringLiteral("文件在操作时被换成了另一个文件，没有改动。");
        QTest::newRow("repair") << true << QStringLiteral("数据库没有修复：文件在操作时被换成了另一个文件，没有改动。");
    }
    void aDatabaseSwappedDuringTheOperationIsTold()
    {
        QFETCH(bool, repair);
        QFETCH(QString, told);
        TestDb t;
        manyDocuments(600);
        Session::app().DBpath = t.path();
        const QString bak = t.folder() + u'/' + maint::backupFileName();
        if (!repair) {
            maint::backup(bak);
            t.warehouse(QStringLiteral("三号库"));
        }
        const QString other = t.folder() + QStringLiteral("/另一个.db");
        QVERIFY(QFile::copy(t.path(), other));
        if (repair) {
            const QList<Leaf> leaves = leavesOf(QStringLiteral("库存业务货品明细"));
            damagePage(t.path(), leaves.value(leaves.size() / 2).page);
            t.reopen();
        }
        const QByteArray database = contentOf(t.path());
        const QByteArray underItsName = contentOf(other);
        bool swapped = false;
        const auto swap = [&] {
            swapped = ::renameat2(
                          AT_FDCWD, native(t.path()).constData(), AT_FDCWD, native(other).constData(), RENAME_EXCHANGE)
                == 0;
        };
        maint::setRestoreHook(swap);
        maint::setRepairHook([&](maint::RepairStep step) {
            if (step == maint::RepairStep::Locked)
                swap();
        });
        QString message;
        try {
            repair ? (void)maint::repair() : maint::restore(bak);
        } catch (const DbError& e) {
            message = e.message();
        }
        maint::setRestoreHook({});
        maint::setRepairHook({});
        QVERIFY(swapped);
        QCOMPARE(message, told);
        Database::instance().close();
        QCOMPARE(contentOf(other), database);
        QCOMPARE(contentOf(t.path()), underItsName);
    }

    // The database's name exchanged with another file's after the tool
    // opened the database: the file the backup would replace, or the
    // restore read, is the database itself, and is refused as such, also
    // when the names are exchanged just before the backup takes the
    // target's name; the restore's own descriptor of the database's name,
    // which reads the live edit locks, is not the connection's file, and is
    // refused too.
    void theDatabaseUnderAnotherNameIsRefused_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("withTheBackup"); // false: with another copy of the database
        QTest::addColumn<bool>("atTheRename"); // just before the backup's rename, not before the operation
        QTest::newRow("backup") << false << true << false;
        QTest::newRow("backup, just before its rename") << false << true << true;
        QTest::newRow("restore") << true << true << false;
        QTest::newRow("restore, the live locks") << true << false << false;
    }
    void theDatabaseUnderAnotherNameIsRefused()
    {
        QFETCH(bool, restore);
        QFETCH(bool, withTheBackup);
        QFETCH(bool, atTheRename);
        TestDb t;
        Session::app().DBpath = t.path();
        const QString bak = t.folder() + u'/' + maint::backupFileName();
        maint::backup(bak);
        t.warehouse(QStringLiteral("三号库"));
        const QString other = withTheBackup ? bak : t.folder() + QStringLiteral("/另一个.db");
        if (!withTheBackup)
            QVERIFY(QFile::copy(t.path(), other));
        QVERIFY(Database::instance().identity());
        const auto exchange = [&] {
            return ::renameat2(
                AT_FDCWD, native(t.path()).constData(), AT_FDCWD, native(other).constData(), RENAME_EXCHANGE);
        };
        const QByteArray database = contentOf(t.path());
        const QByteArray underItsName = contentOf(other);
        if (atTheRename)
            maint::setBackupFault([&](const WholeFile::Step& step) {
                return step.what == FileStep::Rename && exchange() != 0 ? EIO : 0;
            });
        else
            QVERIFY(exchange() == 0);
        try {
            restore ? maint::restore(bak) : maint::backup(bak);
            maint::setBackupFault({});
            QFAIL("not refused");
        } catch (const DbError& e) {
            maint::setBackupFault({});
            QCOMPARE(e.message(),
                withTheBackup ? QStringLiteral("“%1”就是数据库文件本身。").arg(QDir::toNativeSeparators(bak))
                              : QStringLiteral("无法读取“%1”：%2")
                                    .arg(QDir::toNativeSeparators(t.path()), fileErrorText(ESTALE, FileStep::Read)));
        }
        struct stat st { };
        QVERIFY(::stat(native(other).constData(), &st) == 0);
        QVERIFY(Database::instance().isTheFile(st));
        QCOMPARE(contentOf(other), database);
        QCOMPARE(contentOf(t.path()), underItsName);
        QCOMPARE(QDir(t.folder()).entryList({ QStringLiteral("*vrmx-*") }, QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(db::exists(QStringLiteral("SELECT 1 FROM 仓库资料 WHERE 仓库名称 = '三号库'")));
    }

    // A damaged database's name exchanged with another database's once the
    // repair has opened it: the repair's own descriptor of the path is not
    // the connection's file, and is refused; neither file changes.
    void theRepairReadsTheFileItWorksOn()
    {
        TestDb t;
        manyDocuments(600);
        const QString other = t.folder() + QStringLiteral("/另一个.db");
        QVERIFY(QFile::copy(t.path(), other));
        const QList<Leaf> leaves = leavesOf(QStringLiteral("库存业务货品明细"));
        damagePage(t.path(), leaves.value(leaves.size() / 2).page);
        t.reopen();
        Session::app().DBpath = t.path();
        QVERIFY(
            ::renameat2(AT_FDCWD, native(t.path()).constData(), AT_FDCWD, native(other).constData(), RENAME_EXCHANGE)
            == 0);
        const QByteArray damaged = contentOf(other);
        const QByteArray sound = contentOf(t.path());
        try {
            maint::repair();
            QFAIL("not refused");
        } catch (const DbError& e) {
            QCOMPARE(e.message(),
                QStringLiteral("数据库没有修复：“%1”在修复时被换成了另一个文件。")
                    .arg(QDir::toNativeSeparators(t.path())));
        }
        QCOMPARE(contentOf(other), damaged);
        QCOMPARE(contentOf(t.path()), sound);
    }

    // A header the engine cannot open the file by is mended, and the name
    // then exchanged with another database's before the file opens again:
    // the connection opens the other, which is not what was kept and
    // mended; the mend is taken back, the kept copy removed.
    void theMendedHeaderIsTheConnectionsFile()
    {
        TestDb t;
        manyDocuments(50);
        const QString other = t.folder() + QStringLiteral("/另一个.db");
        QVERIFY(QFile::copy(t.path(), other));
        Database::instance().close();
        Session::app().DBpath = t.path();
        writeAt(t.path(), 16, QByteArray::fromHex("0300"));
        const QByteArray damaged = contentOf(t.path());
        const QByteArray sound = contentOf(other);
        maint::setRepairHook([&](maint::RepairStep step) {
            if (step == maint::RepairStep::HeaderMended)
                ::renameat2(
                    AT_FDCWD, native(t.path()).constData(), AT_FDCWD, native(other).constData(), RENAME_EXCHANGE);
        });
        try {
            maint::repair();
            maint::setRepairHook({});
            QFAIL("not refused");
        } catch (const DbError& e) {
            maint::setRepairHook({});
            QCOMPARE(e.message(),
                QStringLiteral("数据库没有修复：“%1”在修复时被换成了另一个文件。")
                    .arg(QDir::toNativeSeparators(t.path())));
        }
        Database::instance().close();
        QCOMPARE(contentOf(other), damaged);
        QCOMPARE(contentOf(t.path()), sound);
        QCOMPARE(QDir(t.folder()).entryList({ QStringLiteral("*.损坏-*") }, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDatabaseVfs)
#include "TestDatabaseVfs.moc"
