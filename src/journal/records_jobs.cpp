// The short jobs of the records page: a journal to the card or erased
// (40 to 43), the printer's log erased (45), a copy of journal lines printed
// (52).

#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "journal/journal_jobs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <iterator>

namespace parvel {

void journalCardJob(void* block) {
    progressBounce = 1;
    setProgress(0.0);
    if (block != nullptr && runStep("+++"))
        runStep(journalBlockCommand(block), journalBlockNumber(block));
    closeLinkAndFinish();
}

void logEraseJob(void*) {
    CommandEntry entries[] = {
        {"+++", nullptr, nullptr, 0},
        {"rIR", "-1\t0", nullptr, 0},
        {"---", nullptr, nullptr, 0},
    };
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
}

void documentPrintJob(void*) {
    const auto& range = jobDataAs<DocumentLinesJobData>(jobState());
    char arguments[64];
    std::snprintf(arguments, sizeof arguments, "1\t%lld\t%lld", static_cast<long long>(range.first),
                  static_cast<long long>(range.last));
    setProgress(0.0);
    if (runStep("+++")) {
        setProgress(50.0);
        if (!runStep("pJC", arguments)) {
            // The printer's own words for it ("bad argument") do not say
            // that the document is simply too long for one copy.
            const std::int64_t lines = range.last - range.first + 1;
            LockJobState();
            JobState& state = jobState();
            if (state.resultCode > 0 && lines > kMaxCopyLines) {
                const std::string more = copyTooLongText(lines);
                const std::size_t used = strnlen(state.errorText, sizeof state.errorText - 1);
                std::snprintf(state.errorText + used, sizeof state.errorText - used, "%s",
                              more.c_str());
            }
            UnlockJobState();
        }
    }
    closeLinkAndFinish();
}

std::string copyTooLongText(std::int64_t lines) {
    return utf8ToCp1250("\n\nDoklad má " + std::to_string(lines) +
                        " riadkov; Tervo vytlačí kópiu najviac " + std::to_string(kMaxCopyLines) +
                        " riadkov naraz. Doklad si pozrite tlačidlom \"Zobraziť\".");
}

} // namespace parvel
