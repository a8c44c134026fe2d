/*
 * Gives the command groups their shared helpers: wrapping an outcome or a command-line refusal
 * into a Result, running one job into a Result, formatting the printer's clock, and finding a
 * printer's own folder in a fleet. printerFolder runs the identification job and reads the serial
 * number from the shared job state, so it overwrites any outcome the result already held; on
 * success it clears that outcome again. printerFile builds on printerFolder, and allCommands joins
 * every group's commands into one list.
 */
#include "cli_command_support.h"

#include "device/device_job_data.h"
#include "jobs/job_engine.h"
#include "journal/journal_jobs.h"

namespace parvel::cli {

namespace fs = std::filesystem;

Result fromOutcome(Outcome outcome) {
    Result result;
    result.outcome = std::move(outcome);
    return result;
}

Result usage(int code, const std::string& text) {
    Result result;
    result.outcome = {code, text};
    result.usage = true;
    return result;
}

// The job's outcome replaces any earlier outcome in result, so a caller that runs several jobs
// keeps only the last one's code.
bool run(Result& result, int jobCode) {
    result.outcome = runJob(jobCode);
    return result.outcome.ok();
}

std::string clockText(const char* dateTime) {
    // strnlen stops at 12 bytes, so a field without a NUL is not overrun; e.g. "150620271200"
    // gives "15.06.2027 12:00", while a shorter text is returned converted but unformatted.
    const std::string t(dateTime, strnlen(dateTime, 12));
    if (t.size() < 12)
        return cp1250ToUtf8(t);
    return t.substr(0, 2) + "." + t.substr(2, 2) + "." + t.substr(4, 4) + " " + t.substr(8, 2) +
           ":" + t.substr(10, 2);
}

std::optional<fs::path> printerFolder(Result& result, const Request& request, const fs::path& base,
                                      bool create) {
    if (request.fleetLabel.empty())
        return base;
    std::string name;
    // A failed identification with any other code still yields a folder, named from the fleet
    // label instead of a serial number.
    if (run(result, job::kIdentification))
        name = safeFolderName(field(jobDataAs<IdentificationData>(jobState()).serialNumber));
    else if (result.outcome.code < 0 || result.outcome.code == kCancelled ||
             result.outcome.code == kSettingsUnusable)
        return std::nullopt; // the printer is not there: nothing to name
    if (name.empty())
        name = safeFolderName(request.fleetLabel);
    // Clears a tolerated identification failure, so the caller sees success unless making the
    // folder fails below.
    result.outcome = {};
    result.data["printerFolder"] = name;
    const fs::path folder = base / name;
    if (create) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error || !fs::is_directory(folder)) {
            result.outcome = {journal_code::kCreate, "Nemôžem vytvoriť adresár na zadanej ceste."};
            return std::nullopt;
        }
    }
    return folder;
}

std::optional<fs::path> printerFile(Result& result, const Request& request, const fs::path& given) {
    const auto folder = printerFolder(
        result, request, given.parent_path().empty() ? "." : given.parent_path(), true);
    if (!folder)
        return std::nullopt;
    return *folder / given.filename();
}

std::string safeFolderName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        name += plain ? c : '_';
    }
    // Trimming leading dots and underscores means the name never starts with a dot; e.g. "../a b"
    // maps to ".._a_b" and trims to "a_b".
    while (!name.empty() && (name.front() == '.' || name.front() == '_'))
        name.erase(0, 1);
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    // The cut comes after trimming, so a name cut at 64 may end in an underscore again.
    if (name.size() > 64)
        name.resize(64);
    return name;
}

std::vector<Command> allCommands() {
    std::vector<Command> all;
    // The order of the groups here is the order of the combined list.
    for (auto group : {deviceCommands, reportCommands, fiscalMemoryCommands, journalCommands,
                       configCommands, logoCommands, eventCommands}) {
        std::vector<Command> commands = group();
        all.insert(all.end(), std::make_move_iterator(commands.begin()),
                   std::make_move_iterator(commands.end()));
    }
    return all;
}

} // namespace parvel::cli
