/*
 * Runs the test program a second time as a lock holder: startLockHolder launches it with kOption
 * and the arguments, runLockHolder recognises them in the child, takes the lock and prints "held",
 * and releaseLockHolder ends it by closing its input.
 */
#include "support/LockHolder.h"

#include "core/Database.h"
#include "core/Session.h"
#include "masterdata/RecordLock.h"

#include <QCoreApplication>
#include <QProcess>

#include <iostream>
#include <string>

namespace vrmx::test {

namespace {
const QString kOption = QStringLiteral("--hold-lock");
} // namespace

bool startLockHolder(QProcess& holder, const QString& database, const QString& user, const QString& table,
                     const QString& key)
{
    holder.start(QCoreApplication::applicationFilePath(), {kOption, database, user, table, key});
    // The loop is needed because a read may deliver part of a line; each wait allows up to 30
    // seconds without output.
    while (!holder.canReadLine())
        if (!holder.waitForReadyRead(30000))
            return false;
    return holder.readLine().trimmed() == "held";
}

bool releaseLockHolder(QProcess& holder)
{
    holder.closeWriteChannel();
    return holder.waitForFinished(30000) && holder.exitStatus() == QProcess::NormalExit && holder.exitCode() == 0;
}

std::optional<int> runLockHolder(const QStringList& arguments)
{
    // Exactly six arguments are expected: the program, the option, the database, the user, the
    // table and the key.
    if (arguments.size() != 6 || arguments.at(1) != kOption)
        return std::nullopt;
    Database::instance().open(arguments.at(2));
    Session::app().YHname = arguments.at(3);
    masterdata::RecordLock lock = masterdata::RecordLock::acquire(arguments.at(4), arguments.at(5));
    std::cout << "held" << std::endl;
    std::string line;
    // The lock is held while input is read; the lines themselves are ignored, and only the end of
    // input lets go.
    while (std::getline(std::cin, line)) {
    }
    lock.release();
    Database::instance().close();
    return 0;
}

} // namespace vrmx::test
