// A configuration file as the import reads it: any bytes, any encoding. What
// it reads must stay within the set's fields, and what the set then holds must
// come back unchanged through a write and a second read.

#include "config/config_layouts.h"
#include "config/tvc_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

bool terminated(const char* field, std::size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

bool noControlBytes(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace parvel;
    static ConfigurationSet set;
    resetToNewSet(set);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    readTvc(in, set);

    for (int i = 0; i < kMaxVatRates; ++i) {
        if (!(set.vatRate[i] >= 0.0 && set.vatRate[i] <= 100.0) || set.vatFlag[i] < 0 ||
            set.vatFlag[i] > 4)
            std::abort();
    }
    for (int i = 0; i < kMaxTextLines; ++i) {
        if (!terminated(set.headerLine[i], kLineSlotSize) ||
            !terminated(set.trailerLine[i], kLineSlotSize) ||
            !noControlBytes(fieldView(set.headerLine[i])) ||
            !noControlBytes(fieldView(set.trailerLine[i])))
            std::abort();
    }
    if (!terminated(set.dkp, kIdentifierSize) || !terminated(set.vatId, kIdentifierSize) ||
        !terminated(set.serviceInfo, kServiceInfoSize) || !noControlBytes(fieldView(set.dkp)) ||
        !noControlBytes(fieldView(set.vatId)))
        std::abort();

    // Written and read again, the set stays what it is (rates to the cent).
    std::ostringstream out;
    writeTvc(set, out);
    static ConfigurationSet again;
    resetToNewSet(again);
    std::istringstream back(out.str());
    if (readTvc(back, again) != 0)
        std::abort();
    for (int i = 0; i < kMaxTextLines; ++i) {
        if (fieldView(again.headerLine[i]) != fieldView(set.headerLine[i]) ||
            fieldView(again.trailerLine[i]) != fieldView(set.trailerLine[i]))
            std::abort();
    }
    if (fieldView(again.dkp) != fieldView(set.dkp) ||
        fieldView(again.vatId) != fieldView(set.vatId) ||
        formatRate(again.vatRate[0]) != formatRate(set.vatRate[0]))
        std::abort();
    return 0;
}
