#pragma once
// The archive check as a job of the job engine, so that the window and the
// command line check alike: the archive folder is looked at first (a folder
// that cannot serve fails before the printer is asked), then table 6 comes
// from the printer together with whether a business day is open, or from a
// saved copy of the fiscal memory, and the files are hashed on the worker
// with the progress shown and the cancel ("Prerušiť", Ctrl-C) heard between
// two reads.

#include "fiscalmem/fm_jobs.h"
#include "journal/journal_verify.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace parvel {

// A job of this program's own beside the printer's numbered jobs.
constexpr int kJournalVerifyJob = 100;

// jobData of the job: the archive (in the job path field, as the download
// has its folder) and a saved copy of the fiscal memory, empty to ask the
// printer. Paths in the file system's own encoding.
struct JournalVerifyJobData {
    char archive[kJobPathSize];
    char fmFolder[kJobPathSize];
};
static_assert(offsetof(JournalVerifyJobData, archive) == offsetof(FmPathJobData, path));

// Puts both folders into jobData; false when one does not fit whole (a cut
// path would name another folder).
bool setVerifyFolders(const std::string& archive, const std::string& fmFolder);

// What the job leaves for its caller; emptied when the job starts.
struct JournalVerifyResult {
    bool checked = false;            // the check ran to its end: `report` is whole
    std::filesystem::path tableFile; // the saved table that was read
    std::size_t records = 0;         // of table 6
    journal::VerifyReport report;
};
JournalVerifyResult& journalVerifyResult();

void journalVerifyJob(void*);

} // namespace parvel
