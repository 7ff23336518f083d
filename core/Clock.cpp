/*
 * Keeps a process-wide fixed day; today() returns it while valid, else the system date.
 */
#include "core/Clock.h"

namespace vrmx {

namespace {
QDate& fixedToday()
{
    static QDate d;
    return d;
}
} // namespace

QDate Clock::today()
{
    return fixedToday().isValid() ? fixedToday() : QDate::currentDate();
}

void Clock::setToday(const QDate& date)
{
    fixedToday() = date;
}

} // namespace vrmx
