// Clock, serial number, resets and the simple mechanism tests: one batch each.

#include "device/device_job_data.h"
#include "device/device_jobs.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"

#include <cstring>
#include <iterator>

namespace parvel {
namespace {

constexpr CommandEntry kOpen{"+++", nullptr, nullptr, 0};
constexpr CommandEntry kClose{"---", nullptr, nullptr, 0};
// Clears the display and puts its cursor home.
constexpr const char* kDisplayReset = "0\t0\t";

// "+++", one command, "---".
void runSingleCommand(const char* command, const char* arguments) {
    CommandEntry entries[] = {kOpen, {command, arguments, nullptr, 0}, kClose};
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
}

} // namespace

void readClockJob(void*) {
    auto& clock = jobDataAs<ClockData>(jobState());
    std::memset(&clock, 0, sizeof clock);
    // An earlier job's answer left in the buffer must never pass for the
    // printer's clock: setting the clock sends that date back.
    std::memset(ResponseBuffer, 0, kResponseBufferSize);
    CommandEntry entries[] = {kOpen, {"gDT", "4", ResponseBuffer, kResponseBufferSize}, kClose};
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
    if (!jobMayGoOn())
        return;
    ExtractField(ResponseBuffer, ResponseBuffer, kResponseBufferSize, 2);
    std::memcpy(clock.dateTime, ResponseBuffer, strnlen(ResponseBuffer, sizeof clock.dateTime - 1));
}

void setClockJob(void*) {
    auto& clock = jobDataAs<ClockData>(jobState());
    clock.dateTime[sizeof clock.dateTime - 1] = '\0';
    CommandEntry entries[] = {
        kOpen, {"sD", clock.dateTime, nullptr, 0}, {"dTA", kDisplayReset, nullptr, 0}, kClose};
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
}

void setSerialNumberJob(void*) {
    auto& identification = jobDataAs<IdentificationData>(jobState());
    identification.serialNumber[sizeof identification.serialNumber - 1] = '\0';
    runSingleCommand("SETSERIALNUM", identification.serialNumber);
}

void resetPrinterJob(void*) {
    runSingleCommand("rP", nullptr);
}
void resetDisplayJob(void*) {
    runSingleCommand("dTA", kDisplayReset);
}
void beepJob(void*) {
    runSingleCommand("sI", nullptr);
}
void paperCutJob(void*) {
    runSingleCommand("cP", nullptr);
}
void openDrawerJob(void* drawer) {
    runSingleCommand("oD", static_cast<const char*>(drawer));
}

void testPrintJob(void*) {
    // Ten lines, each starting one digit further into "0123456789012...", so
    // that every print position shows every digit.
    constexpr int kDigits = 100;
    std::memset(ResponseBuffer, 0, kResponseBufferSize);
    for (int i = 0; i < kDigits; ++i)
        ResponseBuffer[i] = static_cast<char>('0' + i % 10);
    CommandEntry entries[14] = {kOpen, {"bNF", nullptr, nullptr, 0}};
    for (int line = 0; line < 10; ++line)
        entries[2 + line] = {"pN", ResponseBuffer + line, nullptr, 0};
    entries[12] = {"eNF", "1", nullptr, 0};
    entries[13] = kClose;
    RunBatch(entries, 14, 1);
}

} // namespace parvel
