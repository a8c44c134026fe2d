// The printer's answers to the configuration commands: counts ("gP" 18, 19,
// 20), VAT entries ("gVE"), the clock ("gDT"), as the jobs take them apart.

#include "config/config_layouts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace parvel;
    const std::string answer(reinterpret_cast<const char*>(data), size);
    if (const auto count = parseCount(answer, kMaxVatRates)) {
        if (*count < 0 || *count > kMaxVatRates)
            std::abort();
    }
    // The jobs hand the NUL-terminated response buffer on.
    const VatEntry entry = parseVatEntry(answer.c_str());
    (void)entry;
    const DeviceDateTime clock = splitDeviceDateTime(answer.c_str());
    if (std::strlen(clock.date) != 10 || std::strlen(clock.time) != 8)
        std::abort();
    leadingDecimal(answer);
    const long long integer = leadingInteger(answer);
    if (integer > 2147483647LL || integer < -2147483648LL)
        std::abort();
    return 0;
}
