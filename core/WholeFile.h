#pragma once

// The one writer of every file the programs write for the user (printouts,
// workbooks, backups, the copy a repair keeps): a file is written whole or
// not at all, and a failure names the file and why. What stands outside: the
// database file, the files beside it and the files a tool operation hands
// the engine by their descriptors, which the engine writes (core/DatabaseVfs.h,
// core/DescriptorDatabase.h); a new database's empty file,
// made once with O_EXCL (core/Database.cpp); the export folder's lock files
// (QLockFile, core/report/Export.cpp); and the data-path setting, which the
// tool writes through QSettings (maint/DataPath.cpp) into Qt's settings file
// of the user, which nothing in the system reads.

#include "core/FileErrors.h"
#include "core/PathWalk.h"
#include "core/Refusal.h"
#include "core/WorkFile.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace vrmx {

// A file (the target) written whole or not at all. The new content goes
// into a work file; only once it is all there and on the disk does it take
// the target's place. Whatever fails before, the earlier file stays byte for
// byte, no work file is left, and a RefusalError names the target and why
// (fileErrorText), in the caller's words.
//
// - The target's path is walked as the system walks it (PathWalk): through
//   links, also a chain of them to a file not yet there, and the file the
//   links name is written, in its own folder, and the links stay; but
//   another user's link or file in a shared folder (others may write in it,
//   it has the sticky bit, as /tmp) is refused before anything is written,
//   whatever the machine's settings. So is a name that stands for anything
//   but a regular file (a FIFO, a socket, a device), which stays as it is.
// - The walk ends with the folder open; everything after goes through that
//   descriptor and the file's name in it (WorkFolder), never through the
//   path: a name swapped on the way by someone else after the walk changes
//   nothing of where the file is written, and the file examined there is
//   the one that is replaced or written into (earlier()).
// - The work file has no name (O_TMPFILE) until it is whole: a write that is
//   killed leaves nothing. It is given one, a work file's (WorkFolder), just
//   before it is renamed over the target. Where the file system has no
//   unnamed files, or where the system shows no /proc to name one by, it is
//   a named work file from the start, locked while the write runs. Either
//   way every write first removes the work files of its target that killed
//   writes left, and only those (WorkFolder's mark). A writer that opens
//   the work file by a name gets "/proc/self/fd/N" (path()), which opens the
//   file itself wherever it stands.
// - Only its owner can read a work file until the commit: an unnamed one
//   cannot be opened by others, a named one is 0600. The commit gives it the
//   earlier file's mode (a new file's: 0666 less the umask), or keeps it
//   0600 where the file must stay its owner's alone, and, where the user may
//   set it, the earlier file's group.
// - A target its user may not write is refused before anything is written.
// - Where the folder takes no new file but the target may be written, the
//   work file is made in the temporary folder and copied into the target at
//   the end: the new bytes over the earlier ones from the start, synced, the
//   rest cut off. So too where the folder refuses the rename over the target
//   (the folder owner's file in a shared folder): the work file beside it is
//   copied in, into the file examined alone (refused when another has taken
//   its place). When that fails, the earlier bytes are written back, all of
//   them, and the message says whether that worked. A file that must stay
//   its owner's alone is made 0600 before the new bytes go in, where it is
//   the user's own, and given its mode back with its earlier bytes; the
//   folder owner's file keeps the mode he gave it.
class WholeFile {
public:
    // What the writer throws: the refusal in the caller's words, and the
    // reason alone, for a caller that words it its own way.
    class Refused : public RefusalError {
    public:
        Refused(Refusal refusal, QString why)
            : RefusalError(std::move(refusal))
            , m_why(std::move(why))
        {
        }
        const QString& why() const { return m_why; }

    private:
        QString m_why;
    };

    // A step of the write, as the test hook sees it just before it is taken.
    struct Step {
        FileStep what;
        qint64 at = 0; // a write's first byte, the length a file is cut to
        bool intoTarget = false; // on the target itself, as a work file is copied in
        bool restoring = false; // the earlier bytes written back
    };

    struct Options {
        // The message of a failure: %1 the target as the caller named it, %2
        // why; the text then says whether the earlier file is unchanged.
        QString failure;
        QString title;
        // Unnamed work files where the file system has them; false (tests)
        // makes the named one of file systems that have not.
        bool unnamedWorkFiles = true;
        // Suffixes of files named after a work file (the database engine's
        // "-journal") that killed writes of earlier releases left beside
        // theirs: removed with the work files they belong to.
        QByteArrayList companions {};
        // The file stays readable by its owner alone (0600), whatever the
        // earlier file's mode: it holds what others must not read.
        bool ownerOnly = false;
        // Sees why the walk of the target's path stopped, before the writer
        // refuses in its own words: a caller that tells some of those apart
        // (a missing folder) throws its own refusal from here.
        std::function<void(const WalkStop&)> walkStopped {};
        // A new file under a name the program chooses, not one the user
        // typed: the target's own name first, then nextName(2), nextName(3)…
        // (names in the target's folder) until one is free. The name is made
        // by a link that fails where anything has it, a file or a link,
        // anyone's, to no file yet, never by replacing; so only the folder
        // is walked, and what stands under a name is never followed,
        // written or taken away. target() tells the name made.
        std::function<QString(int)> nextName {};
        // The file the commit is to replace, examined by itself, for a caller
        // to whom one file must never be replaced (the database itself),
        // whatever name it is given meanwhile: the work file and what stands
        // under the target's name exchange names, and this sees the file
        // displaced; where it throws (the caller's refusal), the two take
        // their names back before the throw goes on; else the displaced file
        // is removed. Where the file system exchanges no names, the work
        // file is renamed over the target unseen, as without this.
        std::function<void(const struct stat&)> replacing {};
        // Tests: sees each step (every write, the syncs, a cut, the link, the
        // rename, the folder's sync) before it is taken, and returns an errno
        // value to fail it with, or 0 to let it be taken.
        std::function<int(const Step&)> fault {};
    };

    WholeFile(const QString& target, Options options);
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // The work file, empty at first: its descriptor, and a name that opens
    // it for a writer that wants one: "/proc/self/fd/N", named or not;
    // empty where the system shows no /proc, as no other name may be given
    // out (it would be looked up again through the target's folder).
    int fd() const;
    QString path() const;

    // The target as the caller named it, from the working folder when
    // relative; once committed under a name chosen (nextName), that name.
    const QString& target() const { return m_target; }

    // The file under the target's name as the walk found it, examined
    // through its own descriptor: the one the commit replaces or writes into.
    // None when the target is new.
    const std::optional<struct stat>& earlier() const { return m_earlier; }

    // Why the writes of a writer that keeps its failed writes to itself (Qt's
    // PDF writer) stopped before the work file was whole: writing on at the
    // end of what it left meets what stopped it, a full disk or a file-size
    // limit, told from the table; "文件没有写完整" when nothing does.
    QString whyUnfinished() const;

    // The work file's bytes; writing bytes `from` up to `to` of `bytes` at
    // the same place in it; cutting it to `size` bytes; the bytes of another
    // file into it.
    QByteArray content() const;
    void writeAt(const QByteArray& bytes, qsizetype from, qsizetype to) const;
    void cut(qint64 size) const;
    void copyFrom(const QString& source) const;

    // Syncs the work file, so that what is read of it next is what stands on
    // the disk.
    void sync() const;

    // Puts the work file, synced, in the target's place, with the earlier
    // file's group and mode, and syncs the folder; or copies it in (above).
    void commit();

    // A refusal (Refused) naming the target, `why` it failed.
    [[noreturn]] void refuse(const QString& why) const;
    [[noreturn]] void refuseError(int error, FileStep step = FileStep::Open) const;

private:
    // What the message says of the earlier file: unchanged (where a regular
    // file was found under the name), lost (bytes of it changed and not
    // written back), or nothing.
    enum class Earlier { AsItIs, Lost, Unsaid };
    // An open file, closed when it goes: also when the constructor refuses.
    struct Descriptor {
        int fd = -1;
        Descriptor() = default;
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor();
    };
    [[noreturn]] void refuse(const QString& why, Earlier earlier) const;
    bool injected(const Step& step) const;
    bool makeUnnamedWorkFile(int folder);
    bool makeWorkFileBeside();
    void makeWorkFileElsewhere();
    void openTarget();
    bool putInPlace();
    bool makeNewName();
    int replaceSeen(int folder, const QByteArray& work);
    void copyIn();

    QString m_target; // as the caller named it, from the working folder when relative
    Options m_options;
    bool m_unnamed = true; // an unnamed work file, where the system makes one
    std::unique_ptr<PathWalk> m_walk;
    std::unique_ptr<WorkFolder> m_folder; // of the file the links name
    std::unique_ptr<WorkFolder> m_elsewhere; // the temporary folder, for a named work file there
    std::optional<LockedWorkFile> m_named;
    Descriptor m_fd; // the work file when it has no name
    Descriptor m_targetFd; // the target, when the work file is copied in
    std::optional<struct stat> m_earlier;
};

} // namespace vrmx
