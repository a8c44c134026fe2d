#pragma once
// The commands of parvel-cli, as tables: one file per command group (device,
// reports, fiscal memory, journals, configuration, logos, events), each a
// list of its commands with their arguments over the core's functions. Each
// command fills the job data as the window's page does, runs the window's
// jobs and reports their outcome and data.

#include "cli_runner.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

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
    std::vector<std::string> words; // the command's own arguments, in order
    bool yes = false;
    std::optional<int> table; // fm save --table
    std::string fmFolder;     // journal verify --fm
    bool detailed = false;    // report range --detailed
    bool summary = false;     // report range --summary
    // In a fleet: the files of this printer go into a folder of their own
    // under the folder given, named by its serial number, else by this label.
    std::string fleetLabel;
};

// One argument of a command; `choices` lists the words it takes, if only
// those.
struct Argument {
    const char* name;
    const char* help;
    std::vector<std::string> choices = {};
};

// One command: its words ("journal download"), what it does, its arguments,
// and the function that runs it. An entry without a function is a group word
// ("report") that only leads to its commands. `options` adds the command's
// own options, which fill the request.
struct Command {
    const char* path;
    const char* help;
    std::vector<Argument> arguments = {};
    Result (*run)(const Request&) = nullptr;
    void (*options)(CLI::App& command, Request& request) = nullptr;
    // Beyond the arguments, for the list of commands ("[--table N]").
    const char* usageTail = "";
};

std::vector<Command> deviceCommands();       // info, clock, test
std::vector<Command> reportCommands();       // report x|z|range
std::vector<Command> fiscalMemoryCommands(); // fm save, log save|erase
std::vector<Command> journalCommands();      // journal download|verify|erase|card
std::vector<Command> configCommands();       // config show|export|import
std::vector<Command> logoCommands();         // logo write|program|print
std::vector<Command> eventCommands();        // events [confirm|reset]

// Every command, in the order the help lists them.
std::vector<Command> allCommands();

// A name fit for a folder: what a printer reports may hold anything.
// Letters, digits, '-', '_' and '.' stay (no leading dot), anything else
// becomes '_'; empty when nothing usable is left.
std::string safeFolderName(std::string_view text);

} // namespace parvel::cli
