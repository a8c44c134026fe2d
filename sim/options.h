#pragma once
// The command line of tervo-sim (see docs/virtual-printer.md).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tervo::sim {

struct Options {
    std::string stateDir;
    std::string listenHost = "127.0.0.1";
    std::uint16_t listenPort = 9101;
    std::vector<int> serialPorts; // COM port numbers
    std::uint8_t linkAddress = 2;
    std::map<std::string, int, std::less<>> failures;
    int delayMs = 0;
    int dropAfter = 0;    // 0: never
    int corruptEvery = 0; // 0: never
    std::set<int> withoutParams;
    int reportMs = 3000; // how long an asynchronous report ("pR") runs
    int seedDays = 0;    // business days of history to book into a new printer
};

// Fills `options` from argv; on a mistake returns the message to show.
std::optional<std::string> parseOptions(int argc, char** argv, Options& options);

extern const char* const kUsage;

} // namespace tervo::sim
