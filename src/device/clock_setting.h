#pragma once
// Setting the printer's clock from the general page: the printer keeps its own
// date; only hour and minute come from the PC or from the time the user entered.

#include "device/device_job_data.h"

namespace parvel {

enum class ClockMode { PcTime = 1, EnteredTime = 2 };

struct HourMinute {
    int hour;
    int minute;
};

// The hour and minute to send: the PC's local time in PcTime mode, the entered
// time otherwise.
HourMinute timeToSet(ClockMode mode, HourMinute entered);

// Puts hour and minute after the printer's date (DDMMYYYY) and ends the text
// there. False, with the text untouched, when the printer's answer does not
// start with an eight-digit date: sending it back would set a wrong clock.
bool replaceClockTime(ClockData& clock, HourMinute time);

} // namespace parvel
