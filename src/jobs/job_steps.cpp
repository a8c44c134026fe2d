/*
 * Step helpers that workers call between commands, each reading or writing the shared job record
 * under LockJobState. runStep wraps one CommandEntry in a batch with ownsProgress 0, so progress
 * stays with the worker through setProgress and raiseProgress. finishJob marks the end with 101.
 */
#include "jobs/job_steps.h"

#include "jobs/batch.h"
#include "jobs/job_engine.h"

#include <cmath>

namespace parvel {

bool runStep(const char* command, const char* arguments, char* response, unsigned responseSize) {
    CommandEntry entry{command, arguments, response, response != nullptr ? responseSize : 0};
    RunBatch(&entry, 1, 0);
    return jobMayGoOn();
}

bool jobMayGoOn() {
    LockJobState();
    const bool goOn = jobState().resultCode == 0 && jobState().cancelRequested != 1 &&
                      jobState().settingsInvalid != 1;
    UnlockJobState();
    return goOn;
}

bool cancelPending() {
    LockJobState();
    const bool pending = jobState().cancelRequested == 1;
    UnlockJobState();
    return pending;
}

void setProgress(double value) {
    LockJobState();
    jobState().progress = value;
    UnlockJobState();
}

void raiseProgress(double step) {
    LockJobState();
    double& progress = jobState().progress;
    // With progress 95 and step 10, progress becomes 100. An infinite or NaN step also gives 100.
    progress = std::isfinite(step) ? std::fmin(progress + step, 100.0) : 100.0;
    UnlockJobState();
}

void closeLinkAndFinish() {
    // "---" is sent only while the job may go on. The CloseLink that follows covers every other
    // path.
    if (jobMayGoOn())
        runStep("---");
    CloseLink();
    finishJob();
}

void finishJob() {
    LockJobState();
    jobState().progress = 101.0;
    if (jobState().cancelRequested == 1)
        jobState().cancelAcknowledged = 1;
    UnlockJobState();
}

} // namespace parvel
