#pragma once

// A second program that holds the lock of one record: the test program
// itself, started again with "--hold-lock". It opens the database, takes the
// lock as `user`, says "held" and keeps the lock until its standard input
// closes (or it is killed).

#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

namespace vrmx::test {

// Starts the holder and waits until it says it holds the lock; false when it
// does not within 30 seconds.
bool startLockHolder(QProcess& holder, const QString& database, const QString& user, const QString& table,
                     const QString& key);

// Closes the holder's input, so that it lets go, and waits for it to end:
// true when it ended on its own with 0 within 30 seconds.
bool releaseLockHolder(QProcess& holder);

// For the test program's main(): when the arguments are a holder's, holds
// the lock and returns the exit code; nothing otherwise.
std::optional<int> runLockHolder(const QStringList& arguments);

} // namespace vrmx::test
