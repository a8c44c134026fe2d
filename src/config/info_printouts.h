#pragma once
// The information printouts on the fiscal printer made from the fiscal
// configuration.

#include "config/configuration_set.h"
#include "jobs/printout_sheet.h"

namespace parvel {

// Job 39: the fiscal summary that job 29 has left in the configuration set,
// as a non-fiscal document of 32 entries.
PrintoutSheet fiscalSummarySheet(const ConfigurationSet& set);
void fiscalSummaryPrintoutJob(void*);

} // namespace parvel
