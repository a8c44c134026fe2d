// Job 64: prints the identification that job 2 has just read as a
// non-fiscal document.

#include "cp1250.h"
#include "device/device_job_data.h"
#include "device/device_jobs.h"
#include "link/job_engine.h"
#include "link/nonfiscal_printout.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace parvel {

void identityPrintoutJob(void*) {
    const auto& id = jobDataAs<IdentificationData>(jobState());
    // Copies, so that a value without its NUL cannot run into the next one.
    const std::string values[] = {
        std::string(id.manufacturer, strnlen(id.manufacturer, sizeof id.manufacturer)),
        std::string(id.modelDescription, strnlen(id.modelDescription, sizeof id.modelDescription)),
        std::string(id.protocolVersion, strnlen(id.protocolVersion, sizeof id.protocolVersion)),
        std::string(id.firmwareVersion, strnlen(id.firmwareVersion, sizeof id.firmwareVersion)),
        std::string(id.serialNumber, strnlen(id.serialNumber, sizeof id.serialNumber)),
    };
    static const char* const kLabels[] = {
        "Výrobca:", "Popis modelu:", "Verzia protokolu:", "Verzia firmvéru:", "Sériove číslo:"};
    const std::string stars(42, '*');

    std::vector<std::string> lines = {stars, cpText("      Základné informácie o zariadení"), stars,
                                      " "};
    for (std::size_t i = 0; i < std::size(kLabels); ++i) {
        lines.emplace_back(cpText(kLabels[i]));
        lines.push_back(values[i]);
        lines.emplace_back(" ");
    }
    lines.push_back(stars);
    runDatedPrintout(lines);
}

} // namespace parvel
