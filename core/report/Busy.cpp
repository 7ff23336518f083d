#include "core/report/Busy.h"

#include <QCoreApplication>
#include <QThread>

#include <sqlite3.h>

#include <atomic>

namespace vrmx::busy {

namespace {

std::function<void()>& ticker()
{
    static std::function<void()> f;
    return f;
}

std::atomic<int> engineTicks { 0 };

// Steps of the engine between two calls of the progress handler: a call
// costs next to nothing beside them, and the ticker itself lets the windows
// in at most every few dozen milliseconds.
constexpr int kStepsPerCall = 4096;

int engineProgress(void*)
{
    // Connections of other threads (a program's helpers) tick nothing.
    const QCoreApplication* app = QCoreApplication::instance();
    if (engineTicks.load(std::memory_order_relaxed) > 0 && app && QThread::currentThread() == app->thread())
        tick();
    return 0; // the statement goes on
}

int giveProgressHandler(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_progress_handler(db, kStepsPerCall, &engineProgress, nullptr);
    return SQLITE_OK;
}

} // namespace

void tick()
{
    if (ticker())
        ticker()();
}

void setTicker(std::function<void()> f)
{
    ticker() = std::move(f);
}

EngineTicks::EngineTicks()
{
    static const bool given = sqlite3_auto_extension(reinterpret_cast<void (*)()>(&giveProgressHandler)) == SQLITE_OK;
    Q_UNUSED(given);
    ++engineTicks;
}

EngineTicks::~EngineTicks()
{
    --engineTicks;
}

} // namespace vrmx::busy
