/*
 * Runs one command on every printer listed in a printers file by spawning a copy of this same
 * executable per printer, with at most options.parallel children alive at once. runFleet parses
 * the file into Child records and starts them in file order. It polls their stdout and stderr
 * pipes, and once both pipes of a child reach end-of-stream it reaps that child with finish, which
 * takes the JSON report from the last non-empty stdout line; show then prints it. A child that
 * cannot be started, or that ends without a report, gets a built-up document, so each printer
 * still appears in the output. The run ends with a summary table in text mode and an exit status
 * that combines failures with cancellation.
 */
#include "cli_fleet.h"

#include "cli_link.h"
#include "cli_output.h"
#include "cli_runner.h"
#include "jobs/regular_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace parvel::cli {

namespace {

// The printers file is read whole up to 1 MiB; a larger, incomplete or unreadable file ends the
// run with kExitUsage before any child starts.
constexpr std::size_t kPrintersFileLimit = 1u << 20;

// State of one printer's run: a pipe end is -1 once closed, done is set when the child is reaped
// or could not be started, and code, text, exit and lines come from its report or are filled in by
// finish.
struct Child {
    Connection printer;
    pid_t pid = -1;
    int out = -1; // its stdout
    int err = -1; // its stderr
    std::string outText;
    std::string errText;
    int status = -1;
    bool done = false;
    // From its JSON document.
    int code = 0;
    std::string text;
    int exit = -1;
    std::vector<std::string> lines;
    nlohmann::json document;
};

bool startChild(Child& child, const FleetOptions& options) {
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps each pipe from leaking into other spawned children; the dup2 file actions
    // still give the child plain descriptors 1 and 2, because dup2 clears the close-on-exec flag
    // on the copy.
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return false;
    }
    // The argument order is the program name, the connection options, the fleet's child arguments,
    // then --fleet-child and --fleet-label with the label; argv points into the strings of args,
    // so args must outlive the spawn call.
    std::vector<std::string> args = {"parvel-cli"};
    for (const std::string& a : child.printer.arguments())
        args.push_back(a);
    args.insert(args.end(), options.childArguments.begin(), options.childArguments.end());
    args.push_back("--fleet-child");
    args.push_back("--fleet-label");
    args.push_back(child.printer.label());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // This process blocks SIGINT and SIGTERM for its signal thread and
    // ignores SIGPIPE; the child starts with the ordinary dispositions.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    // An empty mask plus default dispositions lets the child be stopped by the SIGINT that
    // runFleet forwards on interruption.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int error =
        ::posix_spawn(&child.pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (error != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        // A pid of -1 makes the forwarding, polling and reaping loops skip this child.
        child.pid = -1;
        return false;
    }
    child.out = outPipe[0];
    child.err = errPipe[0];
    return true;
}

// Reads what is there; false at the end of the stream.
bool drain(int fd, std::string& into) {
    // Does one read of up to 4096 bytes. It returns true on data or on EINTR, so the caller polls
    // again. It returns false on end-of-stream or any other read error, and the caller then closes
    // the pipe.
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && errno == EINTR;
}

void finish(Child& child) {
    int status = 0;
    // waitpid is retried on EINTR. A killed child gets 128 plus the signal number, e.g. SIGKILL
    // (9) gives 137.
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.done = true;
    child.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The child's document: the last line of its stdout.
    std::string last;
    std::istringstream lines(child.outText);
    // Only the last non-empty line counts as the report. The parse does not throw, so text that is
    // not JSON gives a discarded value and fails the is_object test.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            last = line;
    child.document = nlohmann::json::parse(last, nullptr, false);
    if (child.document.is_object() && child.document.contains("code")) {
        child.code = child.document.value("code", 0);
        child.text = child.document.value("text", std::string());
        // A report without exit takes the process's own exit status.
        child.exit = child.document.value("exit", child.status);
        if (child.document.contains("lines") && child.document["lines"].is_array())
            for (const auto& l : child.document["lines"])
                if (l.is_string())
                    child.lines.push_back(l.get<std::string>());
        // The lines are copied out and then removed, so the JSON printed by show carries no lines
        // array.
        child.document.erase("lines");
    } else {
        // It ended without its report (killed, crashed).
        child.exit = child.status;
        // A child that exited with kExitInterrupted but left no report counts as cancelled, which
        // later makes the whole run return kExitInterrupted.
        child.code = child.status == kExitInterrupted ? kCancelled : -1;
        child.text = child.status == kExitInterrupted ? "Operácia bola prerušená užívateľom"
                                                      : "parvel-cli ended without a report";
        child.document = {{"command", ""}, {"printer", child.printer.label()}, {"code", child.code},
                          {"text", child.text}, {"exit", child.exit}, {"data", nlohmann::json::object()}};
    }
}

// `text` (UTF-8) and blanks up to `width` characters.
std::string padded(const std::string& text, std::size_t width) {
    // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). For example, "Tlačiareň"
    // is 11 bytes but 9 characters, so width 10 adds one blank; longer text is never cut.
    std::size_t characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    return text + std::string(characters < width ? width - characters : 0, ' ');
}

void show(const Child& child, const FleetOptions& options) {
    if (options.json) {
        // Prints one compact line per printer with non-ASCII kept as is; invalid UTF-8 is replaced
        // instead of making dump throw.
        std::cout << child.document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << '\n';
    } else {
        for (const std::string& line : child.lines)
            std::cout << "[" << child.printer.label() << "] " << line << '\n';
        // In text mode, every report line is prefixed with the label, and a non-zero exit adds one
        // error line on stderr.
        if (child.exit != 0)
            std::cerr << "[" << child.printer.label() << "] parvel-cli: " << options.command << ": "
                      << child.code << " " << child.text << '\n';
    }
    // What the child said on stderr beyond its report (a progress bar never: no terminal).
    if (!child.errText.empty() && options.json)
        std::cerr << child.errText;
    std::cout.flush();
}

} // namespace

int runFleet(const FleetOptions& options) {
    const FileRead file = readRegularFile(options.printersFile, kPrintersFileLimit);
    if (file.status != FileReadStatus::Ok || !file.complete) {
        std::cerr << "parvel-cli: the printers file " << options.printersFile
                  << " cannot be read (a regular file of at most 1 MiB)\n";
        return kExitUsage;
    }
    std::vector<Child> children;
    std::istringstream in(file.bytes);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // CRLF files are accepted by dropping a trailing carriage return.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const ParsedLine parsed = parsePrinterLine(line);
        // The first bad line stops the whole run before any child starts, reporting file:line and
        // the reason.
        if (!parsed.problem.empty()) {
            std::cerr << "parvel-cli: " << options.printersFile << ":" << lineNumber << ": "
                      << parsed.problem << '\n';
            return kExitUsage;
        }
        // Blank lines and comment lines give neither a problem nor a connection, and are skipped.
        if (parsed.connection)
            children.push_back(Child{*parsed.connection});
    }
    if (children.empty()) {
        std::cerr << "parvel-cli: " << options.printersFile << " names no printer\n";
        return kExitUsage;
    }

    std::size_t next = 0;
    std::size_t running = 0;
    bool forwarded = false;
    for (;;) {
        // Free slots are filled in file order. After an interruption no new child starts, so the
        // remaining printers stay not done and are listed as not started.
        while (!interrupted() && running < static_cast<std::size_t>(options.parallel) &&
               next < children.size()) {
            Child& child = children[next++];
            if (startChild(child, options)) {
                ++running;
            } else {
                // A start failure is marked done with kExitJob and shown at once; it never counts
                // toward running.
                child.done = true;
                child.exit = kExitJob;
                child.code = -1;
                child.text = "parvel-cli cannot be started for this printer";
                child.document = {{"command", options.command}, {"printer", child.printer.label()},
                                  {"code", -1}, {"text", child.text}, {"exit", child.exit},
                                  {"data", nlohmann::json::object()}};
                show(child, options);
            }
        }
        // Once nothing is running the loop ends. This is also how an interrupted run finishes,
        // since next stops advancing.
        if (running == 0)
            break;
        if (interrupted() && !forwarded) {
            // Ctrl-C on a terminal reaches the children too; a SIGTERM to this
            // process alone is passed on.
            forwarded = true;
            // The SIGINT is sent only once, to every live child, guarded by forwarded.
            for (Child& child : children)
                if (child.pid > 0 && !child.done)
                    ::kill(child.pid, SIGINT);
        }
        std::vector<pollfd> fds;
        // owners is kept parallel to fds, so index i maps a poll result back to its child and to
        // which of its two pipes.
        std::vector<std::pair<Child*, bool>> owners; // child, stdout?
        for (Child& child : children) {
            if (child.pid <= 0 || child.done)
                continue;
            if (child.out >= 0) {
                fds.push_back({child.out, POLLIN, 0});
                owners.emplace_back(&child, true);
            }
            if (child.err >= 0) {
                fds.push_back({child.err, POLLIN, 0});
                owners.emplace_back(&child, false);
            }
        }
        // The 100 ms timeout rechecks interrupted() even when children are silent. A poll error
        // other than EINTR leaves the loop with children still unreaped.
        if (::poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR)
            break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // POLLHUP and POLLERR are included so that a closed pipe is read once more, which
            // yields the end-of-stream that closes it.
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            Child& child = *owners[i].first;
            int& fd = owners[i].second ? child.out : child.err;
            if (!drain(fd, owners[i].second ? child.outText : child.errText)) {
                ::close(fd);
                fd = -1;
            }
        }
        for (Child& child : children) {
            // A child is reaped only after both pipes are closed, so finish parses its complete
            // stdout.
            if (child.pid > 0 && !child.done && child.out < 0 && child.err < 0) {
                finish(child);
                --running;
                show(child, options);
            }
        }
    }

    int failed = 0;
    bool cancelled = false;
    if (!options.json) {
        // The label column is at least 10 wide and grows to the longest label. size() counts bytes
        // here while padded counts characters.
        std::size_t width = 10;
        for (const Child& child : children)
            width = std::max(width, child.printer.label().size());
        std::cout << '\n'
                  << padded("Tlačiareň", width) << "  " << padded("Výsledok", 10) << padded("Kód", 7)
                  << "Text\n";
        for (const Child& child : children) {
            // done also covers start failures, so those show as CHYBA with code -1; only printers
            // never attempted show as not started.
            const bool started = child.done;
            const bool ok = started && child.exit == 0;
            std::cout << padded(child.printer.label(), width) << "  "
                      << padded(!started ? "nespustené" : ok ? "OK" : "CHYBA", 10)
                      << padded(started ? std::to_string(child.code) : "", 7)
                      << (started ? child.text.substr(0, child.text.find('\n')) : "") << '\n';
        }
        std::cout.flush();
    }
    for (const Child& child : children) {
        // Printers never started count as failed, just like non-zero exits.
        if (!child.done || child.exit != 0)
            ++failed;
        if (child.done && child.code == kCancelled)
            cancelled = true;
    }
    // An interruption, or any cancelled child, outranks the failure count; otherwise a single
    // failure gives kExitFleet.
    if (interrupted() || cancelled)
        return kExitInterrupted;
    return failed == 0 ? kExitOk : kExitFleet;
}

} // namespace parvel::cli
