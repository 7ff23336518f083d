// Backup, restore, compacting and the file check of the maintenance tool:
// each either does all of its work or leaves the database file as it was.
#include "TestSaveSupport.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "maint/Clearing.h"
#include "maint/Connection.h"
#include "maint/DatabaseFile.h"
#include "maint/NegativeStock.h"
#include "maint/Upgrade.h"
#include "masterdata/RecordLock.h"
#include "support/FileFaults.h"
#include "support/MaintSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using namespace vrmx;
using namespace vrmx::engine;
using namespace vrmx::test;

namespace {

const QString E = QStringLiteral("东仓");
const QString W = QStringLiteral("西仓");

// Documents of several kinds, saved as the windows save them.
void fixture(TestDb& t)
{
    goodsIn(t, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")}, {E, W});
    opening(E, QStringLiteral("A"), 40, 2);
    opening(E, QStringLiteral("B"), 30, 3);
    t.partner(QStringLiteral("甲公司"), QStringLiteral("供应商"));
    t.partner(QStringLiteral("乙公司"), QStringLiteral("客户"));
    for (const SaveRequest& r : {request(QStringLiteral("采购收货"), E, QStringLiteral("甲公司"),
                                     {line(QStringLiteral("A"), 2.5, 10), line(QStringLiteral("B"), 3.1, 5)}),
             request(QStringLiteral("仓库调拨"), E, W, {line(QStringLiteral("A"), 2, 6)}),
             productRequest(QStringLiteral("货品组装"), E, QStringLiteral("P"), 2,
                 {line(QStringLiteral("A"), 2, 4), line(QStringLiteral("B"), 3, 2)})})
        if (const SaveResult s = saveDocument(r); !s.saved())
            qFatal("fixture save refused: %s", qPrintable(s.message.text));
}

// Changes of every sort after a backup: rows, a password, the schema.
void changeEverything()
{
    if (const SaveResult s = saveDocument(
            request(QStringLiteral("销售出货"), E, QStringLiteral("乙公司"), {line(QStringLiteral("A"), 9, 3)}));
        !s.saved())
        qFatal("change refused: %s", qPrintable(s.message.text));
    db::exec(QStringLiteral("UPDATE 用户 SET 密码 = 'changed'"));
    db::exec(QStringLiteral("DELETE FROM 来往单位资料"));
    db::exec(QStringLiteral("CREATE TABLE 后来的表 (x)"));
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The start of the names of a backup's work files in its folder, our mark
// included.
QString workFilePrefix()
{
    return u'.' + maint::backupFileName() + QStringLiteral(".vrmx-");
}

QStringList workFilesIn(const QString& folder)
{
    return filesIn(folder).filter(QRegularExpression(u'^' + QRegularExpression::escape(workFilePrefix())));
}

// True when another open file holds the lock of a running backup on `file`.
bool lockedElsewhere(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

// A backup in a program of its own, which the test can kill: the test
// program started again with "--backup-into DATABASE TARGET", and "--held"
// to be held to the files' permissions as a plain user is. It opens the
// database, says "open", and starts the backup when it reads a line; then
// says "done", or "failed: " and why.
const QString BackupOption = QStringLiteral("--backup-into");
const QString HeldOption = QStringLiteral("--held");

std::optional<int> runBackupProgram(const QStringList& arguments)
{
    if (arguments.size() < 4 || arguments.size() > 5 || arguments.at(1) != BackupOption)
        return std::nullopt;
    std::optional<HeldToPermissions> held;
    if (arguments.value(4) == HeldOption && !held.emplace().isHeld())
        return 2;
    Session::app().DBpath = arguments.at(2);
    maint::Connection open;
    // It waits for the test's lock as long as the test needs, until it is killed.
    Database::instance().setBusyWait(600000);
    std::cout << "open" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    try {
        maint::backup(arguments.at(3));
    } catch (const DbError& e) {
        std::cout << "failed: " << e.message().toStdString() << std::endl;
        return 1;
    }
    std::cout << "done" << std::endl;
    return 0;
}

// The next line the program says; empty when it says none.
QString lineOf(QProcess& p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(30000))
            return {};
    return QString::fromUtf8(p.readLine().trimmed());
}

bool readLine(QProcess& p, const QByteArray& expected)
{
    return lineOf(p) == QString::fromUtf8(expected);
}

// Starts the backup program on a copy of the test's database, which it
// backs up into `target` with its own temporary folder when one is given,
// and holds that copy so that the backup, once started, waits at the copy
// for the test to release it.
struct HeldBackup {
    QString copy;
    QProcess program;
    std::optional<OtherConnection> holder;

    bool start(TestDb& t, const QString& target, const QString& temporary = {}, bool held = false)
    {
        copy = t.folder() + QStringLiteral("/copy.mdb");
        if (!QFile::copy(t.path(), copy))
            return false;
        if (!temporary.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TMPDIR"), temporary);
            program.setProcessEnvironment(environment);
        }
        QStringList arguments { BackupOption, copy, target };
        if (held)
            arguments << HeldOption;
        program.start(QCoreApplication::applicationFilePath(), arguments);
        if (!readLine(program, "open"))
            return false;
        holder.emplace(copy);
        if (!holder->exec(QStringLiteral("BEGIN EXCLUSIVE")))
            return false;
        program.write("go\n");
        return true;
    }
};

// The file that process `pid` holds open in `folder` other than the backup
// file: a running backup's work file, a named one or one without a name
// ("#inode (deleted)"); empty when it holds none there.
QString workFileOf(qint64 pid, const QString& folder)
{
    const QString prefix = QFileInfo(folder).canonicalFilePath() + u'/';
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char name[PATH_MAX];
        const ssize_t n = ::readlink(QFile::encodeName(fds + u'/' + fd).constData(), name, sizeof name);
        const QString file = n > 0 ? QFile::decodeName(QByteArray(name, n)) : QString();
        if (file.startsWith(prefix) && file != prefix + maint::backupFileName())
            return file;
    }
    return {};
}

// Another program that plants, over and over until it is stopped, beside
// every work file with a name in `folders`, a link named as its journal
// would be, to `file`: a race with the engine for the journal's name.
class JournalPlanter {
public:
    JournalPlanter(const QStringList& folders, const QString& file)
        : m_thread([this, folders, file] {
            const QRegularExpression workFile(
                u'^' + QRegularExpression::escape(workFilePrefix()) + QStringLiteral("[A-Za-z0-9]{6}$"));
            const QByteArray target = QFile::encodeName(file);
            while (!m_stop.load())
                for (const QString& folder : folders)
                    for (const QString& name : filesIn(folder).filter(workFile)) {
                        const QString link = folder + u'/' + name + QStringLiteral("-journal");
                        if (::symlink(target.constData(), QFile::encodeName(link).constData()) == 0)
                            m_planted << link;
                    }
        })
    {
    }
    ~JournalPlanter() { stop(); }
    JournalPlanter(const JournalPlanter&) = delete;
    JournalPlanter& operator=(const JournalPlanter&) = delete;

    // Stops it; the links it planted.
    QStringList stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        return m_planted;
    }

private:
    std::atomic<bool> m_stop { false };
    QStringList m_planted; // the thread's until it ends
    std::thread m_thread;
};

// Goods rows that make the database about 2.8 MB: more than a disk of 4 MiB
// holds twice.
void growTheDatabase(TestDb& t)
{
    Transaction tx;
    for (int i = 0; i < 7000; ++i)
        t.goods(QStringLiteral("大%1").arg(i), QString(100, u'货'));
    tx.commit();
}

// A backup file beside the database, written by the backup.
QString backupBeside(TestDb& t, const QString& name = QStringLiteral("bak"))
{
    const QString folder = t.folder() + u'/' + name;
    QDir().mkpath(folder);
    const QString file = folder + u'/' + maint::backupFileName();
    maint::backup(file);
    return file;
}

// A backup made while an editor held the record 甲公司 of `table` locked,
// the lock given back since.
QString backupWithAnEditLock(TestDb& t, const QString& table)
{
    Session::app().YHname = QStringLiteral("管理员");
    const masterdata::RecordLock lock = masterdata::RecordLock::acquire(table, QStringLiteral("甲公司"));
    return backupBeside(t);
}

// A folder every user may write in, with the sticky bit, as /tmp.
QString sharedFolderIn(TestDb& t)
{
    const QString shared = t.folder() + QStringLiteral("/共享");
    if (!QDir().mkpath(shared) || ::chmod(QFile::encodeName(shared).constData(), 01777) != 0)
        qFatal("cannot make the shared folder");
    return shared;
}

void corrupt(const QString& file, qint64 at, const QByteArray& bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(at) || f.write(bytes) != bytes.size())
        qFatal("cannot damage the file");
}

} // namespace

class TestMaintBackup : public QObject {
    Q_OBJECT

private slots:
    void backupThenRestoreGivesBackEveryTable()
    {
        TestDb t;
        fixture(t);
        const QString saved = snapshot();
        const QString file = backupBeside(t);
        QCOMPARE(filesIn(QFileInfo(file).path()), QStringList{maint::backupFileName()});
        QCOMPARE(QFileInfo(file).permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

        changeEverything();
        QVERIFY(snapshot() != saved);
        maint::restore(file);
        QCOMPARE(snapshot(), saved);
        QVERIFY(sound());
        // The program goes on working on the restored file.
        QVERIFY(saveDocument(
            request(QStringLiteral("采购收货"), W, QStringLiteral("甲公司"), {line(QStringLiteral("B"), 1, 1)}))
                    .saved());
        t.reopen();
        QVERIFY(sound());
    }

    void secondBackupReplacesTheFirst()
    {
        TestDb t;
        fixture(t);
        const QString file = backupBeside(t);
        changeEverything();
        const QString later = snapshot();
        QCOMPARE(backupBeside(t), file);
        QCOMPARE(filesIn(QFileInfo(file).path()), QStringList{maint::backupFileName()});
        db::exec(QStringLiteral("DELETE FROM 分仓期初"));
        maint::restore(file);
        QCOMPARE(snapshot(), later);
    }

    // The last committed state, while another program is in the middle of a save.
    // A backup holds the password hashes: it is its owner's alone, whatever
    // the umask and the mode of the backup it replaces.
    void aBackupIsItsOwnersAlone_data()
    {
        QTest::addColumn<int>("earlier"); // -1: none
        QTest::addColumn<bool>("copiedIn"); // into the earlier one, as its folder takes no new file
        QTest::newRow("a new backup") << -1 << false;
        QTest::newRow("over a backup of mode 0644") << 0644 << false;
        QTest::newRow("into the user's backup of mode 0644 in a read-only folder") << 0644 << true;
    }
    void aBackupIsItsOwnersAlone()
    {
        QFETCH(int, earlier);
        QFETCH(bool, copiedIn);
        TestDb t;
        fixture(t);
        const QString bak = t.folder() + QStringLiteral("/bak");
        QVERIFY(QDir().mkpath(bak));
        const QString target = bak + u'/' + maint::backupFileName();
        if (earlier >= 0) {
            maint::backup(target);
            QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(earlier)) == 0);
        }
        std::optional<FolderFault> readOnly;
        if (copiedIn)
            QVERIFY(readOnly.emplace(FolderFault::Kind::ReadOnlyFolder, bak).arm());
        const mode_t own = ::umask(0);
        maint::backup(target);
        ::umask(own);
        readOnly.reset();
        QCOMPARE(filesIn(bak), QStringList { maint::backupFileName() });
        struct stat st { };
        QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    void backupWhileAnotherProgramWrites()
    {
        TestDb t;
        fixture(t);
        const QString saved = snapshot();
        OtherConnection other(t.path());
        other.holdWriteLock();
        const QString file = backupBeside(t);
        other.release();
        OtherConnection copy(file);
        QCOMPARE(copy.texts(QStringLiteral("SELECT count(*) FROM 计量单位 WHERE 计量单位 = '未提交'")),
            QStringList{QStringLiteral("0")});
        db::exec(QStringLiteral("DELETE FROM 库存业务"));
        maint::restore(file);
        QCOMPARE(snapshot(), saved);
    }

    void failedBackupKeepsThePreviousOne_data()
    {
        QTest::addColumn<QString>("folder");  // beside the database
        QTest::newRow("missing folder") << QStringLiteral("missing");
        QTest::newRow("target is a folder") << QStringLiteral("other");
        QTest::newRow("read-only folder and backup") << QStringLiteral("bak");
    }
    void failedBackupKeepsThePreviousOne()
    {
        QFETCH(QString, folder);
        TestDb t;
        fixture(t);
        const QString previous = backupBeside(t);
        const QByteArray previousBytes = bytesOf(previous);
        const QString bak = QFileInfo(previous).path();
        const QString target = t.folder() + u'/' + folder + u'/' + maint::backupFileName();
        if (folder == QLatin1String("other"))
            QDir().mkpath(target);
        std::optional<FolderFault> readOnly;
        if (folder == QLatin1String("bak")) {
            // A writable backup in a read-only folder is written in place.
            QVERIFY(QFile::setPermissions(previous, QFileDevice::ReadOwner));
            QVERIFY(readOnly.emplace(FolderFault::Kind::ReadOnlyFolder, bak).arm());
        }
        changeEverything();
        QVERIFY_THROWS_EXCEPTION(DbError, maint::backup(target));
        readOnly.reset();
        QCOMPARE(bytesOf(previous), previousBytes);
        QCOMPARE(filesIn(bak), QStringList{maint::backupFileName()});
        QCOMPARE(filesIn(QFileInfo(target).path()).size(), 0 + (folder == QLatin1String("bak")));
    }

    // A backup that cannot be written names the file and says why in
    // Chinese, and leaves the previous one: a read-only backup, a read-only
    // disk, the rename over the previous backup refused (a mount point
    // there), a disk that fills or a file-size limit met while the engine
    // writes the copy.
    void aFailedBackupIsToldInChinese_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("previous"); // a previous backup under the name
        QTest::newRow("EACCES: a read-only backup in a read-only folder")
            << QStringLiteral("read-only folder") << QStringLiteral("没有写入权限") << true;
        QTest::newRow("EACCES: a new backup in a read-only folder")
            << QStringLiteral("read-only folder") << QStringLiteral("没有写入权限") << false;
        QTest::newRow("EROFS: a read-only disk")
            << QStringLiteral("read-only disk") << QStringLiteral("磁盘只读") << true;
        QTest::newRow("EBUSY: the previous backup a mount point")
            << QStringLiteral("mount point") << QStringLiteral("文件正被占用") << true;
        QTest::newRow("ENOSPC: a full disk") << QStringLiteral("full disk") << QStringLiteral("磁盘空间不足") << true;
        QTest::newRow("EFBIG: a file-size limit")
            << QStringLiteral("size limit") << QStringLiteral("文件超过允许的大小") << true;
    }
    void aFailedBackupIsToldInChinese()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        QFETCH(bool, previous);
        TestDb t;
        fixture(t);
        const QString bak = t.folder() + QStringLiteral("/bak");
        QVERIFY(QDir().mkpath(bak));
        const QHash<QString, std::pair<FolderFault::Kind, qint64>> folderFaults {
            { QStringLiteral("read-only folder"), { FolderFault::Kind::ReadOnlyFolder, 0 } },
            { QStringLiteral("read-only disk"), { FolderFault::Kind::ReadOnlyDisk, 0 } },
            { QStringLiteral("full disk"), { FolderFault::Kind::FullDisk, 2 << 20 } },
            { QStringLiteral("size limit"), { FolderFault::Kind::SizeLimit, 8192 } },
        };
        // The disks' faults are mounted before the previous backup is written.
        PrivateMounts mounts;
        std::optional<FolderFault> faulty;
        if (const auto f = folderFaults.constFind(fault); f != folderFaults.constEnd()) {
            faulty.emplace(f->first, bak, f->second);
            if (!faulty->unavailable().isEmpty())
                QSKIP(qPrintable(faulty->unavailable()));
        } else if (!mounts.isAvailable()) {
            QSKIP(qPrintable(mounts.why()));
        }
        const QString target = previous ? backupBeside(t) : bak + u'/' + maint::backupFileName();
        const QByteArray previousBytes = bytesOf(target);
        if (previous && fault == QLatin1String("read-only folder"))
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
        changeEverything();
        if (faulty)
            QVERIFY(faulty->arm());
        else
            QVERIFY(mounts.bind(target, target, false));
        const Failure f = failureOf([&] { maint::backup(target); });
        if (faulty)
            faulty->disarm();
        // Of an earlier file only where there is one; the sentence ends all the same.
        QCOMPARE(f.message,
            QStringLiteral("不能写入备份文件“%1”：%2%3")
                .arg(QDir::toNativeSeparators(target), why,
                    previous ? QStringLiteral("，原有的文件没有改动。") : QStringLiteral("。")));
        QCOMPARE(bytesOf(target), previousBytes);
        QStringList left = filesIn(bak);
        left.removeAll(QStringLiteral("占满.bin"));
        QCOMPARE(left, previous ? QStringList { maint::backupFileName() } : QStringList());
    }

    // A disk that fills or a file-size limit met as the engine writes a
    // database of some megabytes, which gives the room back as it fails: the
    // reason is that of the engine's own failed write, and the previous
    // backup stays. The second backup on a disk of 4 MiB; a file-size limit
    // of 1 MiB or of 2 MiB, which the engine meets at different steps of its
    // copy.
    void aLargeBackupThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("fullDisk"); // else a file-size limit
        QTest::addColumn<qint64>("bytes"); // the disk's size or the limit
        QTest::addColumn<QString>("why");
        QTest::newRow("ENOSPC: a full disk") << true << qint64(4 << 20) << QStringLiteral("磁盘空间不足");
        QTest::newRow("EFBIG: a file-size limit of 1 MiB")
            << false << qint64(1 << 20) << QStringLiteral("文件超过允许的大小");
        QTest::newRow("EFBIG: a file-size limit of 2 MiB")
            << false << qint64(2 << 20) << QStringLiteral("文件超过允许的大小");
    }
    void aLargeBackupThatCannotBeWritten()
    {
        QFETCH(bool, fullDisk);
        QFETCH(qint64, bytes);
        QFETCH(QString, why);
        TestDb t;
        fixture(t);
        growTheDatabase(t);
        QVERIFY(QFileInfo(t.path()).size() > 2500000);
        const QString bak = t.folder() + QStringLiteral("/bak");
        QVERIFY(QDir().mkpath(bak));
        FolderFault fault(fullDisk ? FolderFault::Kind::FullDisk : FolderFault::Kind::SizeLimit, bak, bytes);
        if (!fault.unavailable().isEmpty())
            QSKIP(qPrintable(fault.unavailable()));
        const QString previous = backupBeside(t);
        const QByteArray previousBytes = bytesOf(previous);
        changeEverything();
        if (!fullDisk)
            QVERIFY(fault.arm());
        const Failure f = failureOf([&] { maint::backup(previous); });
        fault.disarm();
        QCOMPARE(f.message,
            QStringLiteral("不能写入备份文件“%1”：%2，原有的文件没有改动。")
                .arg(QDir::toNativeSeparators(previous), why));
        QCOMPARE(bytesOf(previous), previousBytes);
        QCOMPARE(filesIn(bak), QStringList { maint::backupFileName() });
    }

    // What stops the engine in the program's database is told in Chinese
    // alone, the backup file named, and the previous backup stays: another
    // program writing past the wait, a damaged page, an index out of step
    // with its table, which the check of the copy finds.
    void aFailureOfTheDatabaseIsToldInChinese_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("then"); // what to do, after the file's fate
        QTest::newRow("another program writing")
            << QStringLiteral("busy") << QStringLiteral("其他程序正在写入数据库") << QString();
        QTest::newRow("a damaged page") << QStringLiteral("page")
                                        << QStringLiteral("数据库文件已损坏（页面的内容不正确）")
                                        << QStringLiteral("请先用维护工具的“修复数据库”修复，或用“数据恢复”恢复备份。");
        QTest::newRow("an index out of step")
            << QStringLiteral("index") << QStringLiteral("备份文件核对不符") << QString();
    }
    void aFailureOfTheDatabaseIsToldInChinese()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        QFETCH(QString, then);
        TestDb t;
        fixture(t);
        const QString previous = backupBeside(t);
        const QByteArray previousBytes = bytesOf(previous);
        std::optional<OtherConnection> other;
        if (fault == QLatin1String("busy")) {
            shortBusyWait();
            other.emplace(t.path());
            QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        } else if (fault == QLatin1String("page")) {
            // Garbage over the head of the goods table's first page.
            const qint64 page
                = db::scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '货品资料'")).toLongLong();
            QVERIFY(page > 1);
            corrupt(t.path(), (page - 1) * 4096, QByteArray(64, '\x5a'));
            t.reopen();
        } else {
            // The index's stored definition no longer matches its entries.
            Database::instance().execScript(
                QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                               "'CREATE INDEX 分仓期初_货品编码 ON 分仓期初 (仓库名称)' "
                               "WHERE name = '分仓期初_货品编码'; PRAGMA writable_schema = OFF;"));
            t.reopen();
        }
        const Failure f = failureOf([&] { maint::backup(previous); });
        QCOMPARE(f.message,
            QStringLiteral("不能写入备份文件“%1”：%2，原有的文件没有改动。%3")
                .arg(QDir::toNativeSeparators(previous), why, then));
        QCOMPARE(f.busy, fault == QLatin1String("busy"));
        QCOMPARE(bytesOf(previous), previousBytes);
        QCOMPARE(filesIn(QFileInfo(previous).path()), QStringList { maint::backupFileName() });
    }

    // A backup to a link — the user's own, to an earlier backup or to none
    // yet, also in a shared folder — writes the file the link names: a
    // backup that restores, readable by its owner alone, and the link stays
    // a link.
    void backupThroughALink_data()
    {
        QTest::addColumn<QString>("link"); // the link's text, from the folder "bak"
        QTest::addColumn<bool>("earlier"); // a backup where it points
        QTest::addColumn<int>("folderMode"); // of "bak"
        const QString archived = QStringLiteral("/归档/") + maint::backupFileName();
        QTest::newRow("to an earlier backup") << QStringLiteral("ABS") + archived << true << 0700;
        QTest::newRow("relative, to no file yet") << QStringLiteral("..") + archived << false << 0700;
        QTest::newRow("the user's own link in a shared folder") << QStringLiteral("ABS") + archived << true << 01777;
    }
    void backupThroughALink()
    {
        QFETCH(QString, link);
        QFETCH(bool, earlier);
        QFETCH(int, folderMode);
        TestDb t;
        fixture(t);
        const QString archive = t.folder() + QStringLiteral("/归档");
        const QString bak = t.folder() + QStringLiteral("/bak");
        QVERIFY(QDir().mkpath(archive) && QDir().mkpath(bak));
        const QString named = archive + u'/' + maint::backupFileName();
        if (earlier)
            maint::backup(named);
        QVERIFY(::chmod(QFile::encodeName(bak).constData(), mode_t(folderMode)) == 0);
        const QString target = bak + u'/' + maint::backupFileName();
        link.replace(QStringLiteral("ABS"), t.folder());
        QVERIFY(QFile::link(link, target));

        changeEverything();
        const QString later = snapshot();
        maint::backup(target);
        QVERIFY(QFileInfo(target).isSymLink());
        QCOMPARE(QFile::symLinkTarget(target), named);
        QCOMPARE(filesIn(bak), QStringList { maint::backupFileName() });
        QCOMPARE(filesIn(archive), QStringList { maint::backupFileName() });
        QCOMPARE(QFileInfo(named).permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        db::exec(QStringLiteral("DELETE FROM 分仓期初"));
        maint::restore(named);
        QCOMPARE(snapshot(), later);
    }

    // Another user's link in a shared folder (world-writable and sticky, as
    // /tmp), planted where the backup goes, is refused before anything is
    // copied — while another program holds the database, which would stop
    // the copy — with the reason a print or a workbook gives, and the file
    // it names stays as it was.
    void anotherUsersLinkInASharedFolder()
    {
        if (::geteuid() != 0)
            QSKIP("another user's link needs root to be made");
        constexpr uid_t otherUser = 1234;
        TestDb t;
        fixture(t);
        const QString shared = sharedFolderIn(t);
        const QString named = t.folder() + QStringLiteral("/用户的.bak");
        QFile own(named);
        QVERIFY(own.open(QIODevice::WriteOnly) && own.write("用户的文件") > 0);
        own.close();
        const QString target = shared + u'/' + maint::backupFileName();
        QVERIFY(QFile::link(named, target));
        QVERIFY(::lchown(QFile::encodeName(target).constData(), otherUser, gid_t(-1)) == 0);

        shortBusyWait();
        OtherConnection other(t.path());
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const Failure f = failureOf([&] { maint::backup(target); });
        other.release();
        QCOMPARE(f.message,
            QStringLiteral("不能写入备份文件“%1”：这是其他用户在共享文件夹中建立的链接。")
                .arg(QDir::toNativeSeparators(target)));
        QCOMPARE(bytesOf(named), QByteArray("用户的文件"));
        QVERIFY(QFileInfo(target).isSymLink());
        QCOMPARE(filesIn(shared), QStringList { maint::backupFileName() });
    }

    // A backup the user may write where the folder takes no new file or
    // refuses the rename over it — a read-only folder, or the folder owner's
    // writable file in a shared folder — is written in place: the copy goes
    // over its bytes, and the file keeps its inode, owner and mode.
    void backupCopiedIn_data()
    {
        QTest::addColumn<bool>("shared"); // the folder owner's file in a shared folder, else a read-only folder
        QTest::newRow("a writable backup in a read-only folder") << false;
        QTest::newRow("the folder owner's writable file in a shared folder") << true;
    }
    void backupCopiedIn()
    {
        QFETCH(bool, shared);
        constexpr uid_t otherUser = 1234;
        if (shared && ::geteuid() != 0)
            QSKIP("another user's file needs root to be made");
        TestDb t;
        fixture(t);
        const QString bak = t.folder() + QStringLiteral("/bak");
        QVERIFY(QDir().mkpath(bak));
        const QString target = bak + u'/' + maint::backupFileName();
        maint::backup(target);
        if (shared) {
            QVERIFY(::chmod(QFile::encodeName(bak).constData(), 01777) == 0);
            QVERIFY(::chown(QFile::encodeName(bak).constData(), otherUser, gid_t(-1)) == 0);
            QVERIFY(::chown(QFile::encodeName(target).constData(), otherUser, gid_t(-1)) == 0);
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0666) == 0);
        }
        struct stat before { };
        QVERIFY(::stat(QFile::encodeName(target).constData(), &before) == 0);
        changeEverything();
        const QString later = snapshot();
        {
            // The folder's rules as a plain user meets them, also for root.
            std::optional<FolderFault> readOnly;
            std::optional<HeldToPermissions> held;
            if (shared)
                QVERIFY(held.emplace().isHeld());
            else
                QVERIFY(readOnly.emplace(FolderFault::Kind::ReadOnlyFolder, bak).arm());
            maint::backup(target);
        }
        struct stat after { };
        QVERIFY(::stat(QFile::encodeName(target).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(filesIn(bak), QStringList { maint::backupFileName() });
        QVERIFY(workFilesIn(QDir::tempPath()).isEmpty());
        db::exec(QStringLiteral("DELETE FROM 分仓期初"));
        maint::restore(target);
        QCOMPARE(snapshot(), later);
    }

    // A backup killed while it copies leaves nothing once the next backup
    // has run: its work file has no name and goes with it, or, where it has
    // one, the next backup removes it; a backup meanwhile leaves the running
    // one's work file alone.
    void killedBackupLeavesNothingAfterTheNext()
    {
        TestDb t;
        fixture(t);
        const QString folder = t.folder() + QStringLiteral("/bak");
        QDir().mkpath(folder);
        const QString target = folder + u'/' + maint::backupFileName();
        HeldBackup other;
        QVERIFY(other.start(t, target));
        const qint64 pid = other.program.processId();
        QString work;
        QTRY_VERIFY_WITH_TIMEOUT(!(work = workFileOf(pid, folder)).isEmpty(), 30000);
        const QStringList running = workFilesIn(folder); // its name, where it has one
        if (!running.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(lockedElsewhere(folder + u'/' + running.first()), 30000);

        maint::backup(target);
        QCOMPARE(filesIn(folder), running + QStringList { maint::backupFileName() });
        QCOMPARE(workFileOf(pid, folder), work);

        other.program.kill();
        QVERIFY(other.program.waitForFinished(30000));
        other.holder->release();
        QCOMPARE(filesIn(folder), running + QStringList { maint::backupFileName() });

        changeEverything();
        const QString later = snapshot();
        maint::backup(target);
        QCOMPARE(filesIn(folder), QStringList { maint::backupFileName() });
        db::exec(QStringLiteral("DELETE FROM 分仓期初"));
        maint::restore(target);
        QCOMPARE(snapshot(), later);
    }

    // A backup killed while it copies into the temporary folder, as its own
    // folder takes no new file, leaves nothing there: no work file, no
    // journal.
    void killedBackupLeavesNothingInTheTemporaryFolder()
    {
        TestDb t;
        fixture(t);
        const QString previous = backupBeside(t);
        const QString temporary = t.folder() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(temporary));
        FolderFault readOnly(FolderFault::Kind::ReadOnlyFolder, QFileInfo(previous).path());
        QVERIFY(readOnly.arm());
        HeldBackup other;
        QVERIFY(other.start(t, previous, temporary, true));
        QTRY_VERIFY_WITH_TIMEOUT(!workFileOf(other.program.processId(), temporary).isEmpty(), 30000);

        other.program.kill();
        QVERIFY(other.program.waitForFinished(30000));
        other.holder->release();
        QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
    }

    // What a backup removes beside its target: work files of its own naming
    // pattern, with our mark, that no running backup holds, and journals
    // without their work file. The user's own files of the backup's name,
    // though named as other programs name their work files, stay as they
    // were. A name ending in "/" is a folder.
    void strayWorkFiles_data()
    {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<bool>("firstHeld"); // by a running backup
        QTest::addColumn<QStringList>("kept");
        const QString w = workFilePrefix();
        QTest::newRow("a work file") << QStringList { w + QStringLiteral("a1B2c3") } << false << QStringList();
        QTest::newRow("a work file and its journal")
            << QStringList { w + QStringLiteral("a1B2c3"), w + QStringLiteral("a1B2c3-journal") } << false
            << QStringList();
        QTest::newRow("a journal alone") << QStringList { w + QStringLiteral("Zz09Yy-journal") } << false
                                         << QStringList();
        const QString b = u'.' + maint::backupFileName() + u'.';
        const QStringList users { b + QStringLiteral("backup"), b + QStringLiteral("v2copy"),
            b + QStringLiteral("Ab3xYz"), b + QStringLiteral("Ab3xYz-journal") };
        QTest::newRow("the user's own files and a work file")
            << users + QStringList { w + QStringLiteral("Ab3xYz"), w + QStringLiteral("Ab3xYz-journal") } << false
            << users;
        const QStringList others { w + QStringLiteral("a1B2c"), w + QStringLiteral("a1B2c3d"),
            w + QStringLiteral("a1B2c3.old"), w + QStringLiteral("a1_2c3"), QStringLiteral(".其它备份.bak.vrmx-a1B2c3"),
            maint::backupFileName() + QStringLiteral(".vrmx-a1B2c3"), maint::backupFileName() + QStringLiteral(".old"),
            QStringLiteral("说明.txt") };
        QTest::newRow("other names") << others << false << others;
        QTest::newRow("a folder of that name")
            << QStringList { w + QStringLiteral("a1B2c3/") } << false << QStringList { w + QStringLiteral("a1B2c3") };
        const QStringList held { w + QStringLiteral("a1B2c3"), w + QStringLiteral("a1B2c3-journal") };
        QTest::newRow("a running backup's work file") << held << true << held;
    }
    void strayWorkFiles()
    {
        QFETCH(QStringList, made);
        QFETCH(bool, firstHeld);
        QFETCH(QStringList, kept);
        TestDb t;
        fixture(t);
        const QString file = backupBeside(t);
        const QString folder = QFileInfo(file).path();
        for (const QString& name : made) {
            if (name.endsWith(u'/')) {
                QVERIFY(QDir(folder).mkdir(name));
                continue;
            }
            QFile f(folder + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name.toUtf8());
        }
        int holding = -1;
        if (firstHeld) {
            holding = ::open(QFile::encodeName(folder + u'/' + made.first()).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(holding >= 0 && ::flock(holding, LOCK_EX | LOCK_NB) == 0);
        }
        changeEverything();
        const QString later = snapshot();
        maint::backup(file);
        if (holding >= 0)
            ::close(holding);
        QStringList expected = kept;
        expected << maint::backupFileName();
        expected.sort();
        QStringList found
            = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found.sort();
        QCOMPARE(found.join(u' '), expected.join(u' '));
        for (const QString& name : kept)
            if (made.contains(name))
                QCOMPARE(bytesOf(folder + u'/' + name), name.toUtf8());
        db::exec(QStringLiteral("DELETE FROM 分仓期初"));
        maint::restore(file);
        QCOMPARE(snapshot(), later);
    }

    // Links named as a backup's journal would be, to a file of the user's,
    // planted beside the backup and in the temporary folder before it runs
    // and, beside each work file that has a name, over and over while it
    // runs: the backup is whole, the file they name as it was, and no file
    // appears beside them, as the engine makes no journal.
    void plantedJournalLinks_data()
    {
        QTest::addColumn<bool>("elsewhere"); // the folder takes no new file: the work file goes to the temporary one
        QTest::newRow("the work file beside the backup") << false;
        QTest::newRow("the work file in the temporary folder") << true;
    }
    void plantedJournalLinks()
    {
        QFETCH(bool, elsewhere);
        TestDb t;
        fixture(t);
        const QString saved = snapshot();
        const QString target = backupBeside(t);
        const QString bak = QFileInfo(target).path();
        const QString temporary = t.folder() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(temporary));
        const QString users = t.folder() + QStringLiteral("/用户的.txt");
        QFile own(users);
        QVERIFY(own.open(QIODevice::WriteOnly) && own.write("用户的文件") > 0);
        own.close();
        const QString journal = workFilePrefix() + QStringLiteral("a1B2c3-journal");
        QStringList links { bak + u'/' + journal, temporary + u'/' + journal };
        for (const QString& link : std::as_const(links))
            QVERIFY(QFile::link(users, link));
        std::optional<FolderFault> readOnly;
        if (elsewhere)
            QVERIFY(readOnly.emplace(FolderFault::Kind::ReadOnlyFolder, bak).arm());

        HeldBackup other;
        QVERIFY(other.start(t, target, temporary, elsewhere));
        QTRY_VERIFY_WITH_TIMEOUT(!workFileOf(other.program.processId(), elsewhere ? temporary : bak).isEmpty(), 30000);
        JournalPlanter planter({ bak, temporary }, users);
        other.holder->release();
        const QString said = lineOf(other.program);
        links << planter.stop();
        QCOMPARE(said, QStringLiteral("done"));
        QVERIFY(other.program.waitForFinished(30000));
        readOnly.reset();

        QCOMPARE(bytesOf(users), QByteArray("用户的文件"));
        for (const QString& folder : { bak, temporary })
            for (const QString& name : filesIn(folder)) {
                const QString file = folder + u'/' + name;
                QVERIFY2(file == target || (links.contains(file) && QFileInfo(file).isSymLink()), qPrintable(file));
            }
        db::exec(QStringLiteral("DELETE FROM 分仓期初"));
        maint::restore(target);
        QCOMPARE(snapshot(), saved);
    }

    // Another user swaps, in a shared folder, a folder of his own and his
    // link to the user's folder, over and over, while the user backs up
    // into the other's folder, tens of times: nothing reaches the user's
    // folder, and each backup is whole in the other's folder or refused in
    // Chinese, the backup file named. Under either rule of the system for
    // links in shared folders, where the test may set it.
    void aSwappedFolderLeadsNowhereElse_data()
    {
        ProtectedLinks::addRows();
    }
    void aSwappedFolderLeadsNowhereElse()
    {
        QFETCH(int, protect);
        const ProtectedLinks setting(protect);
        if (const QString why = setting.whyNot(); !why.isEmpty())
            QSKIP(qPrintable(why));
        constexpr uid_t otherUser = 1234;
        TestDb t;
        fixture(t);
        SwappedFolderLink scene(t.folder(), otherUser, otherUser);
        QVERIFY(scene.isRunning());
        const QString own = scene.mine() + u'/' + maint::backupFileName();
        maint::backup(own);
        const QByteArray ownBytes = bytesOf(own);
        // His folder, whichever name it has at the moment: a backup there is
        // read through it and looked at in a copy, never by a path.
        int hisFolder = -1;
        const QByteArray sw = QFile::encodeName(QFileInfo(scene.target(QString())).absolutePath());
        while (hisFolder < 0)
            hisFolder = ::open(sw.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const QString looked = t.folder() + QStringLiteral("/看的.bak");
        const auto copyHisBackup = [&] {
            const int from = ::openat(
                hisFolder, QFile::encodeName(maint::backupFileName()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            QFile to(looked);
            QFile in;
            const bool copied = from >= 0 && in.open(from, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
                && to.open(QIODevice::WriteOnly | QIODevice::Truncate) && to.write(in.readAll()) > 0;
            if (from >= 0 && !in.isOpen())
                ::close(from);
            return copied;
        };
        changeEverything();

        const QString target = scene.target(maint::backupFileName());
        const QString refused = QStringLiteral("不能写入备份文件“%1”：").arg(QDir::toNativeSeparators(target));
        const quint64 swapsBefore = scene.swaps();
        quint64 swapsSeen = swapsBefore;
        for (int i = 0; i < 30; ++i) {
            // A swap between any two backups: the swapper's turn is awaited,
            // since a loaded machine may give it none in all thirty.
            QVERIFY(scene.swappedBeyond(swapsSeen));
            swapsSeen = scene.swaps();
            const Failure f = failureOf([&] { maint::backup(target); });
            if (f.failed()) {
                QVERIFY2(f.message.startsWith(refused) && f.message.endsWith(u'。')
                        && !f.message.sliced(refused.size()).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                    qPrintable(f.message));
                continue;
            }
            QVERIFY(copyHisBackup());
            OtherConnection copy(looked);
            QCOMPARE(copy.texts(QStringLiteral("PRAGMA integrity_check")), QStringList { QStringLiteral("ok") });
            QCOMPARE(copy.texts(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '后来的表'")),
                QStringList { QStringLiteral("1") });
        }
        const quint64 swapsAfter = scene.swaps();
        scene.stop();
        ::close(hisFolder);
        QCOMPARE(filesIn(scene.mine()), QStringList { maint::backupFileName() });
        QCOMPARE(bytesOf(own), ownBytes);
        QVERIFY(swapsAfter > swapsBefore);
    }

    // Another user's file in a shared folder (world-writable and sticky, as
    // /tmp), planted under the backup's name: the backup is refused before
    // anything goes into it (it would hand him the password hashes), his
    // file stays as he made it; restoring from it, or through his link
    // there, is refused (he could have put a user of his in it), and the
    // database stays as it was. His FIFO or socket there is told as what it
    // is, with no word of an earlier file.
    void anotherUsersFileInASharedFolder_data()
    {
        QTest::addColumn<QString>("planted"); // "file", "link", "FIFO" or "socket"
        QTest::addColumn<bool>("restoring");
        QTest::newRow("his empty file, backed up into") << QStringLiteral("file") << false;
        QTest::newRow("his database, restored from") << QStringLiteral("file") << true;
        QTest::newRow("his link to his database, restored through") << QStringLiteral("link") << true;
        for (const bool restoring : { false, true }) {
            const char* const operation = restoring ? "restored from" : "backed up into";
            QTest::addRow("his FIFO, %s", operation) << QStringLiteral("FIFO") << restoring;
            QTest::addRow("his socket, %s", operation) << QStringLiteral("socket") << restoring;
        }
    }
    void anotherUsersFileInASharedFolder()
    {
        QFETCH(QString, planted);
        QFETCH(bool, restoring);
        if (::geteuid() != 0)
            QSKIP("another user's file needs root to be made");
        constexpr uid_t otherUser = 1234;
        TestDb t;
        fixture(t);
        const QString shared = sharedFolderIn(t);
        const QString target = shared + u'/' + maint::backupFileName();
        // His database: a backup of this one with a user of his.
        const QString his
            = restoring && planted == QLatin1String("link") ? t.folder() + QStringLiteral("/他的.bak") : target;
        const bool aFile = planted == QLatin1String("file") || planted == QLatin1String("link");
        if (!aFile) {
            QVERIFY(::mknod(QFile::encodeName(his).constData(),
                        (planted == QLatin1String("FIFO") ? S_IFIFO : S_IFSOCK) | 0666, 0)
                == 0);
        } else if (restoring) {
            backupBeside(t);
            QVERIFY(QFile::copy(t.folder() + QStringLiteral("/bak/") + maint::backupFileName(), his));
            OtherConnection hisOwn(his);
            QVERIFY(hisOwn.exec(QStringLiteral("INSERT INTO 用户 (用户名) VALUES ('后门')")));
        } else {
            QFile empty(his);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        QVERIFY(::chmod(QFile::encodeName(his).constData(), 0666) == 0);
        QVERIFY(::chown(QFile::encodeName(his).constData(), otherUser, otherUser) == 0);
        if (his != target) {
            QVERIFY(QFile::link(his, target));
            QVERIFY(::lchown(QFile::encodeName(target).constData(), otherUser, otherUser) == 0);
        }
        // A FIFO is not read: it would keep the test waiting for a writer.
        const QByteArray hisBytes = aFile ? bytesOf(his) : QByteArray();
        struct stat hisBefore { };
        QVERIFY(::lstat(QFile::encodeName(his).constData(), &hisBefore) == 0);
        const QByteArray before = bytesOf(t.path());
        const Failure f = failureOf([&] { restoring ? maint::restore(target) : maint::backup(target); });
        const QString shown = QDir::toNativeSeparators(target);
        const QHash<QString, QString> whats { { QStringLiteral("file"), QStringLiteral("文件") },
            { QStringLiteral("link"), QStringLiteral("链接") }, { QStringLiteral("FIFO"), QStringLiteral("管道") },
            { QStringLiteral("socket"), QStringLiteral("套接字") } };
        const QString what = QStringLiteral("这是其他用户在共享文件夹中建立的") + whats.value(planted);
        QCOMPARE(f.message,
            restoring ? QStringLiteral("备份文件“%1”：%2，不能恢复。").arg(shown, what)
                : aFile ? QStringLiteral("不能写入备份文件“%1”：%2，原有的文件没有改动。").arg(shown, what)
                        : QStringLiteral("不能写入备份文件“%1”：%2。").arg(shown, what));
        struct stat hisAfter { };
        QVERIFY(::lstat(QFile::encodeName(his).constData(), &hisAfter) == 0);
        QCOMPARE(hisAfter.st_mode, hisBefore.st_mode);
        QCOMPARE(hisAfter.st_ino, hisBefore.st_ino);
        if (aFile)
            QCOMPARE(bytesOf(his), hisBytes);
        QCOMPARE(bytesOf(t.path()), before);
        QCOMPARE(QFileInfo(his).ownerId(), otherUser);
        QCOMPARE(filesIn(shared), QStringList { maint::backupFileName() });
    }

    // Whether the backup would be the database itself is decided on the
    // file the walk of its path found, never on a name looked up again:
    // another user who keeps exchanging, in a folder of his where the
    // system follows his links, the backup's name between a file of his and
    // a link to the database has each backup refused or written into his
    // folder, and the database, written meanwhile, loses nothing. So too for
    // a hard link to the database, and for a restore through such a link.
    void theDatabaseUnderAnotherName()
    {
        if (::geteuid() != 0)
            QSKIP("another user's program needs root");
        constexpr uid_t otherUser = 1234;
        TestDb t;
        fixture(t);
        const QString his = t.folder() + QStringLiteral("/他的");
        QVERIFY(::chmod(QFile::encodeName(t.folder()).constData(), 0755) == 0);
        QVERIFY(QDir().mkpath(his));
        QVERIFY(::chown(QFile::encodeName(his).constData(), otherUser, otherUser) == 0);
        QVERIFY(::chmod(QFile::encodeName(his).constData(), 0777) == 0);
        const QString target = his + QStringLiteral("/b.bak");
        const QString hard = t.folder() + QStringLiteral("/硬链接.bak");
        QVERIFY(::link(QFile::encodeName(t.path()).constData(), QFile::encodeName(hard).constData()) == 0);
        for (const QString& other : { hard, target }) {
            if (other == target)
                QVERIFY(QFile::link(t.path(), target));
            const QString itself = QStringLiteral("“%1”就是数据库文件本身。").arg(QDir::toNativeSeparators(other));
            QCOMPARE(failureOf([&] { maint::backup(other); }).message, itself);
            QCOMPARE(failureOf([&] { maint::restore(other); }).message, itself);
        }
        QVERIFY(QFile::remove(target));
        QFile file(his + QStringLiteral("/他的文件"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(t.path(), his + QStringLiteral("/alt")));
        const auto inode = [](const QString& file) {
            struct stat st { };
            ::stat(QFile::encodeName(file).constData(), &st);
            return st.st_ino;
        };
        const ino_t database = inode(t.path()); // stays the one file
        QVERIFY(QFile::rename(his + QStringLiteral("/他的文件"), target));
        OtherConnection writer(t.path());
        int written = 0;
        {
            NameSwapper swapper(his, QStringLiteral("b.bak"), QStringLiteral("alt"), otherUser, otherUser);
            QVERIFY(swapper.isRunning());
            const quint64 before = swapper.swaps();
            for (int i = 0; i < 100; ++i) {
                const Failure f = failureOf([&] { maint::backup(target); });
                QVERIFY2(
                    !f.failed() || f.message.contains(QStringLiteral("就是数据库文件本身")), qPrintable(f.message));
                QVERIFY2(writer.exec(QStringLiteral("INSERT INTO 计量单位 VALUES ('单位%1')").arg(i)),
                    qPrintable(writer.error()));
                ++written;
            }
            QVERIFY(swapper.swaps() > before);
        }
        QCOMPARE(inode(t.path()), database);
        QCOMPARE(db::texts(QStringLiteral("SELECT count(*) FROM 计量单位 WHERE 计量单位 LIKE '单位%'")),
            QStringList { QString::number(written) });
        QVERIFY(sound());
    }

    // The backup's folder as the system walks it: ".." after the user's own
    // link is the parent of the folder the link leads to, and a folder that
    // is not there, or is a file, is named as typed.
    void theFolderAsTheSystemWalksIt_data()
    {
        QTest::addColumn<QString>("typed"); // from the test's folder
        QTest::addColumn<QString>("written"); // where the backup lands; empty: refused
        QTest::addColumn<QString>("refusal"); // %1 the folder typed
        QTest::newRow("\"..\" after the user's link")
            << QStringLiteral("入口/../归档") << QStringLiteral("甲/归档") << QString();
        QTest::newRow("a folder not there")
            << QStringLiteral("缺少") << QString() << QStringLiteral("备份目录“%1”不存在。");
        QTest::newRow("two folders not there")
            << QStringLiteral("缺少/下层") << QString() << QStringLiteral("备份目录“%1”不存在。");
        QTest::newRow("a folder not there after \"..\"")
            << QStringLiteral("入口/../缺少") << QString() << QStringLiteral("备份目录“%1”不存在。");
        QTest::newRow("a file") << QStringLiteral("文件.txt") << QString() << QStringLiteral("“%1”不是文件夹。");
        QTest::newRow("the user's link to a file")
            << QStringLiteral("到文件") << QString() << QStringLiteral("“%1”不是文件夹。");
        QTest::newRow("under a file") << QStringLiteral("文件.txt/下层") << QString()
                                      << QStringLiteral("备份目录“%1”不存在。");
    }
    void theFolderAsTheSystemWalksIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, refusal);
        TestDb t;
        fixture(t);
        const QString base = t.folder() + u'/';
        QVERIFY(QDir().mkpath(base + QStringLiteral("甲/乙")));
        QVERIFY(QDir().mkpath(base + QStringLiteral("甲/归档")));
        QVERIFY(QFile::link(base + QStringLiteral("甲/乙"), base + QStringLiteral("入口")));
        QFile file(base + QStringLiteral("文件.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        QVERIFY(QFile::link(base + QStringLiteral("文件.txt"), base + QStringLiteral("到文件")));
        const Failure f = failureOf([&] { maint::backup(base + typed + u'/' + maint::backupFileName()); });
        if (written.isEmpty()) {
            QCOMPARE(f.message, refusal.arg(QDir::toNativeSeparators(base + typed)));
        } else {
            QCOMPARE(f.message, QString());
            QCOMPARE(filesIn(base + written), QStringList { maint::backupFileName() });
        }
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("归档")));
        QCOMPARE(bytesOf(base + QStringLiteral("文件.txt")), QByteArray("x"));
    }

    // A FIFO, a socket or a device under the backup's name is no file to
    // write or restore from: refused before it is opened (a FIFO would keep
    // the tool waiting), and it stays what it was.
    void notARegularFile_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("restoring");
        for (const bool restoring : { false, true }) {
            const char* const operation = restoring ? "restored from" : "backed up into";
            QTest::addRow("a FIFO, %s", operation) << int(S_IFIFO) << restoring;
            QTest::addRow("a socket, %s", operation) << int(S_IFSOCK) << restoring;
            QTest::addRow("a device, %s", operation) << int(S_IFCHR) << restoring;
        }
    }
    void notARegularFile()
    {
        QFETCH(int, type);
        QFETCH(bool, restoring);
        if (type == S_IFCHR && ::geteuid() != 0)
            QSKIP("a device needs root to be made");
        TestDb t;
        fixture(t);
        const QString folder = t.folder() + QStringLiteral("/bak");
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + u'/' + maint::backupFileName();
        // The device is /dev/null's.
        QVERIFY(::mknod(QFile::encodeName(target).constData(), mode_t(type) | 0666, type == S_IFCHR ? makedev(1, 3) : 0)
            == 0);
        struct stat before { };
        QVERIFY(::lstat(QFile::encodeName(target).constData(), &before) == 0);
        const QByteArray database = bytesOf(t.path());
        const Failure f = failureOf([&] { restoring ? maint::restore(target) : maint::backup(target); });
        const QString shown = QDir::toNativeSeparators(target);
        QCOMPARE(f.message,
            restoring ? QStringLiteral("备份文件“%1”：这不是普通文件，不能恢复。").arg(shown)
                      : QStringLiteral("不能写入备份文件“%1”：这不是普通文件。").arg(shown));
        struct stat after { };
        QVERIFY(::lstat(QFile::encodeName(target).constData(), &after) == 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(bytesOf(t.path()), database);
        QCOMPARE(filesIn(folder), QStringList { maint::backupFileName() });
    }

    // A file-size limit that cuts the engine's last write short, inside the
    // last page of the copy: the part written is not taken for the whole
    // page, and the backup is refused for the limit, the previous one kept.
    void aWriteCutShortInTheLastPage()
    {
        TestDb t;
        fixture(t);
        const QString bak = t.folder() + QStringLiteral("/bak");
        QVERIFY(QDir().mkpath(bak));
        const QString previous = backupBeside(t);
        const QByteArray previousBytes = bytesOf(previous);
        changeEverything();
        // No free page at the end: the bytes cut off hold rows.
        Database::instance().execScript(QStringLiteral("VACUUM;"));
        const qint64 size = QFileInfo(t.path()).size();
        FolderFault limit(FolderFault::Kind::SizeLimit, bak, size - 100);
        if (!limit.unavailable().isEmpty())
            QSKIP(qPrintable(limit.unavailable()));
        QVERIFY(limit.arm());
        const Failure f = failureOf([&] { maint::backup(previous); });
        limit.disarm();
        QCOMPARE(f.message,
            QStringLiteral("不能写入备份文件“%1”：文件超过允许的大小，原有的文件没有改动。")
                .arg(QDir::toNativeSeparators(previous)));
        QCOMPARE(bytesOf(previous), previousBytes);
        QCOMPARE(filesIn(bak), QStringList { maint::backupFileName() });
    }

    // A "-journal" beside the backup, the user's own or one another user put
    // into a shared folder, is neither read nor in the way: the restore gives
    // back what the backup holds, and the journal stays as it was.
    void aJournalBesideTheBackup_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("the user's own, in the user's folder") << false;
        QTest::newRow("another user's, in a shared folder") << true;
    }
    void aJournalBesideTheBackup()
    {
        QFETCH(bool, shared);
        if (shared && ::geteuid() != 0)
            QSKIP("another user's file needs root to be made");
        TestDb t;
        fixture(t);
        const QString file = backupBeside(t);
        const QString saved = snapshot();
        if (shared)
            QVERIFY(::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), 01777) == 0);
        // What another database's interrupted write leaves: its earlier pages
        // behind a header the engine takes for a journal to be played back.
        const QString journal = file + QStringLiteral("-journal");
        {
            const QString other = t.folder() + QStringLiteral("/另一个.mdb");
            QVERIFY(QFile::copy(t.path(), other));
            OtherConnection writer(other);
            QVERIFY(writer.exec(QStringLiteral("BEGIN; DELETE FROM 库存业务货品明细;")));
            QVERIFY(QFile::copy(other + QStringLiteral("-journal"), journal));
            writer.exec(QStringLiteral("ROLLBACK"));
        }
        corrupt(journal, 0, QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8));
        if (shared)
            QVERIFY(::chown(QFile::encodeName(journal).constData(), 1234, 1234) == 0);
        const QByteArray journalBytes = bytesOf(journal);
        changeEverything();
        const Failure f = failureOf([&] { maint::restore(file); });
        QCOMPARE(f.message, QString());
        QCOMPARE(snapshot(), saved);
        QCOMPARE(bytesOf(journal), journalBytes);
    }

    // Another user who keeps exchanging, in a folder of his where the system
    // follows his links, the backup's name with another file of his has each
    // restore give back the backup or refuse, never read the header of one
    // file and the pages of another, nor open the other by the name: a copy
    // in write-ahead format (which would switch the database over to it, and
    // which the header check refuses), a FIFO (which would keep the restore
    // waiting for a writer), a link or a hard link to the database itself
    // (whose pages would be copied onto themselves).
    void theRestoreReadsOneFile_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("refusal"); // what a restore that met the other file says
        QTest::newRow("a copy in write-ahead format") << QStringLiteral("wal") << QStringLiteral("日志格式不同");
        QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("这不是普通文件");
        QTest::newRow("a link to the database") << QStringLiteral("link") << QStringLiteral("就是数据库文件本身");
        QTest::newRow("a hard link to the database")
            << QStringLiteral("hard link") << QStringLiteral("就是数据库文件本身");
    }
    void theRestoreReadsOneFile()
    {
        QFETCH(QString, other);
        QFETCH(QString, refusal);
        if (::geteuid() != 0)
            QSKIP("another user's program needs root");
        constexpr uid_t otherUser = 1234;
        TestDb t;
        fixture(t);
        const QString file = backupBeside(t);
        const QString saved = snapshot();
        const QString his = t.folder() + QStringLiteral("/他的");
        QVERIFY(::chmod(QFile::encodeName(t.folder()).constData(), 0755) == 0);
        QVERIFY(QDir().mkpath(his));
        const QString target = his + u'/' + maint::backupFileName();
        QVERIFY(QFile::copy(file, target));
        const QString alt = his + QStringLiteral("/alt");
        const QByteArray altName = QFile::encodeName(alt);
        if (other == QLatin1String("wal")) {
            QVERIFY(QFile::copy(file, alt));
            OtherConnection copy(alt);
            QVERIFY(copy.exec(QStringLiteral("DELETE FROM 来往单位资料; PRAGMA journal_mode = WAL;")));
        } else if (other == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(altName.constData(), 0666) == 0);
        } else if (other == QLatin1String("link")) {
            QVERIFY(QFile::link(t.path(), alt));
        } else {
            QVERIFY(::link(QFile::encodeName(t.path()).constData(), altName.constData()) == 0);
        }
        for (const QString& name : { his, target })
            QVERIFY(::chown(QFile::encodeName(name).constData(), otherUser, otherUser) == 0);
        if (other != QLatin1String("hard link"))
            QVERIFY(::lchown(altName.constData(), otherUser, otherUser) == 0);
        changeEverything();
        QString changed = snapshot();
        int restored = 0;
        {
            NameSwapper swapper(his, maint::backupFileName(), QStringLiteral("alt"), otherUser, otherUser);
            QVERIFY(swapper.isRunning());
            for (int i = 0; i < 60; ++i) {
                const Failure f = failureOf([&] { maint::restore(target); });
                QVERIFY2(!f.failed() || f.message.contains(refusal)
                        || f.message.contains(QStringLiteral("文件在读取前被换成了另一个文件")),
                    qPrintable(f.message));
                const QByteArray head = bytesOf(t.path()).first(20);
                QCOMPARE(int(head.at(18)), 1);
                QCOMPARE(int(head.at(19)), 1);
                QCOMPARE(snapshot(), f.failed() ? changed : saved);
                // Each restore must bring the backup back, not find it there.
                if (!f.failed()) {
                    ++restored;
                    changeEverything();
                    changed = snapshot();
                }
            }
        }
        QVERIFY(restored > 0);
        QVERIFY(sound());
    }

    // Edit locks do not come back with a backup: one held while the backup
    // was made, and released since, keeps no one from the record after the
    // restore. A lock held by an editor at work when the restore runs stays.
    void aRestoreBringsBackNoEditLock()
    {
        TestDb t;
        fixture(t);
        const QString table = QStringLiteral("来往单位资料");
        const QString file = backupWithAnEditLock(t, table);
        const masterdata::RecordLock atWork = masterdata::RecordLock::acquire(table, QStringLiteral("乙公司"));
        maint::restore(file);
        QCOMPARE(db::texts(QStringLiteral("SELECT 键值 FROM 记录锁")), QStringList { QStringLiteral("乙公司") });
        QVERIFY(masterdata::RecordLock::holder(table, QStringLiteral("甲公司")).isEmpty());
        // Another program's editor takes the record the backup had locked.
        OtherConnection other(t.path());
        QVERIFY(other.exec(
            QStringLiteral("INSERT INTO 记录锁 (表名, 键值, 用户名, 主机, 进程, 时间) VALUES ('%1', '甲公司', '张三', "
                           "'别的电脑', 1, strftime('%Y-%m-%dT%H:%M:%S', 'now'))")
                .arg(table)));
        QCOMPARE(masterdata::RecordLock::holder(table, QStringLiteral("甲公司")), QStringLiteral("张三"));
    }

    // Another program's editors take locks and give them back while
    // restores run: the live locks go into the copy in its own transaction,
    // so after the restores the locks are exactly those the editors hold,
    // none taken lost, none given back come back, none of the backup's.
    void editLocksTakenDuringRestores()
    {
        TestDb t;
        fixture(t);
        const QString table = QStringLiteral("来往单位资料");
        const QString file = backupWithAnEditLock(t, table);
        std::atomic<bool> stop = false;
        QStringList held;
        int taken = 0;
        std::thread editors([&] {
            OtherConnection other(t.path());
            const QString lock = QStringLiteral("INSERT INTO 记录锁 (表名, 键值, 用户名, 主机, 进程, 时间) VALUES ('%1', "
                                                "'%2', '张三', '别的电脑', 1, '2024-01-01T00:00:00')");
            // A few locks held at a time: the oldest given back before one more is taken.
            // Each write is followed by a short pause, as people editing make: a loop
            // that takes the write lock again the moment it ends can starve the restore
            // past its busy wait on a loaded machine, which no user's edits do.
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (held.size() < 3) {
                    const QString key = QStringLiteral("K%1").arg(taken);
                    if (other.exec(lock.arg(table, key))) {
                        held << key;
                        ++taken;
                    }
                } else if (other.exec(QStringLiteral("DELETE FROM 记录锁 WHERE 键值 = '%1'").arg(held.first()))) {
                    held.removeFirst();
                }
            }
        });
        QString failed;
        for (int i = 0; i < 40 && failed.isEmpty(); ++i)
            failed = failureOf([&] { maint::restore(file); }).message;
        stop = true;
        editors.join();
        QCOMPARE(failed, QString());
        QVERIFY(taken > 3);
        QStringList locks = db::texts(QStringLiteral("SELECT 键值 FROM 记录锁"));
        locks.sort();
        held.sort();
        QCOMPARE(locks, held);
    }

    void theDatabaseItselfIsNoBackup()
    {
        TestDb t;
        fixture(t);
        const QByteArray before = bytesOf(t.path());
        QVERIFY(failureOf([&] { maint::backup(t.path()); }).message.contains(QStringLiteral("数据库文件本身")));
        QVERIFY(failureOf([&] { maint::restore(t.path()); }).message.contains(QStringLiteral("数据库文件本身")));
        QCOMPARE(bytesOf(t.path()), before);
    }

    void readOnlySystemFolderIsRefused()
    {
        TestDb t;
        const Failure f = failureOf([] { maint::backup(QStringLiteral("/proc/") + maint::backupFileName()); });
        QVERIFY2(f.failed() && f.message.contains(QStringLiteral("/proc")), qPrintable(f.message));
    }

    void restoreRefusesWhatIsNoGoodBackup_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("says");
        QTest::newRow("truncated") << QStringLiteral("truncated") << QStringLiteral("备份文件已损坏");
        QTest::newRow("cut at a page boundary, half its pages")
            << QStringLiteral("half the pages") << QStringLiteral("备份文件已损坏");
        QTest::newRow("cut at a page boundary, the last page")
            << QStringLiteral("last page") << QStringLiteral("备份文件已损坏");
        QTest::newRow("text file") << QStringLiteral("text") << QStringLiteral("不是本系统的备份文件");
        QTest::newRow("empty file") << QStringLiteral("empty") << QStringLiteral("不是本系统的备份文件");
        QTest::newRow("another program's database") << QStringLiteral("foreign") << QStringLiteral("缺少表");
        QTest::newRow("table missing") << QStringLiteral("no stock rows") << QStringLiteral("分仓期初");
        QTest::newRow("no administrator") << QStringLiteral("no administrator") << QStringLiteral("管理员");
        QTest::newRow("damaged page") << QStringLiteral("damaged page") << QStringLiteral("备份文件已损坏");
        QTest::newRow("index out of step")
            << QStringLiteral("index") << QStringLiteral("备份文件已损坏，不能恢复：\n索引“分仓期初_货品编码”");
        QTest::newRow("write-ahead format") << QStringLiteral("wal") << QStringLiteral("日志格式");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("找不到备份文件");
        QTest::newRow("a later release") << QStringLiteral("later")
                                         << QStringLiteral("备份文件属于更新的版本（%1）").arg(schema::Version + 1);
        QTest::newRow("the tables' names, other columns")
            << QStringLiteral("other columns") << QStringLiteral("表“库存业务”缺少字段：单号、日期、仓库名称");
        QTest::newRow("a column renamed")
            << QStringLiteral("renamed") << QStringLiteral("表“库存业务”缺少字段：对方单位");
        QTest::newRow("a table the upgrade adds, other columns")
            << QStringLiteral("added table") << QStringLiteral("表“用户仓库”缺少字段：用户名、仓库名");
    }
    void restoreRefusesWhatIsNoGoodBackup()
    {
        QFETCH(QString, damage);
        QFETCH(QString, says);
        TestDb t;
        fixture(t);
        const QString file = backupBeside(t);
        const qint64 size = QFileInfo(file).size();
        if (damage == QLatin1String("truncated")) {
            QFile::resize(file, size / 2);
        } else if (damage == QLatin1String("half the pages")) {
            QVERIFY(size % 4096 == 0 && size / 4096 > 2);
            QFile::resize(file, size / 4096 / 2 * 4096);
        } else if (damage == QLatin1String("last page")) {
            QFile::resize(file, size - 4096);
        } else if (damage == QLatin1String("text")) {
            QFile::remove(file);
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write("仓库管理 backup\n");
        } else if (damage == QLatin1String("empty")) {
            QFile::resize(file, 0);
        } else if (damage == QLatin1String("foreign")) {
            QFile::remove(file);
            OtherConnection other(file, true);
            QVERIFY(other.exec(QStringLiteral("CREATE TABLE 别的 (x); INSERT INTO 别的 VALUES (1);")));
        } else if (damage == QLatin1String("no stock rows")) {
            OtherConnection other(file);
            QVERIFY(other.exec(QStringLiteral("PRAGMA foreign_keys = OFF; DROP TABLE 分仓期初;")));
        } else if (damage == QLatin1String("no administrator")) {
            OtherConnection other(file);
            QVERIFY(other.exec(QStringLiteral("DELETE FROM 用户 WHERE 用户名 = '管理员'")));
        } else if (damage == QLatin1String("damaged page")) {
            // Garbage over the head of the goods table's first page.
            qint64 page = 0;
            {
                OtherConnection copy(file);
                page = copy.texts(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '货品资料'"))
                           .value(0)
                           .toLongLong();
            }
            QVERIFY(page > 1 && page * 4096 <= size);
            corrupt(file, (page - 1) * 4096, QByteArray(64, '\x5a'));
        } else if (damage == QLatin1String("index")) {
            // The index's stored definition no longer matches its entries.
            OtherConnection other(file);
            QVERIFY(other.exec(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                                              "'CREATE INDEX 分仓期初_货品编码 ON 分仓期初 (仓库名称)' "
                                              "WHERE name = '分仓期初_货品编码'; PRAGMA writable_schema = OFF;")));
        } else if (damage == QLatin1String("wal")) {
            OtherConnection other(file);
            QVERIFY(other.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        } else if (damage == QLatin1String("missing")) {
            QFile::remove(file);
        } else if (damage == QLatin1String("later")) {
            OtherConnection other(file);
            QVERIFY(other.exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::Version + 1)));
        } else if (damage == QLatin1String("other columns")) {
            QFile::remove(file);
            OtherConnection other(file, true);
            for (const QString& table : maint::requiredTables())
                QVERIFY(other.exec(table == QLatin1String("用户")
                        ? QStringLiteral("CREATE TABLE 用户 (用户名, 密码); INSERT INTO 用户 VALUES ('管理员', '');")
                        : QStringLiteral("CREATE TABLE %1 (编号, 名称)").arg(table)));
        } else if (damage == QLatin1String("renamed")) {
            OtherConnection other(file);
            QVERIFY(other.exec(QStringLiteral("ALTER TABLE 库存业务 RENAME COLUMN 对方单位 TO 单位")));
        } else if (damage == QLatin1String("added table")) {
            OtherConnection other(file);
            QVERIFY(other.exec(QStringLiteral("DROP TABLE 用户仓库; CREATE TABLE 用户仓库 (用户, 仓库)")));
        }
        changeEverything();
        const QByteArray before = bytesOf(t.path());
        const Failure f = failureOf([&] { maint::restore(file); });
        QVERIFY2(f.failed() && f.message.contains(says), qPrintable(f.message));
        // In the user's words alone: no word of the engine's English.
        QVERIFY2(latinWordsIn(f.message).isEmpty(), qPrintable(f.message));
        QCOMPARE(bytesOf(t.path()), before);
        QVERIFY(sound());
    }

    void restoreWhileAnotherProgramHoldsTheFile_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("in a save") << true;
        QTest::newRow("in a report") << false;
    }
    void restoreWhileAnotherProgramHoldsTheFile()
    {
        QFETCH(bool, writing);
        TestDb t;
        fixture(t);
        const QString file = backupBeside(t);
        const QString saved = snapshot();
        changeEverything();
        shortBusyWait();
        const QByteArray before = bytesOf(t.path());
        OtherConnection other(t.path());
        writing ? other.holdWriteLock() : other.holdReadLock();
        const Failure f = failureOf([&] { maint::restore(file); });
        QVERIFY2(f.busy, qPrintable(f.message));
        QCOMPARE(bytesOf(t.path()), before);
        // What the other program reads in its transaction stays whole.
        QCOMPARE(other.texts(QStringLiteral("SELECT count(*) FROM 来往单位资料")), QStringList{QStringLiteral("0")});
        other.release();
        maint::restore(file);
        QCOMPARE(snapshot(), saved);
    }

    // The main program keeps its connection open across a restore: its next
    // statement reads the restored content, and its writes land in it.
    void restoreUnderTheOpenMainProgram()
    {
        TestDb t;
        fixture(t);
        const QString file = backupBeside(t);
        OtherConnection mainProgram(t.path());
        const QString partners = QStringLiteral("SELECT count(*) FROM 来往单位资料");
        const QString lines = QStringLiteral("SELECT count(*) FROM 库存业务货品明细");
        QCOMPARE(mainProgram.texts(partners), QStringList{QStringLiteral("2")});
        changeEverything();
        QCOMPARE(mainProgram.texts(partners), QStringList{QStringLiteral("0")});
        const QStringList linesAfterChange = mainProgram.texts(lines);

        maint::restore(file);
        QCOMPARE(mainProgram.texts(partners), QStringList{QStringLiteral("2")});
        QVERIFY(mainProgram.texts(lines) != linesAfterChange);
        QCOMPARE(mainProgram.texts(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '后来的表'")),
            QStringList{QStringLiteral("0")});
        QVERIFY2(
            mainProgram.exec(QStringLiteral("INSERT INTO 计量单位 VALUES ('箱')")), qPrintable(mainProgram.error()));
        QCOMPARE(db::texts(QStringLiteral("SELECT 计量单位 FROM 计量单位")), QStringList{QStringLiteral("箱")});
        QVERIFY(sound());
    }

    void compactKeepsTheContentAndShrinksTheFile()
    {
        TestDb t;
        fixture(t);
        {
            Transaction tx;
            for (int i = 0; i < 3000; ++i)
                t.goods(QStringLiteral("X%1").arg(i), QString(80, u'货'));
            tx.commit();
        }
        db::exec(QStringLiteral("DELETE FROM 货品资料 WHERE 货品编码 LIKE 'X%'"));
        const QString content = snapshot();
        const qint64 before = QFileInfo(t.path()).size();
        maint::compact();
        QVERIFY(QFileInfo(t.path()).size() < before / 2);
        QCOMPARE(snapshot(), content);
        QVERIFY(sound());
        // No work file is left beside the database.
        QCOMPARE(filesIn(t.folder()), QStringList{QFileInfo(t.path()).fileName()});
    }

    void compactRefusedWhileAnotherProgramHoldsTheFile_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("in a save") << true;
        QTest::newRow("in a report") << false;
    }
    void compactRefusedWhileAnotherProgramHoldsTheFile()
    {
        QFETCH(bool, writing);
        TestDb t;
        fixture(t);
        shortBusyWait();
        const QByteArray before = bytesOf(t.path());
        OtherConnection other(t.path());
        writing ? other.holdWriteLock() : other.holdReadLock();
        const Failure f = failureOf([] { maint::compact(); });
        QVERIFY2(f.busy && f.message.contains(QStringLiteral("其他程序")), qPrintable(f.message));
        other.release();
        QCOMPARE(bytesOf(t.path()), before);
    }

    // The tool keeps the file closed between operations: each opens it on
    // the tool's path for its own length, and a restore replaces the content
    // of a file nobody in the tool holds open.
    void operationsOpenTheFileForTheirLength_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char* op : {"backup", "restore", "compact", "check", "upgrade", "clear", "property"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void operationsOpenTheFileForTheirLength()
    {
        QFETCH(QString, operation);
        TestDb t;
        fixture(t);
        const QString file = backupBeside(t);
        changeEverything();
        Database::instance().close();
        Session::app().DBpath = t.path();
        if (operation == QLatin1String("backup"))
            maint::backup(file);
        else if (operation == QLatin1String("restore"))
            maint::restore(file);
        else if (operation == QLatin1String("compact"))
            maint::compact();
        else if (operation == QLatin1String("check"))
            QCOMPARE(maint::findings(), QStringList());
        else if (operation == QLatin1String("upgrade"))
            QCOMPARE(maint::upgrade(), QStringList());
        else if (operation == QLatin1String("clear"))
            maint::clearDocuments();
        else
            QCOMPARE(maint::allowNegativeStock(true), std::optional<bool>(true));
        QVERIFY(!Database::instance().isOpen());
        t.reopen();
        QVERIFY(sound());
        if (operation == QLatin1String("restore"))
            QCOMPARE(rowCount(QStringLiteral("来往单位资料")), 2);
    }

    void findings_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("named");
        QTest::newRow("sound") << QString() << QString();
        QTest::newRow("line without its document") << QStringLiteral("dangling") << QStringLiteral("库存业务货品明细");
        QTest::newRow("index out of step") << QStringLiteral("index") << QStringLiteral("分仓期初_货品编码");
    }
    void findings()
    {
        QFETCH(QString, fault);
        QFETCH(QString, named);
        TestDb t;
        fixture(t);
        Database& d = Database::instance();
        if (fault == QLatin1String("dangling")) {
            d.execScript(QStringLiteral("PRAGMA foreign_keys = OFF; INSERT INTO 库存业务货品明细 (单号, 货品编码) "
                                        "VALUES ('CG-1999-01-01-0001', 'A'); PRAGMA foreign_keys = ON;"));
        } else if (fault == QLatin1String("index")) {
            // The index's stored definition no longer matches its entries.
            d.execScript(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                                        "'CREATE INDEX 分仓期初_货品编码 ON 分仓期初 (仓库名称)' "
                                        "WHERE name = '分仓期初_货品编码'; PRAGMA writable_schema = OFF;"));
            t.reopen();
        }
        const QStringList found = maint::findings();
        if (named.isEmpty()) {
            QCOMPARE(found, QStringList());
        } else {
            QVERIFY(!found.isEmpty());
            QVERIFY2(found.join(u'\n').contains(named), qPrintable(found.join(u'\n')));
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const std::optional<int> done = runBackupProgram(app.arguments()))
        return *done;
    TestMaintBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestMaintBackup.moc"
