#include "core/PathWalk.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace vrmx {

namespace {

// An open descriptor, closed when it goes: also when the walk stops.
struct Held {
    int fd = -1;
    Held() = default;
    explicit Held(int f)
        : fd(f)
    {
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

using Where = WalkStop::Where;

// A name still to be looked up, and where it stands in the path given.
struct Part {
    QByteArray name;
    Where where;
};

// The names of `path`, which stands for `where`: its last name stands there
// too, those before it are on the way (to the last name's folder, for the
// last name and its links).
QList<Part> partsOf(const QByteArray& path, Where where)
{
    const Where before = where == Where::TheName ? Where::TheName : Where::OnTheWay;
    QList<Part> parts;
    for (const QByteArray& name : path.split('/'))
        parts.append({ name, before });
    parts.last().where = where;
    return parts;
}

// Whether a folder others may write in keeps each one's files his own (the
// sticky bit): a link or file there that is neither the user's nor the
// folder owner's may have been put there by someone else.
bool isSharedFolder(const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & (S_IWOTH | S_IWGRP));
}

bool isOthersIn(const struct stat& file, const struct stat& sharedFolder)
{
    return file.st_uid != ::geteuid() && file.st_uid != sharedFolder.st_uid;
}

} // namespace

QString WalkStop::why() const
{
    return step == FileStep::OthersFile ? othersFileText(found) : fileErrorText(error, step);
}

PathWalk::PathWalk(const QString& path, Ends ends)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    walk(QFile::encodeName(absolute), ends);
}

PathWalk::~PathWalk()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

void PathWalk::walk(const QByteArray& path, Ends ends)
{
    constexpr int MostLinks = 40; // the system's own limit
    Held folder;
    const auto fromRoot = [&](Where where) {
        Held root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (root.fd < 0)
            throw WalkStop { errno, FileStep::Open, where };
        std::swap(folder.fd, root.fd);
    };
    fromRoot(Where::OnTheWay);
    // The folder's names, then the last one; a folder's names alone.
    QList<Part> rest;
    if (ends == Ends::InAFolder) {
        rest = partsOf(path, Where::TheFolder);
    } else {
        const qsizetype slash = path.lastIndexOf('/');
        rest = partsOf(path.first(slash), Where::TheFolder);
        rest.append({ path.sliced(slash + 1), Where::TheName });
    }
    const bool toAName = ends == Ends::AtAName;
    int links = 0;
    while (!rest.isEmpty()) {
        const Part part = rest.takeFirst();
        const bool last = rest.isEmpty();
        const auto stop = [&](int error, FileStep step = FileStep::Open) {
            throw WalkStop { error, step, part.where };
        };
        if (part.name.isEmpty() || part.name == ".") {
            // A path ending in "/" or "." names a folder.
            if (last && toAName)
                stop(EISDIR);
            continue;
        }
        Held next(::openat(folder.fd, part.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0 && last && toAName && errno == ENOENT) {
            m_name = part.name; // nothing there yet
            m_folder = folder.release();
            return;
        }
        struct stat found { };
        if (next.fd < 0 || ::fstat(next.fd, &found) != 0)
            stop(errno);
        if (S_ISDIR(found.st_mode)) {
            if (last && toAName)
                stop(EISDIR);
            std::swap(folder.fd, next.fd);
            continue;
        }
        struct stat holder { };
        if (::fstat(folder.fd, &holder) != 0)
            stop(errno);
        const bool othersInShared = isSharedFolder(holder) && isOthersIn(found, holder);
        if (!S_ISLNK(found.st_mode)) {
            if (!last || !toAName)
                stop(ENOTDIR);
            if (othersInShared)
                throw WalkStop { EACCES, FileStep::OthersFile, part.where, mode_t(found.st_mode & S_IFMT) };
            m_name = part.name;
            m_found = found;
            m_folder = folder.release();
            return;
        }
        if (++links > MostLinks)
            stop(ELOOP);
        if (othersInShared)
            stop(EACCES, FileStep::FollowLink);
        char link[PATH_MAX];
        const ssize_t n = ::readlinkat(next.fd, "", link, sizeof link);
        if (n < 0)
            stop(errno);
        if (n == ssize_t(sizeof link))
            stop(ENAMETOOLONG);
        if (n > 0 && link[0] == '/')
            fromRoot(part.where);
        rest = partsOf(QByteArray(link, n), part.where) + rest;
    }
    // A folder's path walked to its end.
    m_folder = folder.release();
}

int PathWalk::openFound(int flags) const
{
    if (!m_found)
        throw WalkStop { ENOENT, FileStep::Reopen, Where::TheName };
    const int fd = ::openat(m_folder, m_name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A link met where a file was examined has taken its place since.
    if (fd < 0)
        throw WalkStop { errno == ELOOP ? ESTALE : errno, FileStep::Reopen, Where::TheName };
    struct stat opened { };
    const int error = ::fstat(fd, &opened) != 0                                ? errno
        : opened.st_dev != m_found->st_dev || opened.st_ino != m_found->st_ino ? ESTALE
                                                                               : 0;
    // Back to ordinary reads and writes, once it is known to be the file examined.
    if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        return fd;
    const int why = error != 0 ? error : errno;
    ::close(fd);
    throw WalkStop { why, FileStep::Reopen, Where::TheName };
}

} // namespace vrmx
