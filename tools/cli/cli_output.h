#pragma once
// How a command's result reaches the shell: lines for people on stdout and
// the failure with its code on stderr, or one JSON document; and the exit
// status of its group.

#include "cli_commands.h"

#include <string>

namespace parvel::cli {

// Exit statuses (docs/cli.md).
constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;   // the printer refused a command (its own code, 1-2999)
constexpr int kExitUsage = 2;     // the command line; an irreversible command without --yes
constexpr int kExitLink = 3;      // no link: settings, address, port, time-out, link lost
constexpr int kExitFile = 4;      // a file or folder cannot be read, made or written
constexpr int kExitMismatch = 5;  // the journal archive does not agree with the fiscal memory
constexpr int kExitJob = 6;       // the printer's answers make no sense, or the job failed otherwise
constexpr int kExitFleet = 9;     // at least one printer of a fleet failed
constexpr int kExitInterrupted = 130; // Ctrl-C: code 3009

// The exit status of a code.
int exitStatusFor(int code);
int exitStatusFor(const Result& result);

class Output {
public:
    // `child`: a fleet's child; always JSON, with the lines for the parent.
    Output(std::string command, bool json, bool child);
    void setPrinter(std::string label) { printer_ = std::move(label); }
    // Prints the result; returns the exit status.
    int report(const Result& result) const;

private:
    std::string command_;
    std::string printer_;
    bool json_;
    bool child_;
};

} // namespace parvel::cli
