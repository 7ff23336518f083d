// A file written whole or not at all (the writer behind every PDF and the
// workbook's save): the reasons it gives, its work files and what killed
// writes left of them, names as long as a folder takes, and the copy into a
// writable file of a folder that takes no new file, with its failures.
#include "core/FileErrors.h"
#include "core/Refusal.h"
#include "core/WholeFile.h"
#include "support/FileFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vrmx;
using namespace vrmx::test;

namespace {

const QString kFailure = QStringLiteral("文件“%1”未能写成（%2）");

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

// Writes `bytes` as the target's new content; the refusal's text, or empty.
QString write(const QString& target, const QByteArray& bytes, WholeFile::Options options = {})
{
    options.failure = kFailure;
    options.title = QStringLiteral("错误提示");
    try {
        WholeFile file(target, options);
        file.writeAt(bytes, 0, bytes.size());
        file.commit();
    } catch (const RefusalError& e) {
        return e.refusal().text;
    }
    return QString();
}

QString kept(const QString& target, const QString& why)
{
    return kFailure.arg(QDir::toNativeSeparators(target), why) + QStringLiteral("，原有的文件没有改动。");
}

} // namespace

class TestWholeFile : public QObject {
    Q_OBJECT
private slots:
    // Every reason a write can meet is told in Chinese: no Latin letter,
    // not the system's text.
    void reasonsAreChinese_data()
    {
        QTest::addColumn<int>("error");
        for (const int e : { ENOENT, ENOTDIR, ENAMETOOLONG, EISDIR, ENOTEMPTY, ELOOP, EACCES, EPERM, EROFS, ENOSPC,
                 EDQUOT, EFBIG, EOVERFLOW, EIO, EMFILE, ENFILE, ENOMEM, EBUSY, ETXTBSY, EAGAIN, EEXIST, EXDEV, EINVAL,
                 EMLINK, ENXIO, ENODEV, EOPNOTSUPP, ESTALE, ETIMEDOUT, ENOTCONN, EINTR })
            QTest::newRow(::strerrorname_np(e)) << e;
    }
    void reasonsAreChinese()
    {
        QFETCH(int, error);
        const QString text = fileErrorText(error);
        QVERIFY(!text.isEmpty());
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(text));
    }

    // Whether the writer's work file has a name: none while it is written
    // (the folder shows the earlier file alone), or, where the system has
    // no unnamed files, a hidden one locked by the write.
    void theWorkFile_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed") << true;
        QTest::newRow("named") << false;
    }
    void theWorkFile()
    {
        QFETCH(bool, unnamed);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(make(target, "earlier"));
        WholeFile file(target, { kFailure, QString(), unnamed, {} });
        QCOMPARE(file.path().startsWith(QStringLiteral("/proc/self/fd/")), unnamed);
        const QStringList during = filesIn(dir.path());
        if (unnamed) {
            QCOMPARE(during, QStringList { QStringLiteral("报表.pdf") });
        } else {
            QCOMPARE(during.size(), 2);
            QVERIFY2(
                QRegularExpression(QStringLiteral("^\\.报表\\.pdf\\.[A-Za-z0-9]{6}$")).match(during.first()).hasMatch(),
                qPrintable(during.first()));
            const int other = ::open(QFile::encodeName(dir.filePath(during.first())).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(other >= 0);
            QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
            ::close(other);
        }
        file.writeAt("new", 0, 3);
        file.commit();
        QCOMPARE(bytesOf(target), QByteArray("new"));
        QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("报表.pdf") });
    }

    // What a write removes beside its target first: work files of the
    // target's naming that no running write holds (left by killed writes,
    // also the name a write gives its unnamed work file just before the
    // rename); files of other names, a running write's work file, folders
    // and links stay. A name ending in "/" is a folder, "@" a link.
    void strays_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<bool>("firstHeld"); // by a running write
        QTest::addColumn<QStringList>("kept");
        const QString w = QStringLiteral(".报表.pdf.");
        const QStringList others { w + QStringLiteral("a1B2c"), w + QStringLiteral("a1B2c3d"),
            w + QStringLiteral("a1B2c3-journal"), w + QStringLiteral("a1_2c3"), QStringLiteral(".报表.xlsx.a1B2c3"),
            QStringLiteral("报表.pdf.a1B2c3"), QStringLiteral("说明.txt") };
        for (const bool unnamed : { true, false }) {
            const QString kind = unnamed ? QStringLiteral("unnamed: ") : QStringLiteral("named: ");
            QTest::newRow(qPrintable(kind + QStringLiteral("a work file")))
                << unnamed << QStringList { w + QStringLiteral("a1B2c3") } << false << QStringList();
            QTest::newRow(qPrintable(kind + QStringLiteral("two work files")))
                << unnamed << QStringList { w + QStringLiteral("a1B2c3"), w + QStringLiteral("ZZZZZZ") } << false
                << QStringList();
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
                QVERIFY(make(dir.filePath(name), "x"));
        }
        int holding = -1;
        if (firstHeld) {
            holding = ::open(QFile::encodeName(dir.filePath(made.first())).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(holding >= 0 && ::flock(holding, LOCK_EX | LOCK_NB) == 0);
        }
        const QString refused = write(target, "new", { QString(), QString(), unnamed, {} });
        if (holding >= 0)
            ::close(holding);
        QCOMPARE(refused, QString());
        QStringList expected = kept;
        expected << QStringLiteral("报表.pdf");
        expected.sort();
        QCOMPARE(filesIn(dir.path()), expected);
        QCOMPARE(bytesOf(target), QByteArray("new"));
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
        const QString refused = write(target, "new", { QString(), QString(), unnamed, {} });
        QCOMPARE(refused, QString());
        QCOMPARE(bytesOf(target), QByteArray("new"));
        QCOMPARE(filesIn(dir.path()), QStringList { name });
        if (!unnamed) {
            WholeFile file(target, { kFailure, QString(), false, {} });
            const QString work = QFileInfo(file.path()).fileName();
            QVERIFY2(work.toUtf8().size() <= NAME_MAX, qPrintable(work));
            QCOMPARE(QString::fromUtf8(work.toUtf8()), work); // whole characters
            QVERIFY2(work.startsWith(u'.' + name.first(40)), qPrintable(work));
        }
    }

    // A writable file in a folder that takes no new file (its permissions,
    // or a read-only mount with the file mounted writable on it): written in
    // place, the new bytes over the earlier ones, the rest cut off; it keeps
    // its inode and mode. A write that fails there has the earlier bytes
    // written back, and the message says whether they are.
    void copiedIntoAFileOfAFolderThatTakesNone_data()
    {
        QTest::addColumn<bool>("mounted"); // a read-only mount, else permissions
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<qint64>("failingFrom"); // the first byte whose write fails; -1: none
        QTest::addColumn<bool>("failingBack"); // writing the earlier bytes back fails too
        QTest::addColumn<QString>("ending"); // of the message; empty: written
        const QByteArray small = content(100, 'a');
        const QByteArray large = content(3 << 20, 'b');
        const QByteArray other = content(3 << 20, 'c');
        const QString unchanged = QStringLiteral("，原有的文件没有改动。");
        const QString lost = QStringLiteral("，原有的文件已被改写，未能恢复。");
        QTest::newRow("longer") << false << small << large << qint64(-1) << false << QString();
        QTest::newRow("shorter") << false << large << small << qint64(-1) << false << QString();
        QTest::newRow("on a read-only mount") << true << large << small << qint64(-1) << false << QString();
        QTest::newRow("the first write fails") << false << large << other << qint64(0) << false << unchanged;
        QTest::newRow("a later write fails") << false << large << other << qint64(1 << 20) << false << unchanged;
        QTest::newRow("a later write fails, growing")
            << false << small << large << qint64(2 << 20) << false << unchanged;
        QTest::newRow("the earlier bytes cannot be written back")
            << false << large << other << qint64(1 << 20) << true << lost;
    }
    void copiedIntoAFileOfAFolderThatTakesNone()
    {
        QFETCH(bool, mounted);
        QFETCH(QByteArray, earlier);
        QFETCH(QByteArray, written);
        QFETCH(qint64, failingFrom);
        QFETCH(bool, failingBack);
        QFETCH(QString, ending);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("只读"));
        const QString target = folder + QStringLiteral("/报表.pdf");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(make(target, earlier, 0640));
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
            WholeFile::Options options;
            options.copyInFault = [&](qint64 at, bool restoring) {
                return failingFrom >= 0 && at >= (restoring ? 0 : failingFrom) && (!restoring || failingBack) ? EIO : 0;
            };
            refused = write(target, written, options);
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (ending.isEmpty()) {
            QCOMPARE(refused, QString());
            QVERIFY(bytesOf(target) == written);
        } else {
            QCOMPARE(refused, kFailure.arg(target, QStringLiteral("磁盘读写出错")) + ending);
            QCOMPARE(bytesOf(target) == earlier, !failingBack);
        }
        QCOMPARE(statOf(target).st_ino, inode);
        QCOMPARE(int(statOf(target).st_mode & 0777), 0640);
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
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "TestWholeFile.moc"
