// Job 64: prints the identification that job 2 has just read as a
// non-fiscal document.

#include "cp1250.h"
#include "device/device_job_data.h"
#include "device/device_jobs.h"
#include "jobs/job_engine.h"
#include "jobs/printout_sheet.h"

#include <cstring>
#include <iterator>
#include <string>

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

    PrintoutSheet sheet;
    sheet.add("+++").add("bNF").line(stars);
    sheet.line(cpText("      Základné informácie o zariadení")).line(stars).line(" ");
    for (std::size_t i = 0; i < std::size(kLabels); ++i)
        sheet.line(cpText(kLabels[i])).line(values[i]).line(" ");
    sheet.line(stars).readClock().dateLine().add("eNF", "1").add("---");
    sheet.run();
}

} // namespace parvel
