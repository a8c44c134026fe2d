#pragma once
// The job-code table: which worker runs a job and what its thread is handed.

#include "jobs/job_engine.h"

#include <span>

namespace parvel {

// What the worker's thread receives as its one pointer argument.
enum class JobArgument {
    None,         // nullptr
    Text,         // `text`, a NUL-terminated literal
    ParentWindow, // JobState::parentWindow (the window RunJob was called with)
    JournalBlock, // a JournalJobBlock built by RunJob from `text` and `journal`
};

struct JobTableRow {
    int code;
    JobWorker worker; // nullptr: not built in this version
    JobArgument argument = JobArgument::None;
    const char* text = nullptr;    // Text: the argument; JournalBlock: the command
    const char* journal = nullptr; // JournalBlock: the journal number text
    // Every job ends with its link closed, whatever way its worker ended;
    // only the console keeps the link that its CONNECT line opened.
    bool keepsLinkOpen = false;
};

// Every job of the program, one row per code. The composition root (src/app)
// defines it, so that the engine depends on rows and on no subsystem.
std::span<const JobTableRow> programJobTable();

// The row of `code`, or nullptr for a code the program does not know.
const JobTableRow* findJob(int code);

// Puts `row` in front of the table (tests and benchmarks run jobs of their
// own this way). Only while no job runs.
void overrideJob(const JobTableRow& row);
void clearJobOverrides();

} // namespace parvel
