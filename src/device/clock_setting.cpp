/*
 * Picks the hour and minute to send, from the PC or from the user's entry, and writes them into
 * the printer's clock text after its eight-digit date.
 */
#include "device/clock_setting.h"

#include "jobs/local_clock.h"

#include <cctype>
#include <cstdio>

namespace parvel {

HourMinute timeToSet(ClockMode mode, HourMinute entered) {
    if (mode == ClockMode::EnteredTime)
        return entered;
    const LocalDateTime now = localNow();
    return {now.hour, now.minute};
}

bool replaceClockTime(ClockData& clock, HourMinute time) {
    for (int i = 0; i < 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(clock.dateTime[i])))
            return false;
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59)
        return false;
    // Writes four digits at offset 8, so 7:05 gives "0705", and the terminating zero ends the text
    // there.
    std::snprintf(clock.dateTime + 8, sizeof clock.dateTime - 8, "%02d%02d", time.hour,
                  time.minute);
    return true;
}

} // namespace parvel
