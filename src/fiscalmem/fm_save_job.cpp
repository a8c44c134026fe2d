// Job 46: the tables of the record buffer into a new "FmDownload_<stamp>"
// folder in the chosen one, one "<table key>.txt" per table. It sends nothing
// to the printer.

#include "fiscalmem/fm_catalogue.h"
#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_record_buffer.h"
#include "fiscalmem/fm_table_file.h"
#include "jobs/job_engine.h"
#include "jobs/job_steps.h"
#include "jobs/replacing_file.h"
#include "jobs/stamped_folder.h"

#include <string>

namespace parvel {

namespace {

// The longest path of a table file; a longer one is refused, not cut.
constexpr std::size_t kMaxFilePath = 1023;

// Writes one table; false (with the job's failure set) when it did not reach
// its file whole.
bool saveTable(const FmTableInfo& info, const std::string& folder, double recordStep) {
    const FmRecordBuffer& buffer = fmBuffer();
    if (!buffer.complete(info.key)) {
        failJob(fm_code::kTableFile, "Tabuľka nebola z Tervo načítaná celá");
        return false;
    }
    const std::string path = folder + "/" + info.key + ".txt";
    ReplacingFile file(path);
    if (path.size() > kMaxFilePath || file.open() != ReplacingFile::Result::Ok) {
        failJob(fm_code::kTableFile, "Chyba pri vytváraní súboru");
        return false;
    }
    const bool written = writeFmTableFile(buffer, buffer.findTable(info.key), file,
                                          [recordStep] { raiseProgress(recordStep); });
    const ReplacingFile::Result result =
        written ? file.commit() : ReplacingFile::Result::CannotWrite;
    if (result == ReplacingFile::Result::CannotWrite) {
        failJob(fm_code::kTableFile, "Chyba pri zapisovaní do súboru");
        return false;
    }
    if (result == ReplacingFile::Result::CannotCreate) {
        failJob(fm_code::kTableFile, "Chyba pri vytváraní súboru");
        return false;
    }
    return true;
}

} // namespace

void fmSaveJob(void*) {
    setProgress(0.0);

    const int tables = fmTableCount();
    const int first = fmSelection > 0 ? fmSelection : 1;
    const int last = fmSelection > 0 ? fmSelection : tables;
    const int share = 100 / (last - first + 1);

    auto& data = jobDataAs<FmPathJobData>(jobState());
    // A folder typed in the chooser that does not exist yet is made first
    // (one level, below one that exists), as the journal download does.
    if (createStampedFolder(data.path, sizeof data.path, nullptr) == 0 &&
        createStampedFolder(data.path, sizeof data.path, "FmDownload") == 0) {
        const std::string folder = data.path;
        for (int t = first; t <= last; ++t) {
            const FmTableInfo& info = *fmTableAt(t - 1);
            const std::int64_t records = fmRecordCount(info.key);
            const double step = records > 0 ? static_cast<double>(share) / records : 0.0;
            if (!saveTable(info, folder, step))
                break;
            setProgress(static_cast<double>(share) * (t - first + 1));
        }
    } else {
        // The folder's message has been shown; the job must not read as done.
        failJob(fm_code::kTableFile, "Nemôžem vytvoriť adresár na zadanej ceste.");
    }
    finishJob();
}

} // namespace parvel
