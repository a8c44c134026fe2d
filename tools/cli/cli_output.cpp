/*
 * Turns a job's or a check's code into the process exit status, and prints a command's result as
 * plain lines with a failure line on stderr, or as one JSON document. exitStatusFor(Result) lets
 * the usage and mismatch flags win over the code. report computes the status first, so the printed
 * "exit" and the returned status agree.
 */
#include "cli_output.h"

#include <algorithm>
#include <array>
#include <iostream>

namespace parvel::cli {

namespace {

// Codes of files and folders: bitmaps, configuration files, the log, the
// fiscal-memory tables, the journal archive, the settings file.
constexpr std::array kFileCodes = {3013, 3014, 3015, 3023, 3024, 3028, 3029, 3030, 3032,
                                   3033, 3035, 3036, 3038, 3048, 3050, 3065, 3066};

} // namespace

// The tests run in order: a negative code is a link failure before the under-3000 test. From 3000
// up, a code goes to kExitFile if listed, else kExitJob; for example 3013 gives 4, 3100 gives 6
// and 500 gives 1.
int exitStatusFor(int code) {
    if (code == 0)
        return kExitOk;
    if (code == kCancelled)
        return kExitInterrupted;
    if (code == kUsageCode)
        return kExitUsage;
    if (code < 0 || code == kSettingsUnusable || code == 3057)
        return kExitLink;
    if (code < 3000)
        return kExitRefused;
    if (code == 3064)
        return kExitMismatch;
    if (std::find(kFileCodes.begin(), kFileCodes.end(), code) != kFileCodes.end())
        return kExitFile;
    return kExitJob;
}

int exitStatusFor(const Result& result) {
    if (result.usage)
        return kExitUsage;
    if (result.mismatch)
        return kExitMismatch;
    return exitStatusFor(result.outcome.code);
}

// A fleet child always writes JSON, whatever `json` says.
Output::Output(std::string command, bool json, bool child)
    : command_(std::move(command)), json_(json || child), child_(child) {}

int Output::report(const Result& result) const {
    const int status = exitStatusFor(result);
    if (json_) {
        nlohmann::json document = {{"command", command_},
                                   {"code", result.outcome.code},
                                   {"text", result.outcome.text},
                                   {"exit", status},
                                   {"data", result.data}};
        // The printer label is added only after setPrinter gave one.
        if (!printer_.empty())
            document["printer"] = printer_;
        if (child_)
            document["lines"] = result.lines;
        // Printer texts that are not valid UTF-8 are replaced, never refused.
        std::cout << document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        std::cout.flush();
        return status;
    }
    for (const std::string& line : result.lines)
        std::cout << line << '\n';
    std::cout.flush();
    // Only a failure writes to stderr, so stdout carries nothing but the result lines.
    if (status != kExitOk)
        std::cerr << "parvel-cli: " << command_ << ": " << result.outcome.code << " "
                  << result.outcome.text << '\n';
    return status;
}

} // namespace parvel::cli
