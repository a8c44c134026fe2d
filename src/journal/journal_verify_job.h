#pragma once
// The archive check as a job of the job engine, so that the window and the
// command line check alike: the archive folder is looked at first (a folder
// that cannot serve fails before the printer is asked), then table 6 comes
// from the printer together with whether a business day is open, or from a
// saved copy of the fiscal memory, and the files are hashed on the worker
// with the progress shown and the cancel ("Prerušiť", Ctrl-C) heard between
// two reads.

#include "journal/journal_verify.h"

#include <cstddef>
#include <filesystem>

namespace parvel {

// A job of this program's own beside the printer's numbered jobs.
constexpr int kJournalVerifyJob = 100;

// What the job is given and what it leaves; the caller of RunJob owns it.
struct JournalVerifyRun {
    std::filesystem::path archive;
    std::filesystem::path fmFolder; // a saved copy of the fiscal memory; empty: ask the printer
    // After the job:
    bool checked = false;            // the check ran to its end; `report` is whole
    std::filesystem::path tableFile; // the saved table that was read
    std::size_t records = 0;         // of table 6
    journal::VerifyReport report;
};

// jobData of the job: the run, set before RunJob.
struct JournalVerifyJobData {
    JournalVerifyRun* run;
};

void journalVerifyJob(void*);

} // namespace parvel
