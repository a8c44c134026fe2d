#pragma once
// The jobs of the fiscal memory and the log, as the job table starts them,
// with what they keep in JobState::jobData and the codes of their failures.

#include <cstddef>

namespace parvel {

// Job 34: reads the fiscal-memory tables into the record buffer. Its argument
// is the window that started it; the table comes from that window's combo
// box 1167 (0 or none: all tables).
void fmReadJob(void* window);
// One step of job 34 for a job of its own on an open link: table `t` (from 1)
// appended to the record buffer, complete, or false when the job must stop
// (the failure is recorded).
bool readFmTable(int t);
// Job 46: writes the tables read by job 34 into a new stamped folder under
// the folder in FmPathJobData, one ";"-separated file per table.
void fmSaveJob(void*);
// Job 33: writes every device parameter into "<file>+" and the printer's log
// into the file named in FmPathJobData.
void logSaveJob(void*);

constexpr int kFmReadJob = 34;
constexpr int kFmSaveJob = 46;
constexpr int kLogSaveJob = 33;

// The start of jobData for jobs 46 and 33: a folder (46; afterwards the
// stamped folder that was made) or a file name (33). Paths are in the file
// system's own encoding, as the dialogs gave them.
constexpr std::size_t kJobPathSize = 4100;
struct FmPathJobData {
    char path[kJobPathSize];
};

// Puts `path` into the job's path field; false when it does not fit whole
// (the field is then empty: a cut path would name another place).
bool setJobPath(const char* path);
const char* jobPath();

// The combo box of the records page that names the table to read.
constexpr int kFmTableCombo = 1167;

namespace fm_code {
constexpr int kFileCreate = 3035;   // job 33: a file cannot be created
constexpr int kFileWrite = 3036;    // job 33: a write failed
constexpr int kLogDownload = 3037;  // job 33: the log makes no sense or no progress
constexpr int kTableFile = 3038;    // job 46: a table file cannot be made whole
constexpr int kStructure = 3042;    // job 34: a table cannot be added
constexpr int kHeader = 3043;       // job 34: a header cannot be added
constexpr int kRecords = 3044;      // job 34: records cannot be added, or their count is wrong
constexpr int kViewerDialog = 3045; // the viewer cannot be opened
} // namespace fm_code

// Ends the job's work with a failure of its own: `code` and a text (UTF-8).
void failJob(int code, const char* utf8Text);

} // namespace parvel
