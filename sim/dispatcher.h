#pragma once
// Commands reach the printer here. Each group of commands lives in a file of
// its own (commands_params.cpp, commands_diagnostic.cpp, ...) and registers its
// handlers with a file-scope CommandGroup:
//
//   namespace {
//   CommandResult getThing(Printer& printer, const CommandArgs& args) { ... }
//   const CommandGroup kGroup([](CommandTable& table) { table.add("gT", getThing); });
//   }
//
// A handler reads and changes the printer and returns a result code with the
// response text. It does not deal with parameters 27/17, the command log,
// transactions or injected faults: the Dispatcher does. What a handler that
// refuses has changed on the way is undone (PrinterChange).

#include "printer.h"
#include "printer_errors.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tervo::sim {

struct CommandArgs {
    std::string_view raw;            // the argument text as received
    std::vector<std::string> fields; // raw split at every TAB (one empty field for "")

    // Field i counted from 0; empty when there are fewer fields.
    std::string_view field(std::size_t i) const {
        return i < fields.size() ? std::string_view(fields[i]) : std::string_view();
    }
};

struct CommandResult {
    int code = kOk;
    std::string text; // the response text (CP1250)
    // For a failure: parameter 27 gets `extension` (the code itself when 0),
    // parameter 17 gets `errorText` (UTF-8; printerErrorText(code) when empty).
    std::uint32_t extension = 0;
    std::string errorText;
};

inline CommandResult ok(std::string text = {}) {
    return {kOk, std::move(text), 0, {}};
}
inline CommandResult fail(int code, std::string errorTextUtf8 = {}, std::uint32_t extension = 0) {
    return {code, {}, extension, std::move(errorTextUtf8)};
}

using CommandHandler = std::function<CommandResult(Printer&, const CommandArgs&)>;

struct CommandInfo {
    CommandHandler handler;
    // A command that may keep the printer busy for a noticeable time (it waits,
    // or works through much data) runs on the command thread so that the link
    // can send BUSY meanwhile. A quick one runs straight away on the link's
    // thread when the printer is idle, which keeps a round trip short.
    bool mayTakeLong = false;
};

class CommandTable {
public:
    // Command names are case-sensitive; a second add of a name replaces the first.
    void add(std::string name, CommandHandler handler);
    void addSlow(std::string name, CommandHandler handler);
    const CommandInfo* find(std::string_view name) const;

private:
    std::map<std::string, CommandInfo, std::less<>> commands_;
};

// Registers a group of commands at start-up (see the top of this file).
class CommandGroup {
public:
    explicit CommandGroup(void (*registerCommands)(CommandTable&));
};

// Every registered command, all groups together.
const CommandTable& allCommands();

class Dispatcher {
public:
    // `failures`: command name -> printer code it always fails with (--fail).
    Dispatcher(Printer& printer, std::map<std::string, int, std::less<>> failures);

    // Puts the command into commands.log; each command executed is recorded
    // first, whether it succeeds or not.
    void record(std::string_view command, std::string_view arguments);
    // Runs and commits one command, then updates parameters 27/17.
    CommandResult execute(std::string_view command, std::string_view arguments);
    bool mayTakeLong(std::string_view command) const;

private:
    CommandResult run(std::string_view command, std::string_view arguments);

    Printer& printer_;
    const CommandTable& table_;
    std::map<std::string, int, std::less<>> failures_;
};

} // namespace tervo::sim
