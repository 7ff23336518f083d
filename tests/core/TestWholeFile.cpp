// A file written whole or not at all (the writer behind every PDF, the
// workbook's save and the backup): the reasons it gives, its work files and
// what killed writes left of them, the steps of a write and each one
// failing, names as long as a folder takes, links anywhere in the path (as
// many as the system follows, ".." after them, another user swapping his
// folder for his link while the user writes), a system without /proc, the
// mode and group a file keeps, and the copy into a writable file of a folder
// that takes no new file or of another user in a shared folder, with its
// failures.
#include "core/FileErrors.h"
#include "core/Refusal.h"
#include "core/WholeFile.h"
#include "support/FileFaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace vrmx;
using namespace vrmx::test;

namespace {

const QString kFailure = QStringLiteral("文件“%1”未能写成（%2）");
const QString keptEnding = QStringLiteral("，原有的文件没有改动。");

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool make(const QString& file, const QByteArray& bytes, int mode = 0644)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()
        && ::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0;
}

struct stat statOf(const QString& file)
{
    struct stat st { };
    ::lstat(QFile::encodeName(file).constData(), &st);
    return st;
}

QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Bytes of `size` that differ from any other call's.
QByteArray content(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

using Fault = std::function<int(const WholeFile::Step&)>;

WholeFile::Options options(bool unnamed = true, Fault fault = {})
{
    WholeFile::Options options;
    options.failure = kFailure;
    options.title = QStringLiteral("错误提示");
    options.unnamedWorkFiles = unnamed;
    options.fault = std::move(fault);
    return options;
}

// Writes `bytes` as the target's new content; the refusal's text, or empty.
QString write(const QString& target, const QByteArray& bytes, bool unnamed = true, Fault fault = {})
{
    try {
        WholeFile file(target, options(unnamed, std::move(fault)));
        file.writeAt(bytes, 0, bytes.size());
        file.commit();
    } catch (const RefusalError& e) {
        return e.refusal().text;
    }
    return QString();
}

QString kept(const QString& target, const QString& why)
{
    return kFailure.arg(QDir::toNativeSeparators(target), why) + keptEnding;
}

// A step as the tests name it: "write 0", "sync", "cut 3", "link",
// "rename", "sync folder"; "target …" a step on the target itself as a work
// file is copied in, "target back …" writing its earlier bytes back.
QString named(const WholeFile::Step& step)
{
    // In FileStep's order.
    static const char* const names[] = { "open", "follow link", "others' file", "reopen", "write", "sync", "cut",
        "link", "rename", "sync folder", "read" };
    QString name = QString::fromLatin1(names[int(step.what)]);
    if (step.what == FileStep::Write || step.what == FileStep::Cut)
        name += QStringLiteral(" %1").arg(step.at);
    if (step.restoring)
        name.prepend(QStringLiteral("back "));
    if (step.intoTarget)
        name.prepend(QStringLiteral("target "));
    return name;
}

// The column "unnamed" of a test run for both kinds of work file: unnamed,
// and named as where the file system has no unnamed files.
void forBothKinds()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed") << true;
    QTest::newRow("named") << false;
}

struct stat statOf(int fd)
{
    struct stat st { };
    ::fstat(fd, &st);
    return st;
}

QString octal(int mode)
{
    return QStringLiteral("%1").arg(mode, 4, 8, QChar(u'0'));
}

// The user the tests run as in a child process where a user other than
// root is wanted.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kUsers = 100;
// A user other than root and nobody.
constexpr uid_t kOther = 1234;

// How many files the test has open.
qsizetype openFiles()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

bool setOwner(const QString& file, uid_t uid, gid_t gid)
{
    return ::lchown(QFile::encodeName(file).constData(), uid, gid) == 0;
}

// A folder "共享" in `dir` of `mode`, root's and group nogroup's, which a
// program of another user reaches.
QString sharedFolder(const QTemporaryDir& dir, mode_t mode)
{
    const QString folder = dir.filePath(QStringLiteral("共享"));
    if (::chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0 || !QDir().mkdir(folder)
        || ::chown(QFile::encodeName(folder).constData(), 0, kNogroup) != 0
        || ::chmod(QFile::encodeName(folder).constData(), mode) != 0)
        qFatal("cannot make the shared folder");
    return folder;
}

} // namespace

class TestWholeFile : public QObject {
    Q_OBJECT
private slots:
    // Every reason of the table is told in Chinese, for the step it names:
    // no Latin letter, not the system's text.
    void reasonsAreChinese_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        for (const FileErrorReason& reason : fileErrorReasons()) {
            const FileStep step = reason.step.value_or(FileStep::Open);
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2")
                                         .arg(QString::fromLatin1(::strerrorname_np(reason.error)),
                                             reason.step ? named({ step }) : QStringLiteral("any step"))))
                << reason.error << int(step) << reason.text.toString();
        }
    }
    void reasonsAreChinese()
    {
        QFETCH(int, error);
        QFETCH(int, step);
        QFETCH(QString, text);
        const QString told = fileErrorText(error, FileStep(step));
        QCOMPARE(told, text);
        QVERIFY(!told.isEmpty());
        QVERIFY2(!told.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(told));
        QVERIFY(told != QString::fromLocal8Bit(std::strerror(error)));
    }

    // Whether the writer's work file has a name: none while it is written
    // (the folder shows the earlier file alone), or, where the system has
    // no unnamed files, a hidden one with our mark, locked by the write.
    // Either way no one but its owner can read it while it is written, and
    // a writer that opens it by a name gets /proc's, which opens the file
    // itself, not the folder's.
    void theWorkFile_data() { forBothKinds(); }
    void theWorkFile()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(target, "earlier"));
        const mode_t own = ::umask(022);
        std::optional<WholeFile> file;
        file.emplace(target, options(unnamed));
        ::umask(own);
        QCOMPARE(file->path(), QStringLiteral("/proc/self/fd/%1").arg(file->fd()));
        const QStringList during = filesIn(dir.path());
        if (unnamed) {
            QCOMPARE(during, QStringList { QStringLiteral("报表.pdf") });
        } else {
            QCOMPARE(during.size(), 2);
            QVERIFY2(QRegularExpression(QStringLiteral("^\\.报表\\.pdf\\.vrmx-[A-Za-z0-9]{6}$"))
                         .match(during.first())
                         .hasMatch(),
                qPrintable(during.first()));
            QCOMPARE(octal(statOf(dir.filePath(during.first())).st_mode & 0777), octal(0600));
            const int other = ::open(QFile::encodeName(dir.filePath(during.first())).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(other >= 0);
            QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
            ::close(other);
        }
        QFile writer(file->path());
        QVERIFY2(writer.open(QIODevice::WriteOnly) && writer.write("new") == 3, qPrintable(writer.errorString()));
        writer.close();
        if (!unnamed)
            QCOMPARE(octal(statOf(file->fd()).st_mode & 0777), octal(0600));
        file->commit();
        file.reset();
        QCOMPARE(bytesOf(target), QByteArray("new"));
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
    }

    // What a write removes beside its target first: work files of the
    // target with our mark that no running write holds (left by killed
    // writes, also the name a write gives its unnamed work file just before
    // the rename); the user's own files of the target's name, though named
    // as other programs name their work files, other names, a running
    // write's work file, folders and links stay as they were. A name ending
    // in "/" is a folder, "@" a link.
    void strays_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<bool>("firstHeld"); // by a running write
        QTest::addColumn<QStringList>("kept");
        const QString w = QStringLiteral(".报表.pdf.vrmx-");
        const QStringList users { QStringLiteral(".报表.pdf.backup"), QStringLiteral(".报表.pdf.v2copy"),
            QStringLiteral(".报表.pdf.Ab3xYz") };
        const QStringList others { w + QStringLiteral("a1B2c"), w + QStringLiteral("a1B2c3d"),
            w + QStringLiteral("a1B2c3-journal"), w + QStringLiteral("a1_2c3"), QStringLiteral(".报表.pdf.a1B2c3"),
            QStringLiteral(".报表.pdf.vrmxa1B2c3"), QStringLiteral(".报表.xlsx.vrmx-a1B2c3"),
            QStringLiteral("报表.pdf.vrmx-a1B2c3"), QStringLiteral("说明.txt") };
        for (const bool unnamed : { true, false }) {
            const QString kind = unnamed ? QStringLiteral("unnamed: ") : QStringLiteral("named: ");
            QTest::newRow(qPrintable(kind + QStringLiteral("a work file")))
                << unnamed << QStringList { w + QStringLiteral("a1B2c3") } << false << QStringList();
            QTest::newRow(qPrintable(kind + QStringLiteral("two work files")))
                << unnamed << QStringList { w + QStringLiteral("a1B2c3"), w + QStringLiteral("ZZZZZZ") } << false
                << QStringList();
            QTest::newRow(qPrintable(kind + QStringLiteral("the user's own files and a work file")))
                << unnamed << users + QStringList { w + QStringLiteral("Ab3xYz") } << false << users;
            QTest::newRow(qPrintable(kind + QStringLiteral("other names"))) << unnamed << others << false << others;
            QTest::newRow(qPrintable(kind + QStringLiteral("a folder and a link of that name")))
                << unnamed << QStringList { w + QStringLiteral("a1B2c3/"), w + QStringLiteral("Zz09Yy@") } << false
                << QStringList { w + QStringLiteral("Zz09Yy"), w + QStringLiteral("a1B2c3") };
            QTest::newRow(qPrintable(kind + QStringLiteral("a running write's work file")))
                << unnamed << QStringList { w + QStringLiteral("a1B2c3") } << true
                << QStringList { w + QStringLiteral("a1B2c3") };
        }
    }
    void strays()
    {
        QFETCH(bool, unnamed);
        QFETCH(QStringList, made);
        QFETCH(bool, firstHeld);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(target, "earlier"));
        for (const QString& name : made) {
            if (name.endsWith(u'/'))
                QVERIFY(QDir(dir.path()).mkdir(name.chopped(1)));
            else if (name.endsWith(u'@'))
                QVERIFY(QFile::link(target, dir.filePath(name.chopped(1))));
            else
                QVERIFY(make(dir.filePath(name), name.toUtf8()));
        }
        int holding = -1;
        if (firstHeld) {
            holding = ::open(QFile::encodeName(dir.filePath(made.first())).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(holding >= 0 && ::flock(holding, LOCK_EX | LOCK_NB) == 0);
        }
        const QString refused = write(target, "new", unnamed);
        if (holding >= 0)
            ::close(holding);
        QCOMPARE(refused, QString());
        QStringList expected = kept;
        expected << QStringLiteral("报表.pdf");
        expected.sort();
        QCOMPARE(filesIn(dir.path()).join(u' '), expected.join(u' '));
        QCOMPARE(bytesOf(target), QByteArray("new"));
        for (const QString& name : kept)
            if (made.contains(name))
                QCOMPARE(bytesOf(dir.filePath(name)), name.toUtf8());
    }

    // A name as long as the folder takes: the work file's name is cut
    // short, before a character, to stay within the limit; one byte more is
    // refused before anything is written.
    void longNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("unnamed");
        for (const int bytes : { 250, 255 })
            for (const bool unnamed : { true, false })
                QTest::newRow(qPrintable(QStringLiteral("%1 bytes, %2").arg(bytes).arg(unnamed ? "unnamed" : "named")))
                    << pdfNameOfBytes(bytes) << unnamed;
        QTest::newRow("256 bytes") << pdfNameOfBytes(256) << true;
    }
    void longNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString target = dir.filePath(name);
        if (name.toUtf8().size() > NAME_MAX) {
            QCOMPARE(write(target, "new"),
                kFailure.arg(QDir::toNativeSeparators(target), QStringLiteral("文件名太长")) + u'。');
            QCOMPARE(filesIn(dir.path()), QStringList());
            return;
        }
        QVERIFY(make(target, "earlier"));
        const QString refused = write(target, "new", unnamed);
        QCOMPARE(refused, QString());
        QCOMPARE(bytesOf(target), QByteArray("new"));
        QCOMPARE(filesIn(dir.path()), QStringList { name });
        if (!unnamed) {
            WholeFile file(target, options(false));
            QStringList works = filesIn(dir.path());
            works.removeOne(name);
            QCOMPARE(works.size(), 1);
            const QString& work = works.first();
            QVERIFY2(work.toUtf8().size() <= NAME_MAX, qPrintable(work));
            QCOMPARE(QString::fromUtf8(work.toUtf8()), work); // whole characters
            QVERIFY2(work.startsWith(u'.' + name.first(40)), qPrintable(work));
            QVERIFY2(work.contains(QStringLiteral(".vrmx-")), qPrintable(work));
        }
    }

    // A writable file in a folder that takes no new file (its permissions,
    // or a read-only mount with the file mounted writable on it): written in
    // place, the new bytes over the earlier ones, synced, the rest cut off,
    // synced; it keeps its inode and mode. A step that fails there has the
    // earlier bytes written back, all of them and their length, and the
    // message says whether they are: a file the user may not read cannot
    // be given them back once it was written.
    void copiedIntoAFileOfAFolderThatTakesNone_data()
    {
        QTest::addColumn<bool>("mounted"); // a read-only mount, else permissions
        QTest::addColumn<bool>("writeOnly"); // a file of mode 0200
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<qint64>("failingFrom"); // the first byte whose write fails; -1: none
        QTest::addColumn<int>("failingSync"); // 1: the first sync fails, 2: the one after the cut
        QTest::addColumn<bool>("failingCut");
        QTest::addColumn<bool>("failingBack"); // writing the earlier bytes back, or the cut after, fails too
        QTest::addColumn<QString>("ending"); // of the message; empty: written
        const QByteArray small = content(100, 'a');
        const QByteArray large = content(3 << 20, 'b');
        const QByteArray other = content(3 << 20, 'c');
        const QString unchanged = QStringLiteral("，原有的文件没有改动。");
        const QString lost = QStringLiteral("，原有的文件已被改写，未能恢复。");
        const qint64 none = -1;
        QTest::newRow("longer") << false << false << small << large << none << 0 << false << false << QString();
        QTest::newRow("shorter") << false << false << large << small << none << 0 << false << false << QString();
        QTest::newRow("on a read-only mount")
            << true << false << large << small << none << 0 << false << false << QString();
        QTest::newRow("a write-only file")
            << false << true << large << small << none << 0 << false << false << QString();
        QTest::newRow("the first write fails")
            << false << false << large << other << qint64(0) << 0 << false << false << unchanged;
        QTest::newRow("a later write fails")
            << false << false << large << other << qint64(1 << 20) << 0 << false << false << unchanged;
        QTest::newRow("a later write fails, growing")
            << false << false << small << large << qint64(2 << 20) << 0 << false << false << unchanged;
        QTest::newRow("the sync before the cut fails")
            << false << false << large << small << none << 1 << false << false << unchanged;
        QTest::newRow("the cut fails") << false << false << large << small << none << 0 << true << false << unchanged;
        QTest::newRow("the sync after the cut fails")
            << false << false << large << small << none << 2 << false << false << unchanged;
        QTest::newRow("the sync after the cut fails, growing")
            << false << false << small << large << none << 2 << false << false << unchanged;
        QTest::newRow("the first write fails, nothing to write back")
            << false << false << large << other << qint64(0) << 0 << false << true << unchanged;
        QTest::newRow("the earlier bytes cannot be written back")
            << false << false << large << other << qint64(1 << 20) << 0 << false << true << lost;
        QTest::newRow("a write-only file, the first write fails")
            << false << true << large << other << qint64(0) << 0 << false << false << unchanged;
        QTest::newRow("a write-only file, the sync after the cut fails")
            << false << true << large << small << none << 2 << false << false << lost;
        QTest::newRow("a write-only file, a later write fails")
            << false << true << large << other << qint64(1 << 20) << 0 << false << false << lost;
    }
    void copiedIntoAFileOfAFolderThatTakesNone()
    {
        QFETCH(bool, mounted);
        QFETCH(bool, writeOnly);
        QFETCH(QByteArray, earlier);
        QFETCH(QByteArray, written);
        QFETCH(qint64, failingFrom);
        QFETCH(int, failingSync);
        QFETCH(bool, failingCut);
        QFETCH(bool, failingBack);
        QFETCH(QString, ending);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("只读"));
        const QString target = folder + QStringLiteral("/报表.pdf");
        const int mode = writeOnly ? 0200 : 0640;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(make(target, earlier, mode));
        const ino_t inode = statOf(target).st_ino;
        PrivateMounts mounts;
        if (mounted) {
            if (!mounts.isAvailable())
                QSKIP(qPrintable(mounts.why()));
            QVERIFY(mounts.bind(folder, folder, true));
            QVERIFY(mounts.bind(target, target, false));
        } else {
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        }
        QString refused;
        {
            HeldToPermissions held;
            QVERIFY(held.isHeld());
            int syncs = 0;
            refused = write(target, written, true, [&](const WholeFile::Step& step) {
                if (!step.intoTarget)
                    return 0;
                if (step.restoring)
                    return failingBack && (step.what == FileStep::Write || step.what == FileStep::Cut) ? EIO : 0;
                if (step.what == FileStep::Sync)
                    return ++syncs == failingSync ? EIO : 0;
                if (step.what == FileStep::Cut)
                    return failingCut ? EIO : 0;
                return failingFrom >= 0 && step.at >= failingFrom ? EIO : 0;
            });
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (ending.isEmpty()) {
            QCOMPARE(refused, QString());
            QVERIFY(bytesOf(target) == written);
        } else {
            QCOMPARE(refused, kFailure.arg(target, QStringLiteral("磁盘读写出错")) + ending);
            QCOMPARE(QFileInfo(target).size() == earlier.size() && bytesOf(target) == earlier,
                ending.endsWith(QStringLiteral("没有改动。")));
        }
        QCOMPARE(statOf(target).st_ino, inode);
        QCOMPARE(octal(statOf(target).st_mode & 0777), octal(mode));
        QCOMPARE(filesIn(folder), QStringList { QStringLiteral("报表.pdf") });
    }

    // A disk that fills while the new bytes are copied in: the earlier ones
    // are written back (the blocks they take are still there) and the file
    // is as it was.
    void aFullDiskWhileCopyingIn()
    {
        QTemporaryDir dir;
        PrivateMounts mounts;
        if (!mounts.isAvailable())
            QSKIP(qPrintable(mounts.why()));
        QVERIFY(mounts.tmpfs(dir.path(), 1 << 20));
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        const QByteArray earlier = content(300 << 10, 'e');
        QVERIFY(make(target, earlier));
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0555) == 0);
        QString refused;
        {
            HeldToPermissions held;
            refused = write(target, content(2 << 20, 'n'));
        }
        QCOMPARE(refused, kept(target, QStringLiteral("磁盘空间不足")));
        QVERIFY(bytesOf(target) == earlier);
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
    }

    // The steps of a write in their order: the work file's bytes, its sync,
    // its name (an unnamed one is linked), the rename over the target and
    // the folder's sync; copied in, the new bytes over the target's, synced,
    // cut to their length, synced.
    void theStepsOfAWrite_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("unnamed") << QStringLiteral("unnamed")
                                 << QStringList { "write 0", "sync", "link", "rename", "sync folder" };
        QTest::newRow("named") << QStringLiteral("named") << QStringList { "write 0", "sync", "rename", "sync folder" };
        QTest::newRow("copied in") << QStringLiteral(
            "copied in") << QStringList { "write 0", "target write 0", "target sync", "target cut 3", "target sync" };
    }
    void theStepsOfAWrite()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, steps);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(target, "earlier"));
        std::optional<FolderFault> readOnly;
        if (kind == QLatin1String("copied in"))
            QVERIFY(readOnly.emplace(FolderFault::Kind::ReadOnlyFolder, dir.path()).arm());
        QStringList taken;
        const QString refused
            = write(target, "new", kind == QLatin1String("unnamed"), [&](const WholeFile::Step& step) {
                  taken << named(step);
                  return 0;
              });
        readOnly.reset();
        QCOMPARE(refused, QString());
        QCOMPARE(taken.join(QStringLiteral(", ")), steps.join(QStringLiteral(", ")));
        QCOMPARE(bytesOf(target), QByteArray("new"));
    }

    // Each step failing: the write is refused and says why, the earlier file
    // stays and no work file is left; but for the folder's sync, which some
    // file systems refuse, after the rename.
    void eachStepFailing_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("refused");
        for (const bool unnamed : { true, false }) {
            QStringList steps { "write 0", "sync", "rename" };
            if (unnamed)
                steps.insert(2, QStringLiteral("link"));
            const QString kind = unnamed ? QStringLiteral("unnamed, ") : QStringLiteral("named, ");
            for (const QString& step : std::as_const(steps))
                QTest::newRow(qPrintable(kind + step)) << unnamed << step << true;
            QTest::newRow(qPrintable(kind + QStringLiteral("sync folder")))
                << unnamed << QStringLiteral("sync folder") << false;
        }
    }
    void eachStepFailing()
    {
        QFETCH(bool, unnamed);
        QFETCH(QString, step);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(target, "earlier"));
        const QString told
            = write(target, "new", unnamed, [&](const WholeFile::Step& s) { return named(s) == step ? EIO : 0; });
        QCOMPARE(told, refused ? kept(target, QStringLiteral("磁盘读写出错")) : QString());
        QCOMPARE(bytesOf(target), refused ? QByteArray("earlier") : QByteArray("new"));
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
    }

    // A work file removed by someone else before its rename: the message
    // says so, not that the folder is missing.
    void aWorkFileGoneBeforeTheRename_data() { forBothKinds(); }
    void aWorkFileGoneBeforeTheRename()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(target, "earlier"));
        const QString told = write(target, "new", unnamed, [&](const WholeFile::Step& step) {
            if (step.what == FileStep::Rename)
                for (const QString& name : filesIn(dir.path()))
                    if (name != QStringLiteral("报表.pdf"))
                        QFile::remove(dir.filePath(name));
            return 0;
        });
        QCOMPARE(told, kept(target, QStringLiteral("写好的临时文件被删除了")));
        QCOMPARE(bytesOf(target), QByteArray("earlier"));
    }

    // A second write to the same target, started while the first one's work
    // file has its name but is not yet renamed, leaves that file alone (the
    // first write holds it locked): both write, the first last.
    void aSecondWriteBeforeTheRename_data() { forBothKinds(); }
    void aSecondWriteBeforeTheRename()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(target, "earlier"));
        QString second = QStringLiteral("not written");
        const QString first = write(target, "first", unnamed, [&](const WholeFile::Step& step) {
            if (step.what == FileStep::Rename)
                second = write(target, "second", unnamed);
            return 0;
        });
        QCOMPARE(second, QString());
        QCOMPARE(first, QString());
        QCOMPARE(bytesOf(target), QByteArray("first"));
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
    }

    // A file that must never be replaced (the caller's Options::replacing
    // refuses it, as the backup refuses the database): put under the
    // target's name just before the rename, by an exchange of the two names
    // or a rename onto a new target, it keeps that name and its bytes, the
    // write is refused and no work file stays. Left where it was, the file
    // under the target's name is replaced as always.
    void aFileNeverReplaced_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("earlier"); // a file under the target's name from the start
        QTest::addColumn<bool>("moved"); // the file never replaced put under the target's name
        for (const bool unnamed : { true, false })
            for (const bool earlier : { true, false })
                for (const bool moved : { true, false })
                    QTest::addRow("%s, %s, %s", unnamed ? "unnamed" : "named", earlier ? "earlier file" : "new file",
                        moved ? "moved there" : "left alone")
                        << unnamed << earlier << moved;
    }
    void aFileNeverReplaced()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, earlier);
        QFETCH(bool, moved);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("备份.bak"));
        const QString never = dir.filePath(QStringLiteral("数据库.db"));
        QVERIFY(make(never, "database"));
        if (earlier)
            QVERIFY(make(target, "earlier"));
        const struct stat neverStat = statOf(never);
        struct Refused { };
        WholeFile::Options o = options(unnamed, [&](const WholeFile::Step& step) {
            if (step.what == FileStep::Rename && moved)
                return ::renameat2(AT_FDCWD, QFile::encodeName(never).constData(), AT_FDCWD,
                           QFile::encodeName(target).constData(), earlier ? RENAME_EXCHANGE : 0)
                        == 0
                    ? 0
                    : EIO;
            return 0;
        });
        o.replacing = [&](const struct stat& displaced) {
            if (displaced.st_dev == neverStat.st_dev && displaced.st_ino == neverStat.st_ino)
                throw Refused {};
        };
        bool refused = false;
        try {
            WholeFile file(target, std::move(o));
            file.writeAt("new", 0, 3);
            file.commit();
        } catch (const Refused&) {
            refused = true;
        }
        QCOMPARE(refused, moved);
        QStringList names { QStringLiteral("备份.bak") };
        if (earlier || !moved)
            names << QStringLiteral("数据库.db");
        names.sort();
        QCOMPARE(filesIn(dir.path()), names);
        if (moved) {
            QCOMPARE(bytesOf(target), QByteArray("database"));
            QCOMPARE(statOf(target).st_ino, neverStat.st_ino);
            if (earlier)
                QCOMPARE(bytesOf(never), QByteArray("earlier"));
        } else {
            QCOMPARE(bytesOf(target), QByteArray("new"));
            QCOMPARE(bytesOf(never), QByteArray("database"));
        }
    }

    // Only the work file's owner may read it while it is written; the
    // commit gives it the earlier file's mode, or a new file's: 0666 less
    // the umask.
    void modes_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<int>("earlier"); // -1: none
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        for (const bool unnamed : { true, false }) {
            const QString kind = unnamed ? QStringLiteral("unnamed, ") : QStringLiteral("named, ");
            QTest::newRow(qPrintable(kind + "over 0640")) << unnamed << 0640 << 022 << 0640;
            QTest::newRow(qPrintable(kind + "over 0604, umask 077")) << unnamed << 0604 << 077 << 0604;
            QTest::newRow(qPrintable(kind + "over 0666, umask 0")) << unnamed << 0666 << 0 << 0666;
            QTest::newRow(qPrintable(kind + "a new file, umask 022")) << unnamed << -1 << 022 << 0644;
            QTest::newRow(qPrintable(kind + "a new file, umask 0")) << unnamed << -1 << 0 << 0666;
            QTest::newRow(qPrintable(kind + "a new file, umask 077")) << unnamed << -1 << 077 << 0600;
        }
    }
    void modes()
    {
        QFETCH(bool, unnamed);
        QFETCH(int, earlier);
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        if (earlier >= 0)
            QVERIFY(make(target, "earlier", earlier));
        const mode_t own = ::umask(mode_t(mask));
        QStringList during;
        const QString refused = write(target, "new", unnamed, [&](const WholeFile::Step& step) {
            if (step.what == FileStep::Write)
                for (const QString& name : filesIn(dir.path()))
                    if (name != QStringLiteral("报表.pdf"))
                        during << name + u' ' + octal(statOf(dir.filePath(name)).st_mode & 0777);
            return 0;
        });
        ::umask(own);
        QCOMPARE(refused, QString());
        if (!unnamed) {
            QCOMPARE(during.size(), 1);
            QVERIFY2(during.first().endsWith(QStringLiteral(" 0600")), qPrintable(during.first()));
        } else {
            QCOMPARE(during, QStringList());
        }
        QCOMPARE(octal(statOf(target).st_mode & 0777), octal(mode));
        QCOMPARE(bytesOf(target), QByteArray("new"));
    }

    // A replaced file keeps its group where the user may set it: root, or a
    // user of that group (in a program of another user); another user's
    // file he may write is written all the same, with his own group.
    void keepsTheGroup_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("asNobody"); // written by user nobody, else root
        QTest::addColumn<bool>("member"); // nobody is a member of the file's group
        QTest::addColumn<int>("group"); // the file's group after the write
        for (const bool unnamed : { true, false }) {
            const QString kind = unnamed ? QStringLiteral("unnamed, ") : QStringLiteral("named, ");
            QTest::newRow(qPrintable(kind + "as root")) << unnamed << false << false << int(kUsers);
            QTest::newRow(qPrintable(kind + "as a user of the group")) << unnamed << true << true << int(kUsers);
            QTest::newRow(qPrintable(kind + "as a user of another group")) << unnamed << true << false << int(kNogroup);
        }
    }
    void keepsTheGroup()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, asNobody);
        QFETCH(bool, member);
        QFETCH(int, group);
        if (asNobody && ::geteuid() != 0)
            QSKIP("a program of another user needs root");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString folder = dir.filePath(QStringLiteral("共用"));
        const QString target = folder + QStringLiteral("/报表.pdf");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(make(target, "earlier", 0660));
        if (asNobody) {
            QVERIFY(setOwner(folder, kNobody, kNogroup));
            QVERIFY(setOwner(target, member ? kNobody : 0, kUsers));
            QVERIFY(member || ::chmod(QFile::encodeName(target).constData(), 0666) == 0);
        } else {
            QVERIFY(setOwner(target, 0, kUsers));
        }
        const int mode = int(statOf(target).st_mode & 0777);
        const QList<gid_t> groups = member ? QList<gid_t> { kUsers } : QList<gid_t> {};
        const auto run = [&] { return write(target, "new", unnamed).isEmpty() ? 0 : 1; };
        QCOMPARE(asNobody ? asUser(kNobody, kNogroup, groups, run) : run(), 0);
        QCOMPARE(bytesOf(target), QByteArray("new"));
        QCOMPARE(int(statOf(target).st_gid), group);
        QCOMPARE(octal(statOf(target).st_mode & 0777), octal(mode));
        QCOMPARE(filesIn(folder), QStringList { QStringLiteral("报表.pdf") });
    }

    // Every link of the path is followed as the system follows it — one
    // naming a folder too, relative ones from the folder they are in — but
    // a link in a shared folder only when it is the user's own or the
    // folder owner's: another user's link to the user's folder, planted in
    // /tmp, does not get the user's file there written.
    void linksInThePath_data()
    {
        QTest::addColumn<QString>("path"); // of the target, from the test's folder
        QTest::addColumn<uid_t>("linkOwner"); // of "共享/目录链"
        QTest::addColumn<bool>("followed");
        const uid_t own = ::geteuid();
        QTest::newRow("the user's folder link in a shared folder")
            << QStringLiteral("共享/目录链/报表.pdf") << own << true;
        QTest::newRow("the folder owner's folder link in a shared folder")
            << QStringLiteral("共享/目录链/报表.pdf") << kNobody << true;
        QTest::newRow("another user's folder link in a shared folder")
            << QStringLiteral("共享/目录链/报表.pdf") << kOther << false;
        QTest::newRow("another user's folder link, reached through a folder link of the user's")
            << QStringLiteral("入口/目录链/报表.pdf") << kOther << false;
        QTest::newRow("another user's folder link in a folder all may write")
            << QStringLiteral("公用/目录链/报表.pdf") << kOther << true;
        QTest::newRow("a relative folder link with \"..\"") << QStringLiteral("上一级/自己/报表.pdf") << own << true;
    }
    void linksInThePath()
    {
        QFETCH(QString, path);
        QFETCH(uid_t, linkOwner);
        QFETCH(bool, followed);
        if (::geteuid() != 0)
            QSKIP("another user's link needs root to be made");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString own = dir.filePath(QStringLiteral("我的"));
        QVERIFY(QDir().mkpath(own));
        const QString file = own + QStringLiteral("/报表.pdf");
        QVERIFY(make(file, "earlier"));
        for (const auto& [folder, mode] : { std::pair { "共享", 01777 }, std::pair { "公用", 0777 } }) {
            const QString shared = dir.filePath(QString::fromUtf8(folder));
            QVERIFY(QDir().mkpath(shared));
            QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode_t(mode)) == 0);
            QVERIFY(setOwner(shared, kNobody, kNogroup));
            QVERIFY(QFile::link(own, shared + QStringLiteral("/目录链")));
            QVERIFY(setOwner(shared + QStringLiteral("/目录链"), linkOwner, kNogroup));
        }
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("共享")), dir.filePath(QStringLiteral("入口"))));
        QVERIFY(QFile::link(QStringLiteral("../我的"), own + QStringLiteral("/自己")));
        QVERIFY(QFile::link(QStringLiteral("我的"), dir.filePath(QStringLiteral("上一级"))));
        const QString target = dir.filePath(path);
        const QString refused = write(target, "new");
        if (followed) {
            QCOMPARE(refused, QString());
            QCOMPARE(bytesOf(file), QByteArray("new"));
        } else {
            QCOMPARE(refused,
                kFailure.arg(QDir::toNativeSeparators(target), QStringLiteral("这是其他用户在共享文件夹中建立的链接"))
                    + u'。');
            QCOMPARE(bytesOf(file), QByteArray("earlier"));
        }
        QCOMPARE(filesIn(own), (QStringList { QStringLiteral("报表.pdf"), QStringLiteral("自己") }));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("共享/目录链"))).isSymLink());
    }

    // Without /proc (a system that does not show it, or a program shut off
    // from it) there is no way to name an unnamed work file: the write
    // takes a named one, and gives no name a writer could open it by (the
    // folder's would be looked up again); a new file gets the user's mode;
    // the umask, read by setting it where /proc does not show it, is as it
    // was; the unnamed file tried first is closed again.
    void withoutProc()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        const qsizetype open = openFiles();
        QString refused;
        QString path = QStringLiteral("not asked");
        mode_t after = 0;
        {
            PrivateMounts mounts;
            if (!mounts.isAvailable())
                QSKIP(qPrintable(mounts.why()));
            QVERIFY(mounts.tmpfs(QStringLiteral("/proc"), 1 << 20, true));
            QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/self")));
            const mode_t own = ::umask(027);
            try {
                WholeFile file(target, options());
                path = file.path();
                file.writeAt("new", 0, 3);
                file.commit();
            } catch (const RefusalError& e) {
                refused = e.refusal().text;
            }
            after = ::umask(own);
        }
        QCOMPARE(refused, QString());
        QCOMPARE(path, QString());
        QCOMPARE(octal(int(after)), octal(027));
        QCOMPARE(bytesOf(target), QByteArray("new"));
        QCOMPARE(octal(statOf(target).st_mode & 0777), octal(0640));
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
        QCOMPARE(openFiles(), open);
    }

    // A writable file in a folder that takes no new file, when the
    // temporary folder takes none either: refused, and nothing of the write
    // stays open.
    void noFolderTakesAWorkFile_data() { forBothKinds(); }
    void noFolderTakesAWorkFile()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        QTemporaryDir temporary;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(target, "earlier"));
        const QByteArray ownTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        QVERIFY(::chmod(QFile::encodeName(temporary.path()).constData(), 0555) == 0);
        const qsizetype open = openFiles();
        QString refused;
        {
            FolderFault readOnly(FolderFault::Kind::ReadOnlyFolder, dir.path());
            QVERIFY(readOnly.arm());
            refused = write(target, "new", unnamed);
        }
        const qsizetype left = openFiles();
        ::chmod(QFile::encodeName(temporary.path()).constData(), 0700);
        ownTemporary.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", ownTemporary);
        QCOMPARE(refused, kept(target, QStringLiteral("没有写入权限")));
        QCOMPARE(left, open);
        QCOMPARE(bytesOf(target), QByteArray("earlier"));
        QCOMPARE(filesIn(temporary.path()), QStringList());
    }

    // The file copied into is the one examined: a target put in its place
    // by someone else before the copy-in is not written.
    void aTargetReplacedBeforeTheCopyIn_data() { forBothKinds(); }
    void aTargetReplacedBeforeTheCopyIn()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(target, "earlier"));
        const QString told = write(target, "new", unnamed, [&](const WholeFile::Step& step) {
            if (step.what != FileStep::Rename)
                return 0;
            // Another program's file takes the target's place, and the
            // folder refuses the rename, as a shared folder does.
            const QString other = dir.filePath(QStringLiteral("其他.pdf"));
            if (!make(other, "another's")
                || ::rename(QFile::encodeName(other).constData(), QFile::encodeName(target).constData()) != 0)
                return EIO;
            return EPERM;
        });
        QCOMPARE(told, kept(target, fileErrorText(ESTALE, FileStep::Reopen)));
        QCOMPARE(bytesOf(target), QByteArray("another's"));
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
    }

    // The folder owner's file in a shared folder (mode 1777, as /tmp) that
    // the user may write: the folder refuses the rename over it, so the work
    // file is copied in; the file keeps its owner, inode and mode.
    void anotherUsersFileInASharedFolder_data() { forBothKinds(); }
    void anotherUsersFileInASharedFolder()
    {
        QFETCH(bool, unnamed);
        if (::geteuid() != 0)
            QSKIP("a program of another user needs root");
        QTemporaryDir dir;
        const QString folder = sharedFolder(dir, 01777);
        const QString target = folder + QStringLiteral("/报表.pdf");
        QVERIFY(make(target, content(5000, 'e'), 0666));
        const struct stat before = statOf(target);
        const QByteArray written = content(3000, 'n');
        QCOMPARE(asUser(kNobody, kNogroup, {}, [&] { return write(target, written, unnamed).isEmpty() ? 0 : 1; }), 0);
        QVERIFY(bytesOf(target) == written);
        const struct stat after = statOf(target);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(octal(after.st_mode & 0777), octal(0666));
        QCOMPARE(filesIn(folder), QStringList { QStringLiteral("报表.pdf") });
    }

    // A file found under the name in a shared folder — one others may write
    // in, world or group, with the sticky bit — that is neither the user's
    // nor the folder owner's may have been put there for the user's bytes to
    // go into: refused before anything is written, as his link is, and it
    // stays as it was. The user's own file and the folder owner's are
    // written; so is a third user's file in a folder without the sticky bit,
    // where nothing keeps the user from replacing it. A third user's FIFO or
    // socket there is told as what it is, with no word of an earlier file.
    void othersFilesInASharedFolder_data()
    {
        QTest::addColumn<int>("folderMode"); // the folder is root's, of group nogroup
        QTest::addColumn<uint>("owner"); // of the file found; the writer is nobody
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("refused"); // the message's end; empty: written
        const QString kept = QStringLiteral("这是其他用户在共享文件夹中建立的文件）%1").arg(keptEnding);
        QTest::newRow("world-writable and sticky, a third user's file")
            << 01777 << uint(kOther) << int(S_IFREG) << kept;
        QTest::newRow("group-writable and sticky, a third user's file")
            << 01770 << uint(kOther) << int(S_IFREG) << kept;
        QTest::newRow("world-writable and sticky, a third user's FIFO")
            << 01777 << uint(kOther) << int(S_IFIFO) << QStringLiteral("这是其他用户在共享文件夹中建立的管道）。");
        QTest::newRow("group-writable and sticky, a third user's socket")
            << 01770 << uint(kOther) << int(S_IFSOCK) << QStringLiteral("这是其他用户在共享文件夹中建立的套接字）。");
        QTest::newRow("world-writable and sticky, the folder owner's file") << 01777 << 0u << int(S_IFREG) << QString();
        QTest::newRow("world-writable and sticky, the user's own file")
            << 01777 << uint(kNobody) << int(S_IFREG) << QString();
        QTest::newRow("group-writable, not sticky, a third user's file")
            << 0770 << uint(kOther) << int(S_IFREG) << QString();
    }
    void othersFilesInASharedFolder()
    {
        QFETCH(int, folderMode);
        QFETCH(uint, owner);
        QFETCH(int, type);
        QFETCH(QString, refused);
        if (::geteuid() != 0)
            QSKIP("a program of another user needs root");
        QTemporaryDir dir;
        const QString folder = sharedFolder(dir, mode_t(folderMode));
        const QString target = folder + QStringLiteral("/报表.pdf");
        const QByteArray earlier = content(5000, 'e');
        if (type == S_IFREG)
            QVERIFY(make(target, earlier, 0666));
        else
            QVERIFY(::mknod(QFile::encodeName(target).constData(), mode_t(type) | 0666, 0) == 0);
        QVERIFY(setOwner(target, uid_t(owner), kNogroup));
        const struct stat before = statOf(target);
        const QByteArray written = content(3000, 'n');
        const QString expected = refused.isEmpty()
            ? QString()
            : QStringLiteral("文件“%1”未能写成（").arg(QDir::toNativeSeparators(target)) + refused;
        QCOMPARE(asUser(kNobody, kNogroup, {}, [&] { return write(target, written) == expected ? 0 : 1; }), 0);
        if (type == S_IFREG)
            QVERIFY(bytesOf(target) == (refused.isEmpty() ? written : earlier));
        if (!refused.isEmpty()) {
            QCOMPARE(statOf(target).st_ino, before.st_ino);
            QCOMPARE(statOf(target).st_uid, before.st_uid);
            QCOMPARE(statOf(target).st_mode, before.st_mode);
        }
        QCOMPARE(filesIn(folder), QStringList { QStringLiteral("报表.pdf") });
    }

    // A name that stands for a FIFO, a socket or a device is no file to
    // write: refused before anything is opened for writing (a FIFO would
    // keep the writer waiting for a reader), and it stays what it was. No
    // earlier file is said to be changed or kept.
    void notARegularFile_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("a FIFO") << int(S_IFIFO);
        QTest::newRow("a socket") << int(S_IFSOCK);
        QTest::newRow("a device") << int(S_IFCHR);
    }
    void notARegularFile()
    {
        QFETCH(int, type);
        if (type == S_IFCHR && ::geteuid() != 0)
            QSKIP("a device needs root to be made");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        // The device is /dev/null's.
        QVERIFY(::mknod(QFile::encodeName(target).constData(), mode_t(type) | 0666, type == S_IFCHR ? makedev(1, 3) : 0)
            == 0);
        const struct stat before = statOf(target);
        QCOMPARE(write(target, "new"), kFailure.arg(target, QStringLiteral("这不是普通文件")) + u'。');
        const struct stat after = statOf(target);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
    }

    // A new file under a name the writer chooses (nextName): made by a link
    // that fails where anything has the name, a file, a FIFO, a link to the
    // user's own file or to no file yet, whether it stood there from the
    // start or came just before the link; the next name is tried then. What
    // stood there, and the file a link names, stay as they were, and the
    // folder holds no work file.
    void aChosenNameReplacesNothing_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QString>("planted"); // at 报表.xlsx
        QTest::addColumn<bool>("atTheLink"); // else before the write starts
        QTest::addColumn<QString>("made");
        for (const bool unnamed : { true, false }) {
            const QString kind = unnamed ? QStringLiteral("unnamed, ") : QStringLiteral("named, ");
            QTest::newRow(qPrintable(kind + QStringLiteral("a free name")))
                << unnamed << QString() << false << QStringLiteral("报表.xlsx");
            for (const QString& planted : { QStringLiteral("file"), QStringLiteral("FIFO"),
                     QStringLiteral("link to the user's file"), QStringLiteral("link to no file") })
                for (const bool atTheLink : { false, true })
                    QTest::newRow(qPrintable(kind + planted + (atTheLink ? QStringLiteral(" at the link") : QString())))
                        << unnamed << planted << atTheLink << QStringLiteral("报表(2).xlsx");
            QTest::newRow(qPrintable(kind + QStringLiteral("the second name taken too")))
                << unnamed << QStringLiteral("file and second") << true << QStringLiteral("报表(3).xlsx");
        }
    }
    void aChosenNameReplacesNothing()
    {
        QFETCH(bool, unnamed);
        QFETCH(QString, planted);
        QFETCH(bool, atTheLink);
        QFETCH(QString, made);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("导出"));
        const QString elsewhere = dir.filePath(QStringLiteral("我的"));
        QVERIFY(QDir().mkdir(folder) && QDir().mkdir(elsewhere));
        const QString notes = elsewhere + QStringLiteral("/笔记.txt");
        QVERIFY(make(notes, "用户的笔记"));
        const QString first = folder + QStringLiteral("/报表.xlsx");
        const auto plant = [&] {
            const QByteArray at = QFile::encodeName(first);
            if (planted == QLatin1String("file") || planted == QLatin1String("file and second"))
                return make(first, "earlier")
                    && (planted == QLatin1String("file") || make(folder + QStringLiteral("/报表(2).xlsx"), "second"));
            if (planted == QLatin1String("FIFO"))
                return ::mkfifo(at.constData(), 0666) == 0;
            if (planted == QLatin1String("link to the user's file"))
                return QFile::link(notes, first);
            return QFile::link(elsewhere + QStringLiteral("/新的.xlsx"), first);
        };
        if (!planted.isEmpty() && !atTheLink)
            QVERIFY(plant());
        WholeFile::Options chosen = options(unnamed, [&](const WholeFile::Step& step) {
            const FileStep naming = unnamed ? FileStep::Link : FileStep::Rename;
            if (!planted.isEmpty() && atTheLink && step.what == naming && !QFileInfo::exists(first)
                && !QFileInfo(first).isSymLink())
                plant();
            return 0;
        });
        chosen.nextName = [](int n) { return QStringLiteral("报表(%1).xlsx").arg(n); };
        const struct stat standing = statOf(first);
        QString target;
        try {
            WholeFile file(first, chosen);
            file.writeAt("new", 0, 3);
            file.commit();
            target = file.target();
        } catch (const RefusalError& e) {
            QFAIL(qPrintable(e.refusal().text));
        }
        QCOMPARE(target, folder + u'/' + made);
        QCOMPARE(bytesOf(target), QByteArray("new"));
        QCOMPARE(bytesOf(notes), QByteArray("用户的笔记"));
        QVERIFY(!QFileInfo::exists(elsewhere + QStringLiteral("/新的.xlsx")));
        if (!planted.isEmpty()) {
            const struct stat after = statOf(first);
            if (!atTheLink)
                QCOMPARE(after.st_ino, standing.st_ino);
            QCOMPARE(after.st_mode & S_IFMT,
                planted == QLatin1String("FIFO")  ? mode_t(S_IFIFO)
                    : planted.startsWith(u"link") ? mode_t(S_IFLNK)
                                                  : mode_t(S_IFREG));
            if (planted.startsWith(u"file"))
                QCOMPARE(bytesOf(first), QByteArray("earlier"));
        }
        QStringList after = filesIn(folder);
        QCOMPARE(after.removeAll(made), qsizetype(1));
        for (const QString& name : std::as_const(after))
            QVERIFY2(name.startsWith(QStringLiteral("报表")), qPrintable(name));
    }

    // A program started while a file is written (the desktop's opener, a
    // printer's command) gets none of the writer's descriptors: neither the
    // folders the walk holds, nor the work file.
    void aChildStartedMeanwhileHoldsNothing_data() { forBothKinds(); }
    void aChildStartedMeanwhileHoldsNothing()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        QTemporaryDir listing;
        const QString folder = dir.filePath(QStringLiteral("报表/本月"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/报表.pdf");
        const QString held = listing.filePath(QStringLiteral("held.txt"));
        QString refused = write(target, content(3000, 'n'), unnamed, [&](const WholeFile::Step& step) {
            if (step.what == FileStep::Write && step.at == 0)
                std::system(qPrintable(QStringLiteral("ls -l /proc/self/fd/ > '%1'").arg(held)));
            return 0;
        });
        QCOMPARE(refused, QString());
        const QByteArray seen = bytesOf(held);
        QVERIFY2(seen.contains("/proc/"), seen.constData()); // the listing itself
        QVERIFY2(!seen.contains(QFile::encodeName(dir.path())), seen.constData());
    }

    // A named work file made in the temporary folder, where the target's
    // folder takes no new file, is its owner's alone while it is written,
    // whatever the umask.
    void aNamedWorkFileElsewhereIsTheOwners()
    {
        QTemporaryDir dir;
        QTemporaryDir temporary;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(target, "earlier"));
        const QByteArray ownTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const mode_t own = ::umask(0);
        QStringList seen;
        QString refused;
        {
            FolderFault readOnly(FolderFault::Kind::ReadOnlyFolder, dir.path());
            QVERIFY(readOnly.arm());
            refused = write(target, "new", false, [&](const WholeFile::Step& step) {
                if (step.what == FileStep::Write && !step.intoTarget)
                    for (const QString& name : filesIn(temporary.path()))
                        seen << name + u' ' + octal(statOf(temporary.filePath(name)).st_mode & 0777);
                return 0;
            });
        }
        ::umask(own);
        ownTemporary.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", ownTemporary);
        QCOMPARE(refused, QString());
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.constFirst().startsWith(QStringLiteral(".报表.pdf.vrmx-")), qPrintable(seen.constFirst()));
        QVERIFY2(seen.constFirst().endsWith(QStringLiteral(" 0600")), qPrintable(seen.constFirst()));
        QCOMPARE(bytesOf(target), QByteArray("new"));
        QCOMPARE(filesIn(temporary.path()), QStringList());
    }

    // A file that must stay its owner's alone (the backup), copied into the
    // user's own file of a folder that takes no new file: the file is 0600
    // before the new bytes go in and stays so; when the copy fails, the
    // earlier bytes and the earlier mode come back. The file of a shared
    // folder's owner keeps the mode he gave it.
    void ownerOnlyCopiedIn_data()
    {
        QTest::addColumn<bool>("others"); // another user's file in a shared folder, else the user's own
        QTest::addColumn<bool>("failing"); // the copy in fails
        QTest::addColumn<int>("during"); // the mode as the new bytes go in
        QTest::addColumn<int>("mode"); // at the end
        QTest::newRow("the user's own file") << false << false << 0600 << 0600;
        QTest::newRow("the user's own file, the copy failing") << false << true << 0600 << 0644;
        QTest::newRow("the folder owner's file in a shared folder") << true << false << 0666 << 0666;
    }
    void ownerOnlyCopiedIn()
    {
        QFETCH(bool, others);
        QFETCH(bool, failing);
        QFETCH(int, during);
        QFETCH(int, mode);
        if (others && ::geteuid() != 0)
            QSKIP("a program of another user needs root");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString folder = dir.filePath(QStringLiteral("备份"));
        const QString target = folder + QStringLiteral("/仓库管理备份.bak");
        QVERIFY(QDir().mkdir(folder));
        const QByteArray earlier = content(5000, 'e');
        QVERIFY(make(target, earlier, others ? 0666 : 0644));
        const ino_t inode = statOf(target).st_ino;
        const QByteArray written = content(3000, 'n');
        int seen = -1;
        const auto run = [&] {
            WholeFile::Options backup = options(true, [&](const WholeFile::Step& step) {
                if (step.intoTarget && step.what == FileStep::Write && !step.restoring && step.at == 0)
                    seen = int(statOf(target).st_mode & 0777);
                return failing && step.intoTarget && step.what == FileStep::Sync && !step.restoring ? EIO : 0;
            });
            backup.ownerOnly = true;
            try {
                WholeFile file(target, std::move(backup));
                file.writeAt(written, 0, written.size());
                file.commit();
            } catch (const RefusalError& e) {
                return e.refusal().text == kept(target, QStringLiteral("磁盘读写出错")) ? 1 : 2;
            }
            return seen == during ? 0 : 3;
        };
        if (others) {
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 01777) == 0);
            QCOMPARE(asUser(kNobody, kNogroup, {}, run), 0);
        } else {
            FolderFault readOnly(FolderFault::Kind::ReadOnlyFolder, folder);
            QVERIFY(readOnly.arm());
            QCOMPARE(run(), failing ? 1 : 0);
            QCOMPARE(octal(seen), octal(during));
        }
        QVERIFY(bytesOf(target) == (failing ? earlier : written));
        QCOMPARE(statOf(target).st_ino, inode);
        QCOMPARE(octal(statOf(target).st_mode & 0777), octal(mode));
        QCOMPARE(filesIn(folder), QStringList { QStringLiteral("仓库管理备份.bak") });
    }

    // A chain of links is followed as far as the system follows one, 40
    // links; the 41st is refused as the system refuses it, and the file at
    // the chain's end stays as it was.
    void aChainOfLinks_data()
    {
        QTest::addColumn<int>("links");
        QTest::newRow("40 links") << 40;
        QTest::newRow("41 links") << 41;
    }
    void aChainOfLinks()
    {
        QFETCH(int, links);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(file, "earlier"));
        const auto link = [&](int i) { return dir.filePath(QStringLiteral("链%1").arg(i)); };
        for (int i = 0; i < links; ++i) {
            const QString next = i + 1 < links ? QStringLiteral("链%1").arg(i + 1) : QStringLiteral("报表.pdf");
            QVERIFY(QFile::link(next, link(i)));
        }
        const QString target = link(0);
        // The system's own answer, for the same path.
        const bool systemFollows = QFile(target).open(QIODevice::ReadOnly);
        const QString refused = write(target, "new");
        if (links <= 40) {
            QVERIFY(systemFollows);
            QCOMPARE(refused, QString());
            QCOMPARE(bytesOf(file), QByteArray("new"));
        } else {
            QVERIFY(!systemFollows);
            QCOMPARE(refused,
                kFailure.arg(QDir::toNativeSeparators(target), QStringLiteral("路径中的链接太多或绕成了圈")) + u'。');
            QCOMPARE(bytesOf(file), QByteArray("earlier"));
        }
        QVERIFY(QFileInfo(target).isSymLink());
        QCOMPARE(filesIn(dir.path()).size(), links + 1);
    }

    // ".." after a link is the parent of the folder the link reached, as the
    // system and the shell take it, not the name before it in the text:
    // "mine/../x.pdf", mine a link to elsewhere/sub, is elsewhere/x.pdf.
    void dotDotAfterALink_data()
    {
        QTest::addColumn<QString>("linkText"); // of "mine"
        QTest::addColumn<QString>("path"); // of the target, from the test's folder
        QTest::addColumn<QString>("landed"); // where the file is, from the test's folder
        QTest::newRow("a relative link") << QStringLiteral("elsewhere/sub") << QStringLiteral("mine/../x.pdf")
                                         << QStringLiteral("elsewhere/x.pdf");
        QTest::newRow("an absolute link")
            << QStringLiteral("/elsewhere/sub") << QStringLiteral("mine/../x.pdf") << QStringLiteral("elsewhere/x.pdf");
        QTest::newRow("down again") << QStringLiteral("elsewhere/sub") << QStringLiteral("mine/../sub/x.pdf")
                                    << QStringLiteral("elsewhere/sub/x.pdf");
        QTest::newRow("twice up") << QStringLiteral("elsewhere/sub") << QStringLiteral("mine/../../elsewhere/x.pdf")
                                  << QStringLiteral("elsewhere/x.pdf");
    }
    void dotDotAfterALink()
    {
        QFETCH(QString, linkText);
        QFETCH(QString, path);
        QFETCH(QString, landed);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("elsewhere/sub")));
        const QString link = linkText.startsWith(u'/') ? dir.path() + linkText : linkText;
        QVERIFY(QFile::link(link, dir.filePath(QStringLiteral("mine"))));
        const QString target = dir.filePath(path);
        QCOMPARE(write(target, "new"), QString());
        QCOMPARE(bytesOf(dir.filePath(landed)), QByteArray("new"));
        // The system reads the file back by the same path.
        QCOMPARE(bytesOf(target), QByteArray("new"));
        QStringList tree;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            tree << QDir(dir.path()).relativeFilePath(it.next());
        QCOMPARE(tree, QStringList { landed });
    }

    // Another user swaps his folder "sw" in a shared folder for his link to
    // the user's folder, in a loop, while the user saves workbooks into
    // "sw": each one lands in his folder or is refused for his link, none in
    // the user's folder, whatever the system's protected-links setting.
    void aFolderSwappedForALink_data() { ProtectedLinks::addRows(); }
    void aFolderSwappedForALink()
    {
        QFETCH(int, protect);
        const ProtectedLinks setting(protect);
        if (const QString why = setting.whyNot(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        QTemporaryDir exported;
        const QString workbook = exported.filePath(QStringLiteral("导出.xlsx"));
        QVERIFY(make(workbook, content(20000, 'w')));
        SwappedFolderLink race(dir.path(), kOther, kOther);
        QVERIFY(race.isRunning());
        QTRY_VERIFY(race.swaps() > 0);
        const quint64 before = race.swaps();
        QStringList written;
        QStringList wrong;
        constexpr int Saves = 300;
        for (int i = 0; i < Saves; ++i) {
            const QString name = QStringLiteral("工作簿%1.xlsx").arg(i);
            const QString target = race.target(name);
            try {
                // As the export's save writes the workbook where the user chose.
                WholeFile file(target, options());
                file.copyFrom(workbook);
                file.commit();
                written << name;
            } catch (const RefusalError& e) {
                if (e.refusal().text
                    != kFailure.arg(QDir::toNativeSeparators(target), fileErrorText(EACCES, FileStep::FollowLink))
                        + u'。')
                    wrong << e.refusal().text;
            }
        }
        const quint64 during = race.swaps() - before;
        race.stop();
        QVERIFY2(during > 0, "no swap while the workbooks were saved");
        QCOMPARE(wrong, QStringList());
        QCOMPARE(filesIn(race.mine()), QStringList());
        written.sort();
        QCOMPARE(filesIn(race.hisFolder()), written);
        for (const QString& name : std::as_const(written))
            QVERIFY(bytesOf(race.hisFolder() + u'/' + name) == bytesOf(workbook));
    }
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "TestWholeFile.moc"
