#include "core/report/Busy.h"

namespace vrmx::busy {

namespace {
std::function<void()>& ticker()
{
    static std::function<void()> f;
    return f;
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

} // namespace vrmx::busy
