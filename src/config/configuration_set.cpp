/*
 * Gives each VAT flag its display name and fills a set with the defaults of a new configuration.
 */
#include "config/configuration_set.h"

#include <cstring>

namespace parvel {

const char* vatFlagName(std::int32_t flag) {
    static const char* const kNames[] = {"Normálna", "Nezdaniteľná", "Vrátne obaly", "Nepoužitá",
                                         "Faktúra"};
    return flag >= 0 && flag <= 4 ? kNames[flag] : "";
}

void resetToNewSet(ConfigurationSet& set) {
    // Zeroing first leaves every text an empty NUL-terminated field before the counts and rates
    // are set.
    std::memset(&set, 0, sizeof set);
    set.vatCount = kMaxVatRates;
    for (int i = 0; i < kMaxVatRates; ++i) {
        set.vatRate[i] = 100.0;
        set.vatFlag[i] = kVatUnused;
    }
    set.headerCount = kMaxTextLines;
    set.trailerCount = kMaxTextLines;
}

} // namespace parvel
