/*
 * Runs the journal archive check as a job of the job engine. setVerifyFolders must first put the
 * folders into jobData. journalVerifyJob then scans the archive and gets the digest table either
 * from the printer, together with the open-day flag and each journal's last block, or from a saved
 * fiscal-memory copy. It closes the printer link and hashes the files through verifyArchive.
 * Progress goes into the shared job state under its lock, and the outcome is left in the single
 * static JournalVerifyResult, which is emptied at each start.
 */
#include "journal/journal_verify_job.h"

#include "cp1250.h"
#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_record_buffer.h"
#include "jobs/batch.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "journal/journal_answers.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace parvel {

namespace {

using namespace journal;

constexpr const char* kDayOpenedParameter = "3";

void fail(int code, const std::string& cp1250) {
    // failJob takes UTF-8 while the shared texts are CP1250, so the message is converted here.
    failJob(code, cp1250ToUtf8(cp1250).c_str());
}

std::string_view answer() {
    // strnlen stops at the buffer's end, so an answer that fills the buffer without a terminating
    // NUL still yields a bounded view.
    return {ResponseBuffer, strnlen(ResponseBuffer, kResponseBufferSize)};
}

// The journal's last block as the printer reports it ("gJSI", then "gBDJI"
// of that block); false when the job must stop.
bool readLastBlock(const char* journal, DigestSource& source) {
    if (!runStep("gJSI", journal, ResponseBuffer, kResponseBufferSize))
        return false;
    const auto summary = parseSummary(answer());
    // A missing or unparsable summary counts as no block and the job goes on; only a failed step
    // stops it.
    if (!summary || summary->blocks < 1)
        return true; // no block: nothing can be open
    // The block count doubles as the last block's number: for journal "1" with 42 blocks the
    // argument is "1\t42".
    const std::string argument = std::string(journal) + "\t" + std::to_string(summary->blocks);
    if (!runStep("gBDJI", argument.c_str(), ResponseBuffer, kResponseBufferSize))
        return false;
    const auto last = parseBlock(answer());
    const auto sequence = last ? wholeNumber(last->sequence) : std::nullopt;
    // A block whose sequence is not a whole number is left out of lastBlocks without stopping the
    // job.
    if (sequence)
        source.lastBlocks.push_back({journalLetter(journal), *sequence, last->date});
    return true;
}

// Table 6, "DayOpened" and the journals' last blocks from the printer; false when the job must stop
// (the failure is recorded). The link is closed afterwards: reading the
// files may take long, and the printer serves others meanwhile.
bool readFromPrinter(JournalVerifyResult& run, DigestSource& source) {
    if (!runStep("+++"))
        return false;
    fmRelease();
    const bool read = readFmTable(kDigestTableNumber);
    // The table is parsed while fmBuffer still holds it and released before the read result is
    // checked, so the buffer is freed on success and on failure alike.
    DigestParse parse = digestTableFrom(fmBuffer());
    fmRelease();
    if (!read)
        return false;
    if (parse.error != DigestSourceError::None) {
        fail(verify_code::kBadTable, digestSourceErrorText(parse));
        return false;
    }
    // Zeroed so it already holds a terminated string before the field is copied in.
    char value[32] = {};
    if (!runStep("gP", kDayOpenedParameter, ResponseBuffer, kResponseBufferSize))
        return false;
    ExtractField(ResponseBuffer, value, sizeof value, 2);
    // Anything but a plain "1" is no open day: the newest block then needs its record.
    source.dayOpen = std::string_view(value) == "1";
    // Both journals are asked; a failed step on either one stops the job.
    for (const char* journal : {"1", "2"})
        if (!readLastBlock(journal, source))
            return false;
    if (!runStep("---"))
        return false;
    // The count and the table are stored only after the last step succeeded.
    run.records = parse.table.size();
    source.table = std::move(parse.table);
    return true;
}

bool readSavedCopy(const std::string& fmFolder, JournalVerifyResult& run, DigestSource& source) {
    SavedDigestTable saved = readSavedDigestTable(fmFolder);
    // The file name is kept even when the table fails to parse, so the caller can name the file
    // that was read.
    run.tableFile = saved.file;
    if (saved.parse.error != DigestSourceError::None) {
        fail(verify_code::kBadTable, savedDigestTableErrorText(saved));
        return false;
    }
    run.records = saved.parse.table.size();
    source.table = std::move(saved.parse.table);
    source.savedCopy = true;
    source.where = saved.file.string();
    return true;
}

} // namespace

bool setVerifyFolders(const std::string& archive, const std::string& fmFolder) {
    auto& data = jobDataAs<JournalVerifyJobData>(jobState());
    // Zeroed first, so each path stays NUL-terminated and both fields are empty whenever false is
    // returned.
    std::memset(&data, 0, sizeof data);
    // The ">=" leaves room for the terminating NUL, so a path exactly as long as the field is
    // refused.
    if (archive.size() >= sizeof data.archive || fmFolder.size() >= sizeof data.fmFolder)
        return false;
    std::memcpy(data.archive, archive.data(), archive.size());
    std::memcpy(data.fmFolder, fmFolder.data(), fmFolder.size());
    return true;
}

JournalVerifyResult& journalVerifyResult() {
    static JournalVerifyResult result;
    return result;
}

void journalVerifyJob(void*) {
    const auto& data = jobDataAs<JournalVerifyJobData>(jobState());
    // Each path is read up to its first NUL or the field's end.
    const std::string archive(data.archive, strnlen(data.archive, sizeof data.archive));
    const std::string fmFolder(data.fmFolder, strnlen(data.fmFolder, sizeof data.fmFolder));
    JournalVerifyResult& run = journalVerifyResult();
    run = {};
    setProgress(0.0);
    // progressBounce stays 1 while scanning and reading the table, and is cleared once byte-based
    // progress starts.
    progressBounce = 1;

    const ArchiveScan scan = scanArchive(archive);
    if (scan.problem != ArchiveProblem::None) {
        fail(verify_code::kNoArchive, archiveProblemText(scan.problem));
        finishJob();
        return;
    }
    DigestSource source;
    // An empty fmFolder selects the printer.
    const bool online = fmFolder.empty();
    if (!(online ? readFromPrinter(run, source) : readSavedCopy(fmFolder, run, source)) ||
        cancelPending()) {
        closeLinkAndFinish();
        return;
    }
    // Closed before hashing, so the link is not held while the files are read.
    CloseLink();

    progressBounce = 0;
    LockJobState();
    jobState().progress = 0.0;
    jobState().countDone = 0;
    jobState().countTotal = scan.files;
    UnlockJobState();
    VerifyProgress progress;
    progress.cancelled = cancelPending;
    progress.advanced = [total = scan.bytes](std::uint64_t bytes, std::uint32_t files) {
        LockJobState();
        // Percent of the scanned bytes already hashed, capped at 100. For example, 3 MB done of 12
        // MB gives 25.0, and an archive of zero bytes shows 100 at once.
        jobState().progress =
            total == 0
                ? 100.0
                : std::min(100.0, 100.0 * static_cast<double>(bytes) / static_cast<double>(total));
        jobState().countDone = files;
        UnlockJobState();
    };
    run.report = verifyArchive(scan, source, progress);
    // The report is stored even when cancelled, but checked marks it whole only when verifyArchive
    // was not cancelled.
    run.checked = !run.report.cancelled;
    finishJob();
}

} // namespace parvel
