#pragma once

// What a folder holds, as a test compares it before and after the program
// writes there, and what another process has open in it.

#include <QString>
#include <QStringList>

namespace vrmx::test {

// Every file, folder and link under `folder`, hidden ones too, a line each
// in order: its path from `folder`, its owner, and then for a link what it
// names, for a folder "/", for a file its size and a digest of its bytes.
QStringList treeOf(const QString& folder);

// The size of a file in `folder` that process `pid` has open, with a name
// or without (an unnamed one shows as "#inode (deleted)"), other than
// `besides`: what a write of that process has written so far; 0 for none.
qint64 writtenBy(qint64 pid, const QString& folder, const QString& besides = QString());

} // namespace vrmx::test
