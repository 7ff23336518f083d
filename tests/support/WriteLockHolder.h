#pragma once

// Another program's save, for tests of a busy file: a second connection to
// the file, in a thread of its own, takes the write lock (waiting for it as
// long as it must) and holds it for a while.

#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

namespace vrmx::test {

class WriteLockHolder {
public:
    // Returns once the lock is held; the destructor waits until it is given back.
    WriteLockHolder(const QString& path, int milliseconds)
    {
        std::promise<void> locked;
        auto holding = locked.get_future();
        m_thread = std::thread([path, milliseconds, &locked] {
            sqlite3* h = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(h, 600000);
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(h);
        });
        holding.wait();
    }
    ~WriteLockHolder() { m_thread.join(); }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

private:
    std::thread m_thread;
};

} // namespace vrmx::test
