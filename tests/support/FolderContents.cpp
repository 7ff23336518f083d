/*
 * Describes a folder as sorted text lines that a test can compare before and after the program
 * writes there, and reads through /proc which file under a folder another process holds open and
 * how large it is so far.
 */
#include "support/FolderContents.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace vrmx::test {

QStringList treeOf(const QString& folder)
{
    QStringList tree;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // lstat reads the entry itself and not what a link names, so a link's line shows the
        // link's own owner.
        struct stat st { };
        ::lstat(QFile::encodeName(entry.filePath()).constData(), &st);
        QString line = QDir(folder).relativeFilePath(entry.filePath()) + QStringLiteral(" (%1)").arg(st.st_uid);
        if (entry.isSymLink()) {
            line += QStringLiteral(" -> ") + entry.symLinkTarget();
        } else if (entry.isDir()) {
            line += QStringLiteral(" /");
        } else {
            QFile file(entry.filePath());
            // A file that cannot be opened is hashed as no bytes, so its line keeps its real size
            // next to the digest of empty input.
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            line += QStringLiteral(" %1 %2")
                        .arg(entry.size())
                        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        }
        tree << line;
    }
    // Sorting makes the list independent of the order in which the iterator walks the folder.
    tree.sort();
    return tree;
}

qint64 writtenBy(qint64 pid, const QString& folder, const QString& besides)
{
    const QString open = QStringLiteral("/proc/%1/fd").arg(pid);
    // Each entry of /proc/PID/fd is a link to what that descriptor has open; the first target
    // under the folder, other than `besides`, is taken.
    for (const QString& fd : QDir(open).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString file = QFile::symLinkTarget(open + u'/' + fd);
        // The trailing "/" keeps a sibling folder whose name merely starts with the same text from
        // matching.
        if (file.startsWith(folder + u'/') && file != besides)
            return QFileInfo(open + u'/' + fd).size();
    }
    return 0;
}

} // namespace vrmx::test
