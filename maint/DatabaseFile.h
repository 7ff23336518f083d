#pragma once

#include <QString>
#include <QStringList>

namespace vrmx::maint {

// The operations of the maintenance tool on the database file as a whole.
// They work through the program's one connection (Database::instance()),
// which each holds open on the tool's database while it runs
// (maint/Connection.h). Every failure is a DbError whose description the
// windows show; a failed operation leaves the database file as it was.

// "仓库管理备份.bak", the backup file's name in the folder the operator chooses.
const QString& backupFileName();

// Writes a copy of the database to `target` (replacing a file of that name):
// the engine's online backup into a new file beside it, which must pass the
// integrity check before it is renamed over the target, so a failed backup
// never destroys the previous one. The copy is readable by its owner only.
// It holds the last committed state, also while another program writes.
void backup(const QString& target);

// Replaces the content of the database by the backup file `source` in one
// step. The backup is checked first — an SQLite file of this system that
// passes the integrity check and holds the tables every database has and the
// administrator's row — and the checks and the copy read it in one read
// transaction. Any failure leaves the database unchanged; a program that has
// the file open reads the restored content at its next statement.
void restore(const QString& source);

// The tables a backup must hold to be restored.
QStringList requiredTables();

// Rebuilds the database file in place (VACUUM). Refused with the engine's
// "database is locked" while another program holds a lock on it.
void compact();

// What the engine's integrity check and foreign-key check find wrong with the
// database, one line each; empty when the file is sound.
QStringList findings();

} // namespace vrmx::maint
