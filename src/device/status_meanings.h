#pragma once
// The meanings the status page appends to the coded values of job 50.

#include "device/device_job_data.h"

#include <string_view>

namespace parvel {

// Which of the seven status values a field holds, in the order of StatusData.
enum class StatusField {
    PrinterState,
    FiscalState,
    DayOpened,
    FiscalReceiptType,
    FormatProfile,
    RemainingFiscalMemory,
    MediumCoverOpened,
};

// The text (CP1250, with its leading blank) that explains `value`, or an empty
// text for a value outside the coded range.
std::string_view statusMeaning(StatusField field, const char* value);

// Appends the meaning to the NUL-terminated value in `field` (kStatusFieldSize
// bytes); what does not fit is cut so that the text keeps its NUL.
void appendStatusMeaning(StatusField field, char* text);

// Appends the meaning to each of the seven fields.
void appendStatusMeanings(StatusData& status);

} // namespace parvel
