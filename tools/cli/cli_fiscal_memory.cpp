// The fiscal memory and the log of the records page: the tables saved into
// a stamped folder, the log and every parameter saved, the log erased.

#include "cli_command_support.h"

#include "fiscalmem/fm_jobs.h"
#include "fiscalmem/fm_record_buffer.h"
#include "jobs/job_engine.h"
#include "journal/journal_jobs.h"

#include <CLI/CLI.hpp>

namespace parvel::cli {

namespace fs = std::filesystem;

namespace {

// The highest table number that --table accepts; both the check in fmSave and the CLI::Range in
// fmSaveOptions use it.
constexpr int kTables = 10;
// What the command line itself refuses where no page check fits.
constexpr int kMsgEraseConfirm = kUsageCode;

Result fmSave(const Request& request) {
    Result result;
    // An out-of-range table is refused before any folder is looked at or created; an absent
    // --table reaches the job as 0 through value_or(0).
    if (request.table && (*request.table < 1 || *request.table > kTables))
        return usage(fm_code::kTableFile, "--table takes 1 to 10");
    const auto folder = printerFolder(result, request, request.words.at(0), true);
    if (!folder)
        return result;
    // The folder is made when missing, as the journal download makes its own.
    std::error_code error;
    // The exists test keeps create_directories from being called on a folder that is already
    // there.
    if (!fs::exists(*folder, error) && !fs::create_directories(*folder, error))
        return fromOutcome({fm_code::kTableFile, "Nemôžem vytvoriť adresár na zadanej ceste."});
    setComboAnswer(request.table.value_or(0));
    // Order matters: the combo answer is set before the read job, and the read job runs before the
    // path is set and the save job runs; fmRelease follows the read job on every path, failures
    // included.
    if (!run(result, kFmReadJob)) {
        fmRelease();
        return result;
    }
    if (!setJobPath(folder->c_str())) {
        fmRelease();
        return fromOutcome({journal_code::kCreate, "Nemôžem vytvoriť adresár na zadanej ceste."});
    }
    // The save job's bool is ignored; the outcome alone decides whether a folder is reported.
    run(result, kFmSaveJob);
    fmRelease();
    if (result.outcome.ok()) {
        // The reported folder is whatever jobPath() holds after the save job, not the DIR
        // argument.
        result.data["folder"] = jobPath();
        result.lines.push_back(jobPath());
    }
    return result;
}

void fmSaveOptions(CLI::App& command, Request& request) {
    command.add_option("--table", request.table, "one table, 1-10 (default all)")
        ->check(CLI::Range(1, kTables))
        ->option_text("N");
}

Result logSave(const Request& request) {
    Result result;
    const auto target = printerFile(result, request, request.words.at(0));
    if (!target)
        return result;
    const fs::path& file = *target;
    if (!setJobPath(file.c_str()))
        return fromOutcome({fm_code::kFileCreate, "Chyba pri vytváraní súboru"});
    if (run(result, kLogSaveJob)) {
        result.data["file"] = file.string();
        // The parameter file's name is the log file's path with "+" appended; for example, log.txt
        // gives log.txt+.
        result.data["parameterFile"] = file.string() + "+";
        result.lines.push_back("Log: " + file.string());
        result.lines.push_back("Parametre: " + file.string() + "+");
    }
    return result;
}

Result logErase(const Request& request) {
    // Without --yes no job runs, and the refusal is a usage result carrying kMsgEraseConfirm.
    if (!request.yes)
        return usage(kMsgEraseConfirm, "Vymaže log v Tervo; zostane v ňom len záznam o vymazaní.\n"
                                       "Add --yes to erase it.");
    Result result;
    if (run(result, kLogEraseJob))
        result.lines.push_back("Pre vymazanie logu je potrebné vypnúť a zapnúť Tervo.");
    return result;
}

} // namespace

std::vector<Command> fiscalMemoryCommands() {
    return {
        {"fm", "fiscal memory"},
        {"fm save",
         "the fiscal-memory tables into a new stamped folder in DIR",
         {{"DIR", "folder for the stamped folder"}},
         fmSave,
         fmSaveOptions,
         "[--table N]"},
        {"log", "the printer's log"},
        {"log save",
         "the log into FILE and every parameter into FILE+",
         {{"FILE", "log file"}},
         logSave},
        {"log erase", "erase the printer's log; needs --yes", {}, logErase, nullptr, "--yes"},
    };
}

} // namespace parvel::cli
