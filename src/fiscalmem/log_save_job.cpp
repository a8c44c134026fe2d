// Job 33: every device parameter into "<file>+", then the printer's log into
// <file>. Each file replaces the previous one only once it is whole: a job
// that fails or is cancelled leaves the files as they were, except that a
// complete parameter file stays when only the log fails.

#include "device/parameter_catalogue.h"
#include "fiscalmem/fm_answers.h"
#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/log_records.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "jobs/replacing_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

namespace parvel {

namespace {

// A printer that keeps starting its log again gives no log at all.
constexpr int kMaxRestartsInARow = 3;
constexpr int kMaxRestarts = 20;

std::string_view answer() {
    return {ResponseBuffer, strnlen(ResponseBuffer, kResponseBufferSize)};
}

bool resultIsZero() {
    LockJobState();
    const bool zero = jobState().resultCode == 0;
    UnlockJobState();
    return zero;
}

// False (with the job's failure set) when the file did not take its name whole.
bool commit(ReplacingFile& file) {
    switch (file.commit()) {
    case ReplacingFile::Result::Ok:
        return true;
    case ReplacingFile::Result::CannotWrite:
        failJob(fm_code::kFileWrite, "Chyba pri zapisovaní do súboru");
        return false;
    case ReplacingFile::Result::CannotCreate:
        break;
    }
    failJob(fm_code::kFileCreate, "Chyba pri vytváraní súboru");
    return false;
}

bool write(ReplacingFile& file, std::string_view text) {
    if (file.write(text))
        return true;
    failJob(fm_code::kFileWrite, "Chyba pri zapisovaní do súboru");
    return false;
}

bool open(ReplacingFile& file) {
    if (file.isOpen())
        return true;
    switch (file.open()) {
    case ReplacingFile::Result::Ok:
        return true;
    case ReplacingFile::Result::CannotWrite: // a file the user may not write
        failJob(fm_code::kFileWrite, "Chyba pri zapisovaní do súboru");
        return false;
    case ReplacingFile::Result::CannotCreate:
        break;
    }
    failJob(fm_code::kFileCreate, "Chyba pri vytváraní súboru");
    return false;
}

// "N. Name = value" for every parameter of the catalogue. A parameter the
// printer does not give is written as such, and the link (which the failure
// closed) is opened again.
bool saveParameters(ReplacingFile& file) {
    LockJobState();
    jobState().countTotal = static_cast<std::uint32_t>(kParameterCatalogue.size());
    UnlockJobState();
    for (const DeviceParameter& parameter : kParameterCatalogue) {
        if (!jobMayGoOn() || !open(file))
            return false;
        if (!write(file, std::string(parameter.number) + ". " + parameter.name + " = "))
            return false;
        ResponseBuffer[0] = '\0';
        runStep("gP", parameter.number, ResponseBuffer, kResponseBufferSize);
        if (cancelPending())
            return false;
        std::string text;
        if (resultIsZero()) {
            text = answerField(answer(), 2);
        } else {
            text = "( *** Nepodarilo sa vycitat ***)";
            if (!runStep("+++"))
                return false;
        }
        if (!write(file, text + "\r\n"))
            return false;
        LockJobState();
        ++jobState().countDone;
        UnlockJobState();
    }
    return jobMayGoOn();
}

// The log, record after record, from the first to the one numbered -1.
bool saveLog(ReplacingFile& file) {
    std::int64_t request = 0;
    int restartsInARow = 0;
    int restarts = 0;
    std::unordered_set<std::int64_t> seen;
    for (;;) {
        if (cancelPending() || !open(file))
            return false;
        char argument[32];
        std::snprintf(argument, sizeof argument, "%lld", static_cast<long long>(request));
        ResponseBuffer[0] = '\0';
        if (!runStep("gNLR", argument, ResponseBuffer, kResponseBufferSize))
            return false;
        const LogAnswer record = parseLogAnswer(answer());
        if (record.number == kLogRestart) {
            // What was written belongs to a log that has changed meanwhile.
            if (++restartsInARow > kMaxRestartsInARow || ++restarts > kMaxRestarts)
                break;
            seen.clear();
            if (!file.restart()) {
                failJob(fm_code::kFileWrite, "Chyba pri zapisovaní do súboru");
                return false;
            }
            request = kLogRestart;
            continue;
        }
        restartsInARow = 0;
        // Number 0 is no record; a number seen before means the walk goes round.
        if (record.number == 0 ||
            (record.number != kLogLastRecord && !seen.insert(record.number).second))
            break;
        if (!write(file, logLine(record)))
            return false;
        if (record.number == kLogLastRecord)
            return true;
        request = record.number;
    }
    failJob(fm_code::kLogDownload, "Nastala chyba pri sťahovaní dát zo zariadenia");
    return false;
}

} // namespace

void logSaveJob(void*) {
    const std::string logPath = jobPath();
    setProgress(0.0);
    progressBounce = 1;

    if (runStep("+++")) {
        ReplacingFile parameters(logPath + "+");
        if (saveParameters(parameters) && commit(parameters)) {
            LockJobState();
            jobState().countTotal = 0;
            UnlockJobState();
            ReplacingFile log(logPath);
            if (saveLog(log))
                commit(log);
        }
    }

    closeLinkAndFinish();
}

} // namespace parvel
