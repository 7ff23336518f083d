#pragma once

// The program's "today", one place that tests set in place of the system
// clock.

#include <QDate>

namespace vrmx {

// "Today" as the program sees it. Tests set a fixed day; everything that
// starts a document or a report period asks here instead of the system clock.
class Clock {
public:
    static QDate today();
    // A valid date fixes today; an invalid one returns to the system clock.
    static void setToday(const QDate& date);
};

} // namespace vrmx
