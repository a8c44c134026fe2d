// The printer's log (printer_log.h).
//   gNLR  PREVIOUS        -> "NUM<TAB>TIME<TAB>KIND<TAB>TEXT", the record after PREVIOUS
//                            (0, or -2 after a restart: the first one). NUM is -1 for the last
//                            record and -2 when PREVIOUS is no longer in the log (start again).
//                            An empty log, or a number after the last: code 12.
// "rIR" with -1<TAB>0 erases the log (printer_log::erase), beside the service
// events it resets (commands_service.cpp).

#include "command_args.h"
#include "commands_shared.h"
#include "printer_log.h"

namespace tervo::sim {

namespace {

CommandResult nextLogRecord(Printer& printer, const CommandArgs& args) {
    const auto previous = parseInt(args.raw);
    if (!previous || (*previous < 0 && *previous != -2))
        return fail(kBadArgument);
    auto answer = printer_log::answerAfter(printer, *previous);
    if (!answer)
        return fail(kNotFound, "Záznam logu neexistuje", 0x0C02);
    return ok(std::move(*answer));
}

const CommandGroup kGroup([](CommandTable& table) { table.add("gNLR", nextLogRecord); });

} // namespace

} // namespace tervo::sim
