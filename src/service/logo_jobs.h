#pragma once
// The workers of the graphic logo jobs, as the job table starts them.

#include "jobs/job_engine.h"

namespace parvel {

void writeLogoJob(void*);     // 22: "sB" with the header, then one "sB" per row (LogoImage)
void programLogosJob(void*);  // 44: "sAB"
void logoTestPrintJob(void* page); // 59: "sP" 28 with the page's slot, a test document

// Job 59 asks the page it was started from which slot its list selects (the
// list index, -1 for none), on the user-interface thread. The logo page
// installs the answer.
using LogoSlotQuery = int (*)(WindowHandle page);
void setLogoSlotQuery(LogoSlotQuery query);

// Job 22 refuses an image that the page could not have made.
constexpr int kBadLogoImage = 3320;

} // namespace parvel
