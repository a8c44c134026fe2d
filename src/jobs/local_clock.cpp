/*
 * Gives local calendar time from the system clock, or from an installed replacement function
 * guarded by one mutex.
 */
#include "jobs/local_clock.h"

#include "platform/local_time.h"

#include <ctime>
#include <mutex>

namespace parvel {
namespace {

std::mutex clockMutex;
std::function<LocalDateTime()> replacement;

LocalDateTime systemNow() {
    const std::tm parts = platform::localTime(std::time(nullptr));
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

} // namespace

LocalDateTime localNow() {
    std::function<LocalDateTime()> clock;
    {
        std::lock_guard lock(clockMutex);
        // Copied under the lock and called outside it, so a replacement may call setLocalClock
        // without deadlocking.
        clock = replacement;
    }
    return clock ? clock() : systemNow();
}

void setLocalClock(std::function<LocalDateTime()> clock) {
    std::lock_guard lock(clockMutex);
    replacement = std::move(clock);
}

} // namespace parvel
