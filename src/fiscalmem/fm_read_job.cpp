// Job 34: the fiscal-memory tables from the printer into the record buffer.
// Per table: its key, "gFTH" for the header, "gD" 70+t for the record count,
// then one "gFTR" per record.

#include "fiscalmem/fm_answers.h"
#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_record_buffer.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "jobs/window_controls.h"

#include <cstdio>
#include <cstring>

namespace parvel {

namespace {

// The record loop's counter in the progress dialog's caption.
void showCount(std::int64_t done, std::int64_t total) {
    LockJobState();
    jobState().countDone = static_cast<std::uint32_t>(done);
    jobState().countTotal = static_cast<std::uint32_t>(total);
    UnlockJobState();
}

std::string_view answer() {
    return {ResponseBuffer, strnlen(ResponseBuffer, kResponseBufferSize)};
}

} // namespace

bool readFmTable(int t) {
    FmRecordBuffer& buffer = fmBuffer();
    const char* key = fmTableAt(t - 1)->key;
    if (!fmAppend(fm_separator::kTable, key)) {
        failJob(fm_code::kStructure, "Chyba pri vytváraní dátovej štruktúry");
        return false;
    }

    char argument[48];
    std::snprintf(argument, sizeof argument, "%d", t);
    if (!runStep("gFTH", argument, ResponseBuffer, kResponseBufferSize))
        return false;
    const bool headerAdded = appendFmItems(buffer, fm_separator::kHeaderField, answer());
    fmSyncJobState();
    if (!headerAdded) {
        failJob(fm_code::kHeader, "Chyba pri pridávaní hlavičky do štruktúry");
        return false;
    }

    std::snprintf(argument, sizeof argument, "%d\t", 70 + t);
    if (!runStep("gD", argument, ResponseBuffer, kResponseBufferSize))
        return false;
    // A count that is no count, or one no buffer could hold, must not pass
    // for an empty table nor start a loop without end.
    const auto count = parseFmRecordCount(answer());
    if (!count || !fmRecordsFit(buffer, *count)) {
        failJob(fm_code::kRecords, "Chyba pri pridávaní záznamov do štruktúry");
        return false;
    }

    showCount(0, *count);
    for (std::int64_t r = 1; r <= *count; ++r) {
        std::snprintf(argument, sizeof argument, "%d\t%lld", t, static_cast<long long>(r));
        if (!runStep("gFTR", argument, ResponseBuffer, kResponseBufferSize))
            return false;
        const bool added = buffer.append(fm_separator::kRecord) &&
                           appendFmItems(buffer, fm_separator::kValue, answer());
        if (!added) {
            fmSyncJobState();
            failJob(fm_code::kRecords, "Chyba pri pridávaní záznamov do štruktúry");
            return false;
        }
        showCount(r, *count);
    }
    fmSyncJobState();
    buffer.markComplete(key);
    return true;
}

void fmReadJob(void* window) {
    const int tables = fmTableCount();
    const int chosen = comboSelection(window, kFmTableCombo);
    fmSelection = chosen > 0 && chosen <= tables ? chosen : 0;
    const int first = fmSelection > 0 ? fmSelection : 1;

    fmRelease();
    setProgress(0.0);
    progressBounce = 1;

    if (runStep("+++")) {
        for (int t = first; t <= tables && !cancelPending(); ++t) {
            if (!readFmTable(t) || fmSelection > 0)
                break;
        }
    }
    closeLinkAndFinish();
}

} // namespace parvel
