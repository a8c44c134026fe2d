/*
 * Runs a non-fiscal printout on the printer. It sends "+++" and "bNF", then one "pN" per line,
 * then asks "gDT" for the printer's clock and prints it as a formatted line, and ends with "eNF"
 * and "---". The progress bar is shared equally among these entries. The first entry that fails
 * ends the chain, and the job is then marked finished.
 */
#include "link/nonfiscal_printout.h"

#include "link/batch.h"
#include "link/job_steps.h"

#include <cstdio>
#include <cstring>

namespace parvel {

std::string printoutDateLine(std::string_view dateTime) {
    // The first twelve characters are copied; a position past the text or holding a NUL becomes a
    // blank, so "0103" gives "01-03-     :  ".
    char c[12];
    for (std::size_t i = 0; i < sizeof c; ++i)
        c[i] = i < dateTime.size() && dateTime[i] != '\0' ? dateTime[i] : ' ';
    // 16 characters and the terminating NUL fit in 32 bytes.
    char line[32];
    std::snprintf(line, sizeof line, "%c%c-%c%c-%c%c%c%c %c%c:%c%c", c[0], c[1], c[2], c[3], c[4],
                  c[5], c[6], c[7], c[8], c[9], c[10], c[11]);
    return line;
}

void runDatedPrintout(const std::vector<std::string>& lines) {
    // "+++", "bNF", the lines, "gDT", the date line, "eNF", "---".
    const double step = 100.0 / static_cast<double>(lines.size() + 6);
    setProgress(0.0);
    // Progress rises only after a step succeeds, and false stops the && chain below.
    auto entry = [step](const char* command, const char* arguments = nullptr,
                        char* response = nullptr, unsigned size = 0) {
        if (!runStep(command, arguments, response, size))
            return false;
        raiseProgress(step);
        return true;
    };
    bool goOn = entry("+++") && entry("bNF");
    for (std::size_t i = 0; goOn && i < lines.size(); ++i)
        goOn = entry("pN", lines[i].c_str());
    // The answer goes into the shared response buffer; field 2 of it is extracted in place, and at
    // most its first 12 characters are read.
    if (goOn && entry("gDT", "4", ResponseBuffer, kResponseBufferSize)) {
        ExtractField(ResponseBuffer, ResponseBuffer, kResponseBufferSize, 2);
        const std::string date =
            printoutDateLine(std::string_view(ResponseBuffer, strnlen(ResponseBuffer, 12)));
        if (entry("pN", date.c_str()) && entry("eNF", "1"))
            entry("---");
    }
    // Reached on every path, also after a failed entry.
    finishJob();
}

} // namespace parvel
