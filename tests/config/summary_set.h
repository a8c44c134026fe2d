#pragma once
// A configuration set as job 29 leaves it, with the clock texts and the
// identifiers filled and nothing else: tests add their rates and lines.

#include "config/configuration_set.h"

#include <cstring>

namespace parvel::test {

inline ConfigurationSet summarySet() {
    ConfigurationSet set;
    std::memset(&set, 0, sizeof set);
    std::strcpy(set.pcDate, "07-12-2026");
    std::strcpy(set.pcTime, "09:05:03");
    std::strcpy(set.deviceDate, "07-12-2026");
    std::strcpy(set.deviceTime, "09:06:00");
    std::strcpy(set.vatId, "SK1");
    std::strcpy(set.dkp, "DKP1");
    std::strcpy(set.serialNumber, "TV1");
    return set;
}

} // namespace parvel::test
