#pragma once
// The PC's local date and time, from one place that tests can replace.

#include <functional>

namespace parvel {

struct LocalDateTime {
    int year;
    int month; // 1-12
    int day;   // 1-31
    int hour;
    int minute;
    int second;
};

LocalDateTime localNow();

// Replaces the clock; an empty function restores the system clock.
void setLocalClock(std::function<LocalDateTime()> clock);

} // namespace parvel
