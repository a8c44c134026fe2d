#pragma once
// The jobs of the electronic journals and of the records page, as the job
// table starts them, with what they keep in JobState::jobData and the codes of
// their failures.

#include "fiscalmem/fm_jobs.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace parvel {

// Jobs 37 and 38: the journal ("1" text, "2" binary) into versioned files in
// the folder of JournalDownloadData (setJobPath), one sub-folder per block,
// checked by the printer at the end.
void journalDownloadJob(void* journal);
// Jobs 40 to 43: "eJ" or "cJ" with the journal; the argument is the journal
// block that RunJob builds (journalBlockCommand, journalBlockNumber).
void journalCardJob(void* block);
// Job 45: erases the printer's log ("rIR" -1, 0).
void logEraseJob(void*);
// Job 51: the documents of the text journal as the list's texts
// (DocumentListJobData).
void documentListJob(void*);
// Job 52: prints a copy of text journal lines (DocumentLinesJobData).
void documentPrintJob(void*);
// Job 58: reads text journal lines (DocumentLinesJobData) into documentLines().
void documentLinesJob(void*);

constexpr int kTextDownloadJob = 37;
constexpr int kBinaryDownloadJob = 38;
constexpr int kTextToCardJob = 40;
constexpr int kBinaryToCardJob = 41;
constexpr int kTextEraseJob = 42;
constexpr int kBinaryEraseJob = 43;
constexpr int kLogEraseJob = 45;
constexpr int kJournalSpaceJob = 47;
constexpr int kDocumentListJob = 51;
constexpr int kDocumentPrintJob = 52;
constexpr int kDocumentLinesJob = 58;

namespace journal_code {
constexpr int kCreate = 3048;       // a file or folder of the download cannot be created
constexpr int kDevice = 3049;       // the printer's answers do not make a journal
constexpr int kWrite = 3050;        // a file of the download cannot be written or read back
constexpr int kChecksum = 3060;     // the printer did not confirm the download's digest
constexpr int kDocumentList = 3061; // the document list cannot grow
} // namespace journal_code

// Jobs 37 and 38: the folder in (as FmPathJobData, set with setJobPath); what
// the download did out.
struct JournalDownloadData {
    char path[kJobPathSize];
    std::int64_t lines;
    std::int64_t blocks;
    std::int32_t newVersions;     // versions kept under a new number
    std::int32_t grownVersions;   // versions that replaced a shorter one
    std::int32_t unchangedBlocks; // blocks whose latest version was the same
};
static_assert(offsetof(JournalDownloadData, path) == offsetof(FmPathJobData, path));

// Job 51: the texts, zero-terminated one after another, in a block the page
// frees with std::free (nullptr and 0 when there is none).
struct DocumentListJobData {
    char* texts;
    std::size_t size;
};
// The most the list may take; a printer that claims more documents gets 3061.
std::size_t documentListLimit();
void setDocumentListLimit(std::size_t bytes); // tests

// Jobs 52 and 58: the range of text journal lines.
struct DocumentLinesJobData {
    std::int64_t first;
    std::int64_t last;
};
// Job 58 reads at most this many lines: of a longer document the first ones,
// and the view says that the rest is cut.
constexpr std::int64_t kMaxDocumentLines = 5000;
// The most lines the printer prints as one copy ("pJC"); a longer range is
// refused, and the refusal is explained.
constexpr std::int64_t kMaxCopyLines = 1000;
// What job 52's refusal of a copy longer than the printer takes says in
// addition (CP1250).
std::string copyTooLongText(std::int64_t lines);

// Job 58's lines, as the printer sent them; the dialog takes them after the
// job. Cleared when the job starts.
std::vector<std::string>& documentLines();

} // namespace parvel
