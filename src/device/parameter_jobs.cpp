// Jobs that read or write groups of device parameters.

#include "device/device_job_data.h"
#include "device/device_jobs.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"

#include <cstring>
#include <iterator>

namespace parvel {
namespace {

// One parameter to read and the fixed-width field its value goes to.
struct ParameterRead {
    const char* number;
    char* value;
    unsigned size;
};

template <std::size_t N> ParameterRead readInto(const char* number, char (&field)[N]) {
    return {number, field, static_cast<unsigned>(N)};
}

// "+++", one "gP" per parameter, "---" as the whole job. Each answer lands in
// its own slice of the shared response buffer, so that a value longer than
// its field is cut to the field rather than lost with an answer that did not
// fit; then the value (field 2) goes to its field.
template <std::size_t N> void readParameters(const ParameterRead (&reads)[N]) {
    constexpr std::uint32_t kSlice = kResponseBufferSize / N;
    std::memset(ResponseBuffer, 0, kResponseBufferSize);
    CommandEntry entries[N + 2];
    entries[0] = {"+++", nullptr, nullptr, 0};
    for (std::size_t i = 0; i < N; ++i)
        entries[i + 1] = {"gP", reads[i].number, ResponseBuffer + i * kSlice, kSlice};
    entries[N + 1] = {"---", nullptr, nullptr, 0};
    RunBatch(entries, static_cast<int>(N + 2), 1);
    // The fields stay empty unless every answer came from the printer.
    if (!jobMayGoOn())
        return;
    for (std::size_t i = 0; i < N; ++i)
        ExtractField(ResponseBuffer + i * kSlice, reads[i].value, reads[i].size, 2);
}

} // namespace

void identificationJob(void*) {
    auto& data = jobDataAs<IdentificationData>(jobState());
    std::memset(&data, 0, sizeof data);
    const ParameterRead reads[] = {
        readInto("7", data.manufacturer),    readInto("10", data.modelDescription),
        readInto("8", data.protocolVersion), readInto("9", data.firmwareVersion),
        readInto("11", data.serialNumber),
    };
    readParameters(reads);
}

void bitmapMemoryJob(void*) {
    auto& data = jobDataAs<BitmapMemoryData>(jobState());
    std::memset(&data, 0, sizeof data);
    const ParameterRead reads[] = {readInto("30", data.freeSpace), readInto("31", data.size),
                                   readInto("32", data.width)};
    readParameters(reads);
}

void journalSpaceJob(void*) {
    auto& data = jobDataAs<JournalSpaceData>(jobState());
    std::memset(&data, 0, sizeof data);
    const ParameterRead reads[] = {
        readInto("48", data.textFreeSpace),
        readInto("46", data.binaryFreeSpace),
        readInto("49", data.textSize),
        readInto("47", data.binarySize),
    };
    readParameters(reads);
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
        goOn = runStep("gP", kNumbers[i], ResponseBuffer, kResponseBufferSize);
        if (goOn) {
            ExtractField(ResponseBuffer, fields[i], kStatusFieldSize, 2);
            raiseProgress(kStep);
        }
    }
    if (goOn) {
        // Older printers lack parameter 50; the page still shows the rest.
        char* cover = fields[kStatusFieldCount - 1];
        ResponseBuffer[0] = '\0';
        runStep("gP", "50", ResponseBuffer, kResponseBufferSize);
        LockJobState();
        const bool failed = jobState().resultCode != 0;
        if (failed)
            jobState().resultCode = 0;
        UnlockJobState();
        if (failed)
            std::strcpy(cover, "?");
        else
            ExtractField(ResponseBuffer, cover, kStatusFieldSize, 2);
        if (!cancelPending()) {
            raiseProgress(kStep);
            setProgress(100.0);
        }
    }
    // After a cancel the link is still open; after unusable settings there is
    // none, and nothing more is sent.
    LockJobState();
    const bool linkOk = jobState().resultCode == 0 && jobState().settingsInvalid != 1;
    UnlockJobState();
    if (linkOk)
        runStep("---");
    finishJob();
}

} // namespace parvel
