#pragma once
// The workers of the graphic logo jobs, as the job table starts them.

#include "jobs/job_engine.h"

#include <optional>
#include <string_view>

namespace parvel {

void writeLogoJob(void*);          // 22: "sB" with the header, then one "sB" per row (LogoImage)
void programLogosJob(void*);       // 44: "sAB"
void logoTestPrintJob(void* page); // 59: "sP" 28 with the page's slot, a test document

// Job 59 asks the page it was started from which slot its list selects (the
// list index, -1 for none), on the user-interface thread. The logo page
// installs the answer.
using LogoSlotQuery = int (*)(WindowHandle page);
void setLogoSlotQuery(LogoSlotQuery query);

// The control id of the page's slot list: a window without the page (the
// command line's stand-in) answers the slot through comboSelection.
constexpr int kLogoSlotList = 1146;

// Job 22 refuses an image that the page could not have made.
constexpr int kBadLogoImage = 3320;

// The printer's widest logo from the width figure of its bitmap memory (job
// 17). The whole answer must be the number: "abc" is no width of 0, under
// which every picture would be reported as too large, and "576abc" is no 576.
// None for anything else, or above kMaxLogoWidthFigure: the page and the
// command line refuse it with kBadMaxWidth.
constexpr int kBadMaxWidth = 3012;
std::optional<int> maxLogoWidth(std::string_view widthFigure);

} // namespace parvel
