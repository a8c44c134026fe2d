#pragma once
// The fiscal summary: the configuration that job 29 read, as the lines of the
// summary dialog and of its printout on a PC printer. Texts are CP1250.

#include "config/configuration_set.h"

#include <string>
#include <vector>

namespace parvel {

// The dialog's list, each line cut to 199 characters.
std::vector<std::string> fiscalSummaryLines(const ConfigurationSet& set);

// The PC printout: the title, then the body lines, each followed by the
// number of line steps to the next one.
struct SummaryPrintLine {
    std::string text;
    bool title = false;
    int stepsAfter = 1;
};
std::vector<SummaryPrintLine> fiscalSummaryPrintLines(const ConfigurationSet& set);

// Where each line goes: lines run down from `top` by their steps of `step`;
// a line that would reach below `bottom` starts the next page at `top`.
struct SummaryPlacement {
    int page; // from 0
    int y;
};
std::vector<SummaryPlacement> placeSummaryLines(const std::vector<SummaryPrintLine>& lines, int top,
                                                int step, int bottom);

} // namespace parvel
