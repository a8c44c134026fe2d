// The fiscal configuration: the fiscal summary's lines, and the settings
// wizard's whole set exported to and imported from a tvc file.

#include "cli_command_support.h"

#include "config/configuration_set.h"
#include "config/fiscal_summary.h"
#include "config/tvc_file.h"
#include "jobs/job_engine.h"
#include "jobs/regular_file.h"
#include "jobs/replacing_file.h"

#include <memory>
#include <sstream>

namespace parvel::cli {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What the command line itself refuses where no page check fits.
constexpr int kMsgImportConfirm = kUsageCode;

Result configShow(const Request&) {
    Result result;
    if (!run(result, job::kReadSetForSummary))
        return result;
    json lines = json::array();
    for (const std::string& line : fiscalSummaryLines(jobDataAs<ConfigurationSet>(jobState()))) {
        lines.push_back(cp1250ToUtf8(line));
        result.lines.push_back(cp1250ToUtf8(line));
    }
    result.data["lines"] = lines;
    return result;
}

Result configExport(const Request& request) {
    Result result;
    const auto target = printerFile(result, request, request.words.at(0));
    if (!target)
        return result;
    const fs::path& file = *target;
    if (!run(result, job::kReadSet))
        return result;
    std::ostringstream text;
    writeTvc(jobDataAs<ConfigurationSet>(jobState()), text);
    // Written whole under another name and then put in place: a failed export
    // keeps the previous file. Only a regular file is replaced.
    ReplacingFile out(file.string());
    if (out.open() != ReplacingFile::Result::Ok)
        return fromOutcome({kTvcCannotCreate, "Chyba pri vytváraní konfiguračného súboru"});
    const bool written = out.write(text.str());
    const auto committed = written ? out.commit() : ReplacingFile::Result::CannotWrite;
    if (committed == ReplacingFile::Result::CannotCreate)
        return fromOutcome({kTvcCannotCreate, "Chyba pri vytváraní konfiguračného súboru"});
    if (committed != ReplacingFile::Result::Ok)
        return fromOutcome({kTvcWriteFailed, "Chyba pri zapisovaní do konfiguračného súboru"});
    result.data["file"] = file.string();
    result.lines.push_back(file.string());
    return result;
}

Result configImport(const Request& request) {
    const fs::path file = request.words.at(0);
    // The file is checked whole before the printer is asked anything.
    const FileRead read = readRegularFile(file, kTvcFileLimit);
    int code = 0;
    if (read.status != FileReadStatus::Ok)
        code = kTvcCannotOpen;
    else if (!read.complete)
        code = kTvcReadFailed;
    else {
        const auto scratch = std::make_unique<ConfigurationSet>();
        std::memset(scratch.get(), 0, sizeof *scratch);
        std::istringstream in(read.bytes);
        code = readTvc(in, *scratch);
    }
    if (code != 0)
        return fromOutcome({code, "Chyba pri načítavaní konfiguračného súboru"});
    if (!request.yes)
        return usage(kMsgImportConfirm,
                     "Zapíše nastavenia zo súboru " + file.string() +
                         " do fiškálnej pamäte Tervo (položky, ktoré súbor neuvádza, zostanú "
                         "také, aké sú v Tervo).\nAdd --yes to write them.");
    Result result;
    // As the settings wizard: the printer's set, the file over it, written back.
    if (!run(result, job::kReadSet))
        return result;
    std::istringstream in(read.bytes);
    if (const int again = readTvc(in, jobDataAs<ConfigurationSet>(jobState())); again != 0)
        return fromOutcome({again, "Chyba pri načítavaní konfiguračného súboru"});
    if (run(result, job::kWriteSet))
        result.lines.push_back("Programovanie prebehlo bez chýb.");
    result.data["file"] = file.string();
    return result;
}

} // namespace

std::vector<Command> configCommands() {
    return {
        {"config", "fiscal configuration"},
        {"config show", "the fiscal summary lines", {}, configShow},
        {"config export",
         "the printer's configuration into a tvc FILE",
         {{"FILE", "tvc file"}},
         configExport},
        {"config import",
         "a tvc FILE written to the printer; needs --yes",
         {{"FILE", "tvc file"}},
         configImport,
         nullptr,
         "--yes"},
    };
}

} // namespace parvel::cli
