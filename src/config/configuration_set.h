#pragma once
// The printer's fiscal configuration as the program holds it: VAT rates and
// flags, header and trailer lines, the identifiers and the service text. It
// lies in JobState::jobData, so that a page fills it before a job and reads it
// after; the single-item jobs use two smaller layouts over the start of the
// same area. Every text is CP1250 and NUL-terminated within its width.
//
// Items are numbered from 1 as the printer numbers them: rate n is
// vatRate[n - 1], header line n is headerLine[n - 1].

#include <cstddef>
#include <cstdint>

namespace parvel {

constexpr int kMaxVatRates = 30;
constexpr int kMaxTextLines = 20;
constexpr std::size_t kLineSlotSize = 71;       // 70 characters and the NUL
constexpr std::size_t kIdentifierSize = 30;     // 29 characters and the NUL
constexpr std::size_t kServiceInfoSize = 16385; // 16384 characters and the NUL

struct ConfigurationSet {
    std::int8_t vatCount;
    double vatRate[kMaxVatRates];
    std::int32_t vatFlag[kMaxVatRates]; // 0-based; the wire carries flag + 1
    std::int32_t headerCount;
    std::int32_t trailerCount;
    char headerLine[kMaxTextLines][kLineSlotSize];
    char trailerLine[kMaxTextLines][kLineSlotSize];
    char serialNumber[kIdentifierSize];
    char vatId[kIdentifierSize]; // "IČ DPH / DIČ", file key TPN
    char dkp[kIdentifierSize];   // file key UID
    char serviceInfo[kServiceInfoSize];
    char pcDate[11]; // DD-MM-YYYY
    char deviceDate[11];
    char pcTime[9]; // hh:mm:ss
    char deviceTime[9];
};
static_assert(offsetof(ConfigurationSet, vatRate) == 8);
static_assert(offsetof(ConfigurationSet, vatFlag) == 248);
static_assert(offsetof(ConfigurationSet, headerCount) == 368);
static_assert(offsetof(ConfigurationSet, trailerCount) == 372);
static_assert(offsetof(ConfigurationSet, headerLine) == 376);
static_assert(offsetof(ConfigurationSet, trailerLine) == 1796);
static_assert(offsetof(ConfigurationSet, serialNumber) == 3216);
static_assert(offsetof(ConfigurationSet, vatId) == 3246);
static_assert(offsetof(ConfigurationSet, dkp) == 3276);
static_assert(offsetof(ConfigurationSet, serviceInfo) == 3306);
static_assert(offsetof(ConfigurationSet, pcDate) == 19691);
static_assert(offsetof(ConfigurationSet, deviceDate) == 19702);
static_assert(offsetof(ConfigurationSet, pcTime) == 19713);
static_assert(offsetof(ConfigurationSet, deviceTime) == 19722);

// Jobs 13 to 16: the two identifiers, one at a time.
struct IdentifierTexts {
    char vatIdText[kIdentifierSize];
    char dkpText[kIdentifierSize];
};
static_assert(offsetof(IdentifierTexts, dkpText) == 30);

// Jobs 18 to 21: the header or the trailer lines.
constexpr std::size_t kListLineSize = 70; // 69 characters and the NUL
struct LineList {
    std::int32_t lineCount;
    char line[kMaxTextLines][kListLineSize];
};
static_assert(offsetof(LineList, line) == 4 && sizeof(LineList) == 1404);

// VAT flags, 0-based as the set keeps them.
enum VatFlag : std::int32_t {
    kVatNormal = 0,
    kVatNotTaxable = 1,
    kVatReturnablePackaging = 2,
    kVatUnused = 3,
    kVatInvoice = 4,
};

// The flag's Slovak name (UTF-8); an empty text for a flag outside 0..4.
const char* vatFlagName(std::int32_t flag);

// A new set: 30 rates of 100.00 flagged unused, 20 empty header lines, the
// rest empty.
void resetToNewSet(ConfigurationSet& set);

} // namespace parvel
