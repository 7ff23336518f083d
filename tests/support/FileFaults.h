#pragma once

// Ways a test makes the system refuse a file the program writes, as a user
// meets them, also when the tests run as root: a file-size limit, the file
// permissions a plain user is held to, file systems of its own (a small one
// that fills, a read-only one), and another user's process.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <sys/resource.h>
#include <sys/types.h>

namespace vrmx::test {

// The size of file this process may write, lowered while it lives: a write
// beyond it fails with EFBIG (SIGXFSZ, which would end the process, ignored
// meanwhile). Both are set back whatever happens.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_own {};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

// While it lives, the calling thread is held to the files' permissions as a
// plain user is: root's power to write and search past them (the
// capabilities DAC_OVERRIDE, DAC_READ_SEARCH and FOWNER) leaves its
// effective set and comes back at the end. Then a file of mode 0444 is not
// written, nor a folder of mode 0555. Does nothing for a plain user.
class HeldToPermissions {
public:
    HeldToPermissions();
    ~HeldToPermissions();
    HeldToPermissions(const HeldToPermissions&) = delete;
    HeldToPermissions& operator=(const HeldToPermissions&) = delete;
    bool isHeld() const { return m_held; }

private:
    quint32 m_effective[2] {};
    bool m_dropped = false;
    bool m_held = false;
};

// A PDF file name of `bytes` bytes in UTF-8: ideographs (three bytes each),
// as many "x" as make up the rest, ".pdf". A folder takes names of up to
// 255 bytes.
QString pdfNameOfBytes(int bytes);

// Fills the disk of `folder` up with a file "占满.bin" there: what is
// written there next meets a full disk.
bool fillUp(const QString& folder);

// File systems of the test's own: the calling thread (a test's main thread,
// which writes the files and starts the programs that read them) moves once
// into a mount namespace of its own, where what is mounted here is seen by
// nothing else and goes with the process. What a PrivateMounts mounted is
// unmounted when it goes. Mounting needs root (CAP_SYS_ADMIN): without it
// isAvailable() is false and why() says so, for QSKIP.
class PrivateMounts {
public:
    PrivateMounts();
    ~PrivateMounts();
    PrivateMounts(const PrivateMounts&) = delete;
    PrivateMounts& operator=(const PrivateMounts&) = delete;

    bool isAvailable() const { return m_why.isEmpty(); }
    const QString& why() const { return m_why; }

    // An empty tmpfs of `bytes` on `folder`, read-only when asked.
    bool tmpfs(const QString& folder, qint64 bytes, bool readOnly = false);
    // `from` seen at `to` too (a folder on a folder, a file on a file),
    // read-only when asked.
    bool bind(const QString& from, const QString& to, bool readOnly);

private:
    QString m_why;
    QStringList m_mounted;
};

// A fault that a file written into `folder` meets, as the user meets it:
// - FullDisk: a small file system of `bytes` on the folder, mounted when
//   the object is made (files put there before stay), filled up by arm();
// - SizeLimit: the file-size limit lowered to `bytes` (FileSizeLimit);
// - ReadOnlyFolder: the folder's mode 0555, the thread held to permissions;
// - ReadOnlyDisk: the folder mounted read-only on itself.
// disarm() (or the object's end) gives back the limit and the folder's
// mode and lets the thread past permissions again; mounts go at the end.
class FolderFault {
public:
    enum class Kind { FullDisk, SizeLimit, ReadOnlyFolder, ReadOnlyDisk };
    FolderFault(Kind kind, const QString& folder, qint64 bytes = 0);
    ~FolderFault();
    FolderFault(const FolderFault&) = delete;
    FolderFault& operator=(const FolderFault&) = delete;

    // Why this fault cannot be made here (for QSKIP); empty when it can.
    QString unavailable() const;
    // Brings the fault on; false when it could not be brought.
    bool arm();
    void disarm();

private:
    Kind m_kind;
    QString m_folder;
    qint64 m_bytes;
    std::optional<PrivateMounts> m_mounts; // for the disks' faults alone
    bool m_mounted = false;
    std::optional<FileSizeLimit> m_limit;
    std::optional<HeldToPermissions> m_held;
    int m_folderMode = -1; // to give back
};

// Runs `work` in a child process as user `uid` of group `gid` and of the
// supplementary `groups` alone, as another user runs the program: its
// result is the child's exit code; -1 when the child could not become that
// user or did not end normally. Needs root.
int asUser(uid_t uid, gid_t gid, const QList<gid_t>& groups, const std::function<int()>& work);

// A save that spills pages into the database `path` and is killed before
// its commit, run as user `uid` (asUser) through the engine's own files: its
// journal stays beside the file, which holds part of what the save wrote.
// True where it was left so.
bool killedSave(const QString& path, uid_t uid, gid_t gid, const QList<gid_t>& groups);

// Another user's program that exchanges two names of a folder in a loop
// (renameat2 with RENAME_EXCHANGE: at every moment each name is there), as
// one who races a writer between its check of a path and its use: a folder
// of his own and his link to the user's folder, say. It runs as user `uid`
// of group `gid` from when it is made until it goes. Needs root.
class NameSwapper {
public:
    NameSwapper(const QString& folder, const QString& one, const QString& other, uid_t uid, gid_t gid);
    ~NameSwapper();
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    // Whether it started, and how many exchanges it has made so far.
    bool isRunning() const { return m_child > 0; }
    quint64 swaps() const;
    // Waits until it has made more exchanges than `count`: its turn, which a
    // loaded machine may not give it for a while, awaited rather than hoped
    // for. False when it makes none within a minute (it has gone).
    bool swappedBeyond(quint64 count) const;

private:
    pid_t m_child = -1;
    quint64* m_swaps = nullptr; // shared with the child
};

// The system's protected-links setting (/proc/sys/fs/protected_symlinks:
// 1, the system follows no other user's link in a shared folder; 0, it
// follows every link) set to `value` while the object lives, where the
// system lets it be written, and set back at the end, whatever happens.
class ProtectedLinks {
public:
    explicit ProtectedLinks(int value);
    ~ProtectedLinks();
    ProtectedLinks(const ProtectedLinks&) = delete;
    ProtectedLinks& operator=(const ProtectedLinks&) = delete;

    // The setting now; -1 where the system does not show it.
    static int current();

    // The rows of a test run at both settings: the column "protect", 0 and 1.
    static void addRows();
    // Why a race with another user cannot be run at this setting here (the
    // test is not root, or the setting could not be written), for QSKIP;
    // empty when it can.
    QString whyNot() const;

private:
    int m_value;
    QByteArray m_own; // to set back; empty: not changed
};

// Another user racing the user's writes into his folder in a shared folder:
// in `folder` (made passable for all), the shared folder "shared" (mode
// 1777, as /tmp) and the user's own folder "mine"; in "shared", user `uid`'s
// folder "sw" (every user may write in it) and his link "swalt" to "mine",
// whose names his program exchanges in a loop (NameSwapper) from the
// object's making until stop(). A write to "shared/sw/NAME" must land in
// his folder or be refused for his link, never go into "mine". Needs root.
class SwappedFolderLink {
public:
    SwappedFolderLink(const QString& folder, uid_t uid, gid_t gid);
    SwappedFolderLink(const SwappedFolderLink&) = delete;
    SwappedFolderLink& operator=(const SwappedFolderLink&) = delete;

    // Whether all was made and the swapping runs, and how many swaps so far.
    bool isRunning() const { return m_swapper && m_swapper->isRunning(); }
    quint64 swaps() const { return m_swapper ? m_swapper->swaps() : 0; }
    // Waits for a swap beyond the `count`th (NameSwapper::swappedBeyond).
    bool swappedBeyond(quint64 count) const { return m_swapper && m_swapper->swappedBeyond(count); }
    void stop() { m_swapper.reset(); }

    // "shared/sw/NAME", where the user writes.
    QString target(const QString& name) const;
    // The user's own folder, and his, by whichever of its two names the
    // swaps left it (once stopped).
    const QString& mine() const { return m_mine; }
    QString hisFolder() const;

private:
    QString m_shared;
    QString m_mine;
    std::optional<NameSwapper> m_swapper;
};

} // namespace vrmx::test
