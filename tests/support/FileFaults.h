#pragma once

// Ways a test makes the system refuse a file the program writes, as a user
// meets them, also when the tests run as root: a file-size limit, the file
// permissions a plain user is held to, and file systems of its own (a small
// one that fills, a read-only one).

#include <QString>
#include <QStringList>

#include <sys/resource.h>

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

} // namespace vrmx::test
