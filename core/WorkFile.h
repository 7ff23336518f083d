#pragma once

// The writer's work files and the folder they are made in, reached by its
// descriptor; work files that killed writes left are found and removed.

#include <QByteArray>
#include <QByteArrayList>

#include <sys/types.h>

namespace vrmx {

// The folder of a file that is written anew and then put in place (the
// target), open, with the hidden work files of writes into that target:
// ".<target's name>.vrmx-XXXXXX" (our mark, then six letters or digits), the
// target's name cut short, at a character, where the whole would pass the
// longest name the folder takes. Other programs name their own files
// ".<name>.XXXXXX" too: only a name with the mark is ours. A write holds its
// work file locked (flock) for as long as it runs, so a work file nobody
// holds was left by a write that was killed; removeStrays() removes those,
// and their companions, files named after them with a suffix, which the
// backups of earlier releases made beside theirs (the database's
// "-journal"). The folder is reached through a descriptor, never by its
// path, and every name is taken relative to it. Failures throw
// std::system_error with the errno value.
class WorkFolder {
public:
    // `folder` open on the folder (O_PATH will do), not kept: the WorkFolder
    // opens its own through it.
    WorkFolder(int folder, const QByteArray& targetName, QByteArrayList companions = {});
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Opened for reading where the folder allows it, else for finding its
    // files alone (O_PATH: then nothing is listed or synced).
    int fd() const { return m_fd; }
    const QByteArray& targetName() const { return m_targetName; }

    // Removes the work files of this target that no running write holds,
    // with their companions, and companions whose work file is gone. Files
    // of any other name (without the mark), folders and links stay, and so
    // does a file that cannot be removed.
    void removeStrays() const;

    // A name for a new work file, random.
    QByteArray newName() const;

    // Lasting names: syncs the folder, where it takes a sync.
    void sync() const;

private:
    QByteArray m_targetName;
    QByteArray m_prefix; // ".<name>.vrmx-", the name cut short where needed
    QByteArrayList m_companions;
    int m_fd = -1;
};

// A new work file in a WorkFolder, locked while it lives and removed when it
// goes, unless kept (it has become the target).
class LockedWorkFile {
public:
    // A file of `mode` as a new file is made (the umask applies): 0600 for
    // a work file that may hold what others must not read.
    LockedWorkFile(const WorkFolder& folder, mode_t mode);
    ~LockedWorkFile();
    LockedWorkFile(const LockedWorkFile&) = delete;
    LockedWorkFile& operator=(const LockedWorkFile&) = delete;

    int fd() const { return m_fd; }
    const QByteArray& name() const { return m_name; }
    void keep() { m_kept = true; }

private:
    const WorkFolder& m_folder;
    QByteArray m_name;
    int m_fd = -1;
    bool m_kept = false;
};

} // namespace vrmx
