#pragma once
// How the service jobs lay out their inputs and results in JobState::jobData.
// Every text is NUL-terminated within its fixed width.

#include <cstddef>
#include <cstdint>

namespace parvel {

// Jobs 10, 11, 12 (the event id and, for 12, the limit value as input; the
// rest filled from "gIR") and 55 to 57 (the event last shown, as input).
struct ServiceEventRecord {
    const char* eventId; // the id text of a row of the event table
    char description[120];
    char message[120];
    char currentValue[15];
    char limitValue[15];
    // "0": not active; any other text: active. Once shown, its display text.
    char state[15];
    // 1 when the answer carried all six fields with a state: a record without
    // one must not pass for an active event.
    std::int32_t complete;
};
static_assert(offsetof(ServiceEventRecord, description) == sizeof(const char*));
static_assert(offsetof(ServiceEventRecord, state) == sizeof(const char*) + 270);

// Job 53: the console line (up to 2048 characters) as input; the answer lands
// in ResponseBuffer, `responseLength` bytes of it.
constexpr std::size_t kConsoleLineSize = 2049;
struct ConsoleJobData {
    char line[kConsoleLineSize];
    std::int32_t responseLength;
};
static_assert(offsetof(ConsoleJobData, responseLength) == 2052);

} // namespace parvel
