#pragma once
// A command run on every printer of a printers file: one child process of
// parvel-cli per printer (the job runtime holds one job per process),
// `parallel` at a time. A printer that fails does not stop the others; the
// run ends with a table of every printer's outcome.

#include <string>
#include <vector>

namespace parvel::cli {

struct FleetOptions {
    std::string printersFile;
    int parallel = 4;
    bool json = false;
    std::string command;                     // "journal download"
    std::vector<std::string> childArguments; // the command line without the fleet's options
};

// Returns the exit status: 0 when every printer succeeded.
int runFleet(const FleetOptions& options);

} // namespace parvel::cli
