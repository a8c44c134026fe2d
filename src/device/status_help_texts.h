#pragma once
// The explanations of the coded status values that the status page shows
// behind its "?" buttons.

#include <string>

namespace parvel {

enum class StatusHelpTopic { PrinterState, FiscalState, FiscalReceiptType, FormatProfile };

// The whole help text in CP1250, lines ending in CR LF.
const std::string& statusHelpText(StatusHelpTopic topic);

} // namespace parvel
