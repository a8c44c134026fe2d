#pragma once
// The workers of the configuration jobs, as the job table starts them.

#include "config/configuration_set.h"

#include <cstdint>
#include <string>

namespace parvel {

// Identifiers, one at a time (IdentifierTexts).
void readVatIdJob(void*);  // 13: "gD" "33\t0"
void writeVatIdJob(void*); // 14: "sSFI"
void readDkpJob(void*);    // 15: "gD" "32\t0"
void writeDkpJob(void*);   // 16: "sU"

// Header or trailer lines (LineList).
void writeLinesJob(void* command);  // 18, 19: "sHL" or "sTL"
void readLinesJob(void* parameter); // 20, 21: "18" (header) or "19" (trailer)

// VAT rates (the VAT fields of the ConfigurationSet).
void readVatRatesJob(void*);  // 27
void writeVatRatesJob(void*); // 28

// The whole ConfigurationSet.
void readSetForSummaryJob(void*); // 29
void fiscalizeJob(void*);         // 30: "sFM"
void writeSetJob(void*);          // 31
void readSetForWizardJob(void*);  // 36

// Job 31 writes the set item by item. Each write is final on the printer
// (a new VAT record goes into fiscal memory), so when the job stops part-way
// the technician must learn what reached the printer and what did not.
enum class SetItem : std::int32_t { VatRates, HeaderLines, TrailerLines, VatId, Dkp, Count };
struct SetWriteJobData {
    ConfigurationSet set;
    std::int32_t written; // items that the printer took, in the order of SetItem
    std::int32_t failed;  // the item the printer refused, or -1
};
// What reached the printer, what was refused and what was not sent (CP1250),
// for the message after a failed job 31.
std::string setWriteReport(const SetWriteJobData& data);

// Codes of the jobs' own failures: a count from the printer that is not a
// number within the set's capacity.
constexpr int kBadVatCount = 3311;
constexpr int kBadHeaderCount = 3312;
constexpr int kBadTrailerCount = 3313;

} // namespace parvel
