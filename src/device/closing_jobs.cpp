// Closing reports and the closing information.

#include "cp1250.h"
#include "device/closing_reports.h"
#include "device/device_job_data.h"
#include "device/device_jobs.h"
#include "jobs/batch.h"
#include "jobs/comm_api.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"

#include <tervocomm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>

namespace parvel {
namespace {

constexpr auto kPollPause = std::chrono::milliseconds(100);

// After a cancel the printer must still be told to stop its report. RunBatch
// sends nothing once a cancel is pending, so "cR" goes straight to the library.
void cancelRunningReport() {
    LockJobState();
    // The cancel button's abort may have cut the last poll short: that is the
    // cancel itself, not a fault to report.
    if (jobState().resultCode == TERVO_E_ABORTED)
        jobState().resultCode = 0;
    UnlockJobState();
    // The aborted poll has closed the link.
    if (LinkHandle == nullptr)
        OpenLink();
    if (LinkHandle == nullptr)
        return;
    const CommApi& api = commApi();
    int rc = api.sendCommand(LinkHandle, "cR", nullptr);
    // An abort that found no blocked call is answered by the next call
    // instead; that call goes out again.
    if (rc == TERVO_E_ABORTED)
        rc = api.sendCommand(LinkHandle, "cR", nullptr);
    char answer[64] = {};
    LockJobState();
    api.readResponse(LinkHandle, answer, sizeof answer);
    if (rc != 0 && jobState().resultCode == 0) {
        jobState().resultCode = rc;
        if (api.errorText(rc, jobState().errorText, sizeof jobState().errorText) < 0)
            std::snprintf(jobState().errorText, sizeof jobState().errorText, "%s",
                          cpText("Neznáma chyba"));
    }
    UnlockJobState();
}

} // namespace

void dailyReportJob(void* command) {
    CommandEntry entries[] = {{"+++", nullptr, nullptr, 0},
                              {static_cast<const char*>(command), nullptr, nullptr, 0},
                              {"---", nullptr, nullptr, 0}};
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
}

void periodicReportJob(void* selection) {
    const auto& request = jobDataAs<ReportRequest>(jobState());
    char first[sizeof request.first + 1] = {};
    char last[sizeof request.last + 1] = {};
    std::memcpy(first, request.first, sizeof request.first);
    std::memcpy(last, request.last, sizeof request.last);
    const std::string arguments =
        reportArguments(static_cast<const char*>(selection), request.kind, first, last);
    setProgress(0.0);

    // RunBatch clears an entry's answer only when it sends the entry, so the
    // mark left in it tells whether "pR" went out before a cancel stopped the
    // batch: a report that started must be cancelled on the printer.
    char started[8] = {'\x01'};
    CommandEntry start[] = {{"+++", nullptr, nullptr, 0},
                            {"pR", arguments.c_str(), started, sizeof started}};
    RunBatch(start, static_cast<int>(std::size(start)), 0);
    LockJobState();
    const bool reportRunning = jobState().resultCode == 0 && started[0] != '\x01';
    UnlockJobState();
    if (reportRunning) {
        raiseProgress(10.0);
        linkAbortable = 1;
        for (;;) {
            std::this_thread::sleep_for(kPollPause);
            bool cancelled = cancelPending();
            if (!cancelled) {
                ResponseBuffer[0] = '\0';
                runStep("oP", nullptr, ResponseBuffer, kResponseBufferSize);
                LockJobState();
                const int rc = jobState().resultCode;
                UnlockJobState();
                cancelled = cancelPending();
                if (rc != 0 && !(rc == TERVO_E_ABORTED && cancelled))
                    break;
                if (rc == 0) {
                    const int done = std::atoi(ResponseBuffer);
                    setProgress(10.0);
                    raiseProgress(0.8 * done);
                    if (done >= 100)
                        break;
                }
            }
            if (cancelled) {
                setProgress(90.0);
                linkAbortable = 0;
                cancelRunningReport();
                break;
            }
        }
        linkAbortable = 0;
        // A cancelled job sends nothing more through RunBatch.
        if (cancelPending())
            CloseLink();
        runStep("---");
        raiseProgress(10.0);
    }
    finishJob();
}

void closingInfoJob(void*) {
    // Each answer in its own slice of the shared buffer; the values are cut to
    // 20 bytes afterwards.
    constexpr std::uint32_t kSlice = kResponseBufferSize / 3;
    char* const businessDay = ResponseBuffer;
    char* const currentDate = ResponseBuffer + kSlice;
    char* const dayOpened = ResponseBuffer + 2 * kSlice;
    std::memset(ResponseBuffer, 0, kResponseBufferSize);
    CommandEntry entries[] = {
        {"+++", nullptr, nullptr, 0},      {"gDT", "6", businessDay, kSlice},
        {"gDT", "4", currentDate, kSlice}, {"gP", "3", dayOpened, kSlice},
        {"---", nullptr, nullptr, 0},
    };
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
    auto& info = jobDataAs<ClosingInfoData>(jobState());
    if (!jobMayGoOn()) {
        // Empty answers would read as "no closing due".
        std::memset(&info, 0, sizeof info);
        return;
    }
    char values[3][20];
    ExtractField(businessDay, values[0], sizeof values[0], 2);
    ExtractField(currentDate, values[1], sizeof values[1], 2);
    ExtractField(dayOpened, values[2], sizeof values[2], 2);
    fillClosingInfo(values[0], values[1], values[2], info);
}

} // namespace parvel
