// The short jobs of the records page: a journal to the card or erased
// (40 to 43), the printer's log erased (45), a copy of journal lines printed
// (52).

#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "journal/journal_jobs.h"

#include <cstdio>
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
    CommandEntry entries[] = {
        {"+++", nullptr, nullptr, 0},
        {"pJC", arguments, nullptr, 0},
        {"---", nullptr, nullptr, 0},
    };
    RunBatch(entries, static_cast<int>(std::size(entries)), 1);
}

} // namespace parvel
