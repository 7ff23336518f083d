#pragma once

// The operations of the maintenance tool on the database file as a whole.
// They work through the program's one connection (Database::instance()),
// which each holds open on the tool's database while it runs
// (maint/Connection.h). Every failure is a DbError whose description the
// windows show; a failed operation leaves the database file as it was.

#include "core/WholeFile.h"

#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace vrmx::maint {

// "仓库管理备份.bak", the backup file's name in the folder the operator chooses.
const QString& backupFileName();

// Writes a copy of the database to `target` (replacing a file of that name)
// as every file the programs write is written (WholeFile): the engine's
// online backup into a work file, which the engine reaches by its
// descriptor alone (DescriptorDatabase), making no journal, and which must
// pass the integrity check before it takes the target's place, so a failed
// backup never destroys the previous one; through the user's links, but not
// another user's in a shared folder; copied into a writable target whose
// folder takes no new file or refuses the rename. The copy is readable by
// its owner only (it holds the password hashes). It holds the last committed
// state, also while another program writes. Work files that killed backups
// left beside the target (hidden files of the same naming pattern that no
// running backup holds) are removed first. The database itself is never
// replaced, also where its name and the target's are swapped meanwhile: the
// backup then is refused. A failure names the file and says why, in
// Chinese alone (a failed write by its errno value); a folder that is
// missing or no folder is named as such.
void backup(const QString& target);

// Test seam: sees each step of a backup's write (WholeFile::Options::fault);
// an empty function removes it.
void setBackupFault(std::function<int(const WholeFile::Step&)> fault);

// Replaces the content of the database by the backup file `source` in one
// step. The backup is checked first — an SQLite file of this system that
// passes the integrity check, of this release or an older one, that holds the
// tables every database has with the columns the programs read (those the
// upgrade adds may be missing) and the administrator's row — and the checks
// and the copy read it in one read transaction. Any failure leaves the
// database unchanged; a program that has the file open reads the restored
// content at its next statement, and one in the middle of a transaction (a
// save, a report) makes the restore fail as a busy file; one whose name is
// given to another file meanwhile makes it fail as that ("文件在操作时被换成了
// 另一个文件，没有改动。").
void restore(const QString& source);

// Test seam: called in a restore once the backup is checked and the live
// edit locks are read, as the copy is about to go in; an empty function
// removes it.
void setRestoreHook(std::function<void()> beforeCopy);

// The tables a backup must hold to be restored.
QStringList requiredTables();

// Rebuilds the database file in place (VACUUM). Refused as a busy file
// (Database::busyText) while another program holds a lock on it.
void compact();

// What the engine's integrity check and foreign-key check find wrong with the
// database, one line each in the user's words; empty when the file is sound.
QStringList findings();

// The foreign-key check's part of findings() on the open database: each row
// whose related row is missing, with its table.
QStringList foreignKeyFindings();
// The same on connection `handle` (a rebuilt file's).
QStringList foreignKeyFindings(sqlite3* handle);

// How many findings a message names at most.
inline constexpr int ShownFindings = 10;

// The first `count` lines of a list of findings for a message, followed by
// how many there are when some are left out.
QString firstOf(const QStringList& lines, int count = ShownFindings);

// Findings of a check that stops after so many: `cut` where it stopped, so
// that how many there are is not known.
struct Findings {
    QStringList lines;
    bool cut = false;
};
// The same, followed by "……等" where the check stopped.
QString firstOf(const Findings& findings, int count = ShownFindings);

} // namespace vrmx::maint
