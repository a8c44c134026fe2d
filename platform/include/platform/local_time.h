#pragma once
// The PC's local time of a moment, in the time zone the system is set to.

#include <ctime>

namespace platform {

// Broken down as the C library does (tm_year from 1900, tm_mon from 0).
std::tm localTime(std::time_t moment);

} // namespace platform
