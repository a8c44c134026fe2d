// The printer's log (printer_log.h).
//   gNLR  PREVIOUS        -> "NUM<TAB>TIME<TAB>KIND<TAB>TEXT", the record after PREVIOUS
//                            (0, or -2 after a restart: the first one). NUM is -1 for the last
//                            record and -2 when PREVIOUS is no longer in the log (start again).
//                            An empty log, or a number after the last: code 12.
//   rIR   -1<TAB>0        -> "" erases the log
// "rIR" resets the printer's service records by number; -1 is the log. The
// service events (1 to 3) belong to the same command: add them to kResets.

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

CommandResult eraseLog(Printer& printer, std::string_view argument) {
    if (argument != "0")
        return fail(kBadArgument);
    printer_log::erase(printer);
    return ok();
}

struct Reset {
    std::int64_t number;
    CommandResult (*run)(Printer&, std::string_view argument);
};
constexpr Reset kResets[] = {
    {-1, eraseLog},
};

CommandResult resetRecords(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() != 2)
        return fail(kBadArgument);
    const auto number = parseInt(args.field(0));
    if (number)
        for (const Reset& reset : kResets)
            if (reset.number == *number)
                return reset.run(printer, args.field(1));
    return fail(kBadArgument);
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("gNLR", nextLogRecord);
    table.add("rIR", resetRecords);
});

} // namespace

} // namespace tervo::sim
