// Job 64: prints the identification that job 2 has just read as a
// non-fiscal document.

#include "cp1250.h"
#include "device/device_job_data.h"
#include "device/device_jobs.h"
#include "link/batch.h"
#include "link/job_engine.h"
#include "link/job_steps.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace parvel {
namespace {

// "DD-MM-YYYY hh:mm" from the first twelve characters of the printer's
// "DDMMYYYYhhmm..."; missing characters stay blank.
std::string dateLine(const char* dateTime) {
    char c[12];
    for (int i = 0; i < 12; ++i)
        c[i] = ' ';
    for (int i = 0; i < 12 && dateTime[i] != '\0'; ++i)
        c[i] = dateTime[i];
    char line[32];
    std::snprintf(line, sizeof line, "%c%c-%c%c-%c%c%c%c %c%c:%c%c", c[0], c[1], c[2], c[3], c[4],
                  c[5], c[6], c[7], c[8], c[9], c[10], c[11]);
    return line;
}

} // namespace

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
    std::string date;

    struct Step {
        const char* command;
        const char* arguments;
        bool isDateLine = false;
    };
    std::vector<Step> sheet = {
        {"+++", nullptr},      {"bNF", nullptr},
        {"pN", stars.c_str()}, {"pN", cpText("      Základné informácie o zariadení")},
        {"pN", stars.c_str()}, {"pN", " "},
    };
    for (std::size_t i = 0; i < std::size(kLabels); ++i) {
        sheet.push_back({"pN", cpText(kLabels[i])});
        sheet.push_back({"pN", values[i].c_str()});
        sheet.push_back({"pN", " "});
    }
    sheet.push_back({"pN", stars.c_str()});
    sheet.push_back({"gDT", "4"});
    sheet.push_back({"pN", nullptr, true});
    sheet.push_back({"eNF", "1"});
    sheet.push_back({"---", nullptr});

    const double step = 100.0 / static_cast<double>(sheet.size());
    setProgress(0.0);
    for (const Step& entry : sheet) {
        const bool answer = std::strcmp(entry.command, "gDT") == 0;
        const char* arguments = entry.isDateLine ? date.c_str() : entry.arguments;
        if (!runStep(entry.command, arguments, answer ? ResponseBuffer : nullptr,
                     answer ? kResponseBufferSize : 0))
            break;
        if (answer) {
            ExtractField(ResponseBuffer, ResponseBuffer, kResponseBufferSize, 2);
            date = dateLine(ResponseBuffer);
        }
        raiseProgress(step);
    }
    finishJob();
}

} // namespace parvel
