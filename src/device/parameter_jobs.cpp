// Jobs that read or write groups of device parameters.

#include "device/device_job_data.h"
#include "device/device_jobs.h"
#include "device/job_steps.h"
#include "link/batch.h"
#include "link/job_engine.h"

#include <cstring>
#include <iterator>

namespace parvel {
namespace {

template <std::size_t N> CommandEntry readInto(const char* number, char (&field)[N]) {
    return CommandEntry{"gP", number, field, static_cast<std::uint32_t>(N)};
}

// Leaves only the value (field 2 of the answer) in each response field.
void keepValues(CommandEntry* entries, int count) {
    for (int i = 0; i < count; ++i)
        if (entries[i].response != nullptr)
            ExtractField(entries[i].response, entries[i].response, entries[i].responseSize, 2);
}

template <std::size_t N> void runParameterReads(CommandEntry (&entries)[N]) {
    RunBatch(entries, static_cast<int>(N), 1);
    keepValues(entries, static_cast<int>(N));
}

} // namespace

void identificationJob(void*) {
    auto& data = jobDataAs<IdentificationData>(jobState());
    std::memset(&data, 0, sizeof data);
    CommandEntry entries[] = {
        {"+++", nullptr, nullptr, 0},          readInto("7", data.manufacturer),
        readInto("10", data.modelDescription), readInto("8", data.protocolVersion),
        readInto("9", data.firmwareVersion),   readInto("11", data.serialNumber),
        {"---", nullptr, nullptr, 0},
    };
    runParameterReads(entries);
}

void bitmapMemoryJob(void*) {
    auto& data = jobDataAs<BitmapMemoryData>(jobState());
    std::memset(&data, 0, sizeof data);
    CommandEntry entries[] = {
        {"+++", nullptr, nullptr, 0}, readInto("30", data.freeSpace), readInto("31", data.size),
        readInto("32", data.width),   {"---", nullptr, nullptr, 0},
    };
    runParameterReads(entries);
}

void journalSpaceJob(void*) {
    auto& data = jobDataAs<JournalSpaceData>(jobState());
    std::memset(&data, 0, sizeof data);
    CommandEntry entries[] = {
        {"+++", nullptr, nullptr, 0},         readInto("48", data.textFreeSpace),
        readInto("46", data.binaryFreeSpace), readInto("49", data.textSize),
        readInto("47", data.binarySize),      {"---", nullptr, nullptr, 0},
    };
    runParameterReads(entries);
}

void vatSummarySwitchJob(void*) {
    const bool on = jobDataAs<VatSummarySwitch>(jobState()).on == 1;
    CommandEntry entries[] = {
        {"+++", nullptr, nullptr, 0},
        {"sP", on ? "34\t1" : "34\t0", nullptr, 0},
        {"---", nullptr, nullptr, 0},
    };
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
}

void statusJob(void*) {
    auto& data = jobDataAs<StatusData>(jobState());
    std::memset(&data, 0, sizeof data);
    char* const fields[kStatusFieldCount] = {data.printerState,     data.fiscalState,
                                             data.dayOpened,        data.fiscalReceiptType,
                                             data.formatProfile,    data.remainingFiscalMemory,
                                             data.mediumCoverOpened};
    static const char* const kNumbers[kStatusFieldCount - 1] = {"1", "2", "3", "5", "22", "26"};
    constexpr double kStep = 100.0 / kStatusFieldCount;

    setProgress(0.0);
    bool goOn = runStep("+++");
    for (int i = 0; goOn && i < kStatusFieldCount - 1; ++i) {
        goOn = runStep("gP", kNumbers[i], fields[i], kStatusFieldSize);
        if (goOn) {
            ExtractField(fields[i], fields[i], kStatusFieldSize, 2);
            raiseProgress(kStep);
        }
    }
    if (goOn) {
        // Older printers lack parameter 50; the page still shows the rest.
        char* cover = fields[kStatusFieldCount - 1];
        runStep("gP", "50", cover, kStatusFieldSize);
        LockJobState();
        const bool failed = jobState().resultCode != 0;
        if (failed)
            jobState().resultCode = 0;
        UnlockJobState();
        if (failed)
            std::strcpy(cover, "?");
        else
            ExtractField(cover, cover, kStatusFieldSize, 2);
        if (!cancelPending()) {
            raiseProgress(kStep);
            setProgress(100.0);
        }
    }
    LockJobState();
    const bool linkOk = jobState().resultCode == 0;
    UnlockJobState();
    if (linkOk)
        runStep("---");
    finishJob();
}

} // namespace parvel
