/*
 * Turns the argument vector into an Options record, one flag-and-value pair at a time. Every flag
 * takes exactly one value, and numbers go through a bounded parse. The first bad pair stops
 * parsing with the message to print, and fields set by earlier pairs stay set. Repeated flags
 * either collect (serial ports, parameter numbers, failures per command) or overwrite (everything
 * else). The state directory is the only required flag.
 */
#include "options.h"

#include "command_args.h"
#include "history_seed.h"

#include <string_view>

namespace tervo::sim {

const char* const kUsage =
    "usage: tervo-sim --state DIR [--listen HOST:PORT] [--serial COMn]... [--link-address A]\n"
    "                 [--fail CMD=CODE]... [--delay-ms N] [--drop-after N] [--corrupt-every N]\n"
    "                 [--without-param N]... [--report-ms N] [--seed-days N]\n";

namespace {

// Passes the bounds to parseInt and narrows its result to int; empty whenever parseInt yields
// nothing.
std::optional<int> number(std::string_view text, int lo, int hi) {
    auto value = parseInt(text, lo, hi);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

std::optional<std::string> parseListen(std::string_view text, Options& options) {
    // HOST:PORT, or [V6]:PORT; the port may be 0 for any free port.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return "--listen wants HOST:PORT";
    std::string_view host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    auto port = number(text.substr(colon + 1), 0, 65535);
    // Rejects an empty host, as in ":80" or "[]:80", as well as a port that fails the 0..65535
    // parse.
    if (host.empty() || !port)
        return "--listen wants HOST:PORT";
    options.listenHost = std::string(host);
    options.listenPort = static_cast<std::uint16_t>(*port);
    return std::nullopt;
}

} // namespace

std::optional<std::string> parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Checked before the flag is looked at, so a trailing unknown flag reports a missing value
        // rather than an unknown option.
        if (i + 1 >= argc)
            return "missing value after " + std::string(arg);
        const std::string_view value = argv[++i];
        if (arg == "--state") {
            options.stateDir = std::string(value);
        } else if (arg == "--listen") {
            if (auto error = parseListen(value, options))
                return error;
        } else if (arg == "--serial") {
            // The prefix is case-sensitive: "COM7" yields 7, while "com7" and "COM0" fail. substr
            // on a value shorter than three bytes just yields a shorter view.
            auto port =
                value.substr(0, 3) == "COM" ? number(value.substr(3), 1, 255) : std::nullopt;
            if (!port)
                return "--serial wants COMn (n from 1 to 255)";
            options.serialPorts.push_back(*port);
        } else if (arg == "--link-address") {
            auto address = number(value, 1, 255);
            if (!address)
                return "--link-address wants a number from 1 to 255";
            options.linkAddress = static_cast<std::uint8_t>(*address);
        } else if (arg == "--fail") {
            const std::size_t eq = value.find('=');
            // Only the first '=' splits, so "pR=12" maps "pR" to 12; a later --fail for the same
            // command replaces its code.
            auto code = eq == std::string_view::npos ? std::nullopt
                                                     : number(value.substr(eq + 1), 1, 2147483647);
            // eq == 0 refuses an empty command name such as "=5".
            if (!code || eq == 0)
                return "--fail wants CMD=CODE with a positive CODE";
            options.failures[std::string(value.substr(0, eq))] = *code;
        } else if (arg == "--delay-ms" || arg == "--drop-after" || arg == "--corrupt-every") {
            // Each of the three flags takes 0 to 3600000 (an hour in milliseconds); the
            // conditional expression below picks which field receives the value.
            auto n = number(value, 0, 3600000);
            if (!n)
                return std::string(arg) + " wants a number";
            (arg == "--delay-ms"     ? options.delayMs
             : arg == "--drop-after" ? options.dropAfter
                                     : options.corruptEvery) = *n;
        } else if (arg == "--report-ms") {
            auto n = number(value, 0, 3600000);
            if (!n)
                return "--report-ms wants a number";
            options.reportMs = *n;
        } else if (arg == "--seed-days") {
            auto n = number(value, 0, kMaxSeedDays);
            if (!n)
                return "--seed-days wants a number of days";
            options.seedDays = *n;
        } else if (arg == "--without-param") {
            auto n = number(value, 1, 999);
            if (!n)
                return "--without-param wants a parameter number";
            options.withoutParams.insert(*n);
        } else {
            return "unknown option " + std::string(arg);
        }
    }
    // Checked after the loop, so --state may appear anywhere, and only its last value counts.
    if (options.stateDir.empty())
        return "--state DIR is required";
    return std::nullopt;
}

} // namespace tervo::sim
