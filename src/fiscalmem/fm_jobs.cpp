/*
 * Helpers shared by the fiscal-memory jobs: recording a job's own failure in JobState under its
 * lock, and storing and reading the path in FmPathJobData.
 */
#include "fiscalmem/fm_jobs.h"

#include "cp1250.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"

#include <cstdio>
#include <cstring>

namespace parvel {

void failJob(int code, const char* utf8Text) {
    LockJobState();
    jobState().resultCode = code;
    // "%s" with the field's size bounds the converted CP1250 text and always terminates it.
    std::snprintf(jobState().errorText, sizeof jobState().errorText, "%s", cpText(utf8Text));
    UnlockJobState();
}

bool setJobPath(const char* path) {
    auto& data = jobDataAs<FmPathJobData>(jobState());
    const std::size_t length = std::strlen(path);
    std::memset(data.path, 0, sizeof data.path);
    if (length >= sizeof data.path)
        return false;
    std::memcpy(data.path, path, length);
    return true;
}

const char* jobPath() {
    auto& data = jobDataAs<FmPathJobData>(jobState());
    // Forces a final zero so that a field filled elsewhere is never read past its end.
    data.path[sizeof data.path - 1] = '\0';
    return data.path;
}

} // namespace parvel
