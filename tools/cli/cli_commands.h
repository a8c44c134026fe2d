#pragma once
// The commands of parvel-cli: each fills the job data as the window's page
// does, runs the window's jobs and reports their outcome and data.

#include "cli_runner.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace parvel::cli {

// What a command did: the outcome of its last job (or of its own check), its
// data for --json, and its lines for people (UTF-8).
struct Result {
    Outcome outcome;
    nlohmann::json data = nlohmann::json::object();
    std::vector<std::string> lines;
    // Set for failures of the command line itself (a missing --yes, a bad
    // range): exit with the usage status whatever the code.
    bool usage = false;
    // The archive does not agree with the fiscal memory.
    bool mismatch = false;
};

// What the command line gave the command.
struct Request {
    std::vector<std::string> words; // the command's own words after its name
    bool yes = false;
    std::optional<int> table;       // fm save --table
    std::string fmFolder;           // journal verify --fm
    bool detailed = false;          // report range --detailed
    bool summary = false;           // report range --summary
    // In a fleet: the files of this printer go into a folder of their own
    // under the folder given, named by its serial number, else by this label.
    std::string fleetLabel;
};

Result info(const Request& request);
Result clock(const Request& request);         // [set now | set YYYY-MM-DDTHH:MM]
Result reportX(const Request& request);
Result reportZ(const Request& request);
Result reportRange(const Request& request);   // FIRST LAST
Result fmSave(const Request& request);        // DIR
Result logSave(const Request& request);       // FILE
Result logErase(const Request& request);
Result journalDownload(const Request& request); // text|binary DIR
Result journalVerify(const Request& request);   // DIR
Result journalErase(const Request& request);    // text|binary
Result journalCard(const Request& request);     // text|binary
Result configShow(const Request& request);
Result configExport(const Request& request);    // FILE
Result configImport(const Request& request);    // FILE
Result logoWrite(const Request& request);       // SLOT FILE.bmp
Result logoProgram(const Request& request);
Result logoPrint(const Request& request);       // SLOT
Result events(const Request& request);
Result eventsConfirm(const Request& request);   // ID
Result eventsReset(const Request& request);     // ID LIMIT
Result mechanismTest(const Request& request);   // beep|cut|drawer1|drawer2|display|print

// A name fit for a folder: what a printer reports may hold anything.
// Letters, digits, '-', '_' and '.' stay (no leading dot), anything else
// becomes '_'; empty when nothing usable is left.
std::string safeFolderName(std::string_view text);

} // namespace parvel::cli
