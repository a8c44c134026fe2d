/*
 * Holds the one command table that every CommandGroup fills, and runs commands from it. execute
 * calls run, which answers injected failures first, then looks up the handler, splits the
 * arguments at TABs and runs the handler inside a PrinterChange. That change is committed only on
 * success with an answer that fits a frame. execute then sets or clears the printer's error report
 * and, on failure, logs it in a change of its own.
 */
#include "dispatcher.h"

#include "cp1250.h"
#include "printer_log.h"
#include "wire/limits.h"

#include <iostream>

namespace tervo::sim {

namespace {

CommandTable& registry() {
    // Built on first use, so CommandGroup objects in other files can register during static
    // initialization whatever their order.
    static CommandTable table;
    return table;
}

std::vector<std::string> splitAtTabs(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        // When no TAB remains, find gives npos, and npos - start as a length takes the rest of the
        // text. "a\t\tb" gives "a", "", "b"; "" gives one empty field.
        fields.emplace_back(text.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// Reading the error report must not clear it: the host asks for 27, then 17.
bool readsErrorReport(std::string_view command, std::string_view arguments) {
    return command == "gP" && (arguments == "27" || arguments == "17");
}

} // namespace

void CommandTable::add(std::string name, CommandHandler handler) {
    // The last registration of a name wins; add and addSlow differ only in mayTakeLong.
    commands_[std::move(name)] = {std::move(handler), false};
}

void CommandTable::addSlow(std::string name, CommandHandler handler) {
    commands_[std::move(name)] = {std::move(handler), true};
}

const CommandInfo* CommandTable::find(std::string_view name) const {
    // The transparent comparator lets a string_view look the name up without building a string.
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

CommandGroup::CommandGroup(void (*registerCommands)(CommandTable&)) {
    registerCommands(registry());
}

const CommandTable& allCommands() {
    return registry();
}

Dispatcher::Dispatcher(Printer& printer, std::map<std::string, int, std::less<>> failures)
    : printer_(printer), table_(allCommands()), failures_(std::move(failures)) {}

void Dispatcher::record(std::string_view command, std::string_view arguments) {
    printer_.log().record(command, arguments);
}

CommandResult Dispatcher::execute(std::string_view command, std::string_view arguments) {
    CommandResult result = run(command, arguments);
    if (result.code != kOk) {
        // errorText is UTF-8 and is converted to CP1250 only when it is stored in the printer.
        const std::string& text = result.errorText.empty()
                                      ? std::string(printerErrorText(result.code))
                                      : result.errorText;
        // A non-zero extension goes into parameter 27 in place of the code.
        printer_.setError(result.extension ? result.extension
                                           : static_cast<std::uint32_t>(result.code),
                          parvel::utf8ToCp1250(text));
        // run left its change uncommitted, so the failure record needs its own change. An
        // exception here is only reported on stderr and leaves the returned result as it is.
        try {
            PrinterChange change(printer_);
            printer_log::recordFailure(printer_, command, result.code, text);
            change.commit();
        } catch (const std::exception& e) {
            std::cerr << "tervo-sim: log: " << e.what() << '\n';
        }
    } else if (!readsErrorReport(command, arguments)) {
        printer_.clearError();
    }
    return result;
}

bool Dispatcher::mayTakeLong(std::string_view command) const {
    // A command with an injected failure is answered at once, so it is never counted as long.
    if (failures_.count(command))
        return false;
    const CommandInfo* info = table_.find(command);
    return info && info->mayTakeLong;
}

CommandResult Dispatcher::run(std::string_view command, std::string_view arguments) {
    // Injected failures are checked before the lookup, so they also apply to names no group
    // registered.
    if (auto it = failures_.find(command); it != failures_.end())
        return fail(it->second);
    const CommandInfo* info = table_.find(command);
    if (!info)
        return fail(kUnknownCommand);

    const CommandArgs args{arguments, splitAtTabs(arguments)};
    try {
        // Leaving this scope without commit undoes what the handler changed, on a refusal, on an
        // oversized answer and on an exception alike.
        PrinterChange change(printer_);
        CommandResult result = info->handler(printer_, args);
        // A refused command keeps nothing of what it did on the way.
        if (result.code != kOk)
            return result;
        // An answer that no frame can carry: the command is undone rather
        // than answered with a cut text.
        if (result.text.size() > wire::kMaxResponseText)
            return fail(kBadArgument, "Odpoveď by bola dlhšia ako 16383 bajtov");
        change.commit();
        return result;
    } catch (const std::exception& e) {
        // Undone, in memory as in printer.db (PrinterChange).
        std::cerr << "tervo-sim: " << std::string(command) << ": " << e.what() << '\n';
        // Any exception from a handler or from storage is answered with the storage failure code.
        return fail(kStorageFailure);
    }
}

} // namespace tervo::sim
