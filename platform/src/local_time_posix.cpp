/*
 * Uses localtime_r, which fills the caller's own std::tm rather than shared storage.
 */
#include "platform/local_time.h"

namespace platform {

std::tm localTime(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    return parts;
}

} // namespace platform
