#pragma once

// A path walked as the system walks it, name by name over descriptors, with
// another user's links and files in a shared folder refused on the way.

#include "core/FileErrors.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>

namespace vrmx {

// Why a walk stopped: the errno value met at `step`, and where.
struct WalkStop {
    enum class Where {
        OnTheWay, // a folder on the way to the folder the path names
        TheFolder, // the folder the path names: its own name, or where its links lead
        TheName, // the last name, or where its links lead
    };
    int error;
    FileStep step;
    Where where;
    // The type of file found (S_IFMT bits) where it stopped at another
    // user's file (FileStep::OthersFile); 0 where nothing was found.
    mode_t found = 0;

    // Why, in short, plain Chinese (fileErrorText): another user's FIFO or
    // socket told as what it is, not as a file.
    QString why() const;
};

// A path walked as the system walks it, a name at a time, from the root:
// each name is looked up in the folder reached so far, held open (O_PATH,
// closed on exec) and examined through its own descriptor before the next
// is looked up in it. A folder is the next one reached; ".." is the parent
// of the folder reached (after a link, of the folder the link led to); a
// link is read where it stands and its text taken in front of the rest of
// the path (an absolute one from the root), at most 40, as the system.
//
// A shared folder is one others may write in (the world or its group) with
// the sticky bit, so that each keeps his own files, as /tmp. There another
// user may have put a link to have the file it names written or read, or a
// file of his to have the user's bytes go into it or come out of it: a
// link in a shared folder, wherever it stands in the path, is followed, and
// a file found there under the last name is taken, only when it is the
// user's own or the folder owner's, as the system's protected-links and
// protected-files rules say, whatever the machine's settings.
//
// The walk ends holding the folder that holds the file the last name (or
// its links) names, the file's name in it and what was found there: no name
// is looked up twice, so none can be swapped for another between its check
// and its use. Everything after goes through the folder's descriptor.
class PathWalk {
public:
    // Walks `path`, absolute or from the working folder. Throws WalkStop: a
    // name missing on the way (ENOENT), a name on the way that
    // is no folder (ENOTDIR), a path that ends in a folder (EISDIR), too many
    // links (ELOOP), another user's link or file in a shared folder (EACCES
    // at FileStep::FollowLink or FileStep::OthersFile).
    //
    // Where the path names a folder (`ends` InAFolder), the walk ends holding
    // that folder, its links followed, and the name is empty: a file the
    // program names itself in it is made there through the descriptor.
    enum class Ends { AtAName, InAFolder };
    explicit PathWalk(const QString& path, Ends ends = Ends::AtAName);
    ~PathWalk();
    PathWalk(const PathWalk&) = delete;
    PathWalk& operator=(const PathWalk&) = delete;

    // The folder reached, open O_PATH; the name in it.
    int folder() const { return m_folder; }
    const QByteArray& name() const { return m_name; }

    // What stands under the name, examined through its own descriptor: a
    // file of any kind but a folder or a link (the walk followed those).
    // None when nothing is there.
    const std::optional<struct stat>& found() const { return m_found; }

    // The file found, opened with `flags` (O_NOFOLLOW and O_CLOEXEC are
    // added; O_NONBLOCK too, so that a FIFO put there meanwhile keeps no one
    // waiting): the file examined alone. Throws WalkStop at FileStep::Reopen:
    // the open's errno value, ESTALE when another file has taken its place
    // since, ENOENT when nothing was found. The caller closes it.
    int openFound(int flags) const;

private:
    void walk(const QByteArray& path, Ends ends);

    int m_folder = -1;
    QByteArray m_name;
    std::optional<struct stat> m_found;
};

} // namespace vrmx
