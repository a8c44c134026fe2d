// The printer's clock and its business day.
//   gDT  4                -> "4<TAB>DDMMYYYYhhmmss" (the printer's date and time)
//   gDT  6                -> "6<TAB>DDMMYYYY" (the open business day; "00000000" when none)
//   sD   DDMMYYYYhhmm     -> "" (sets the clock, seconds 0; refused while a day is open)
//   SIMCLOCK DDMMYYYYhhmm[ss] -> "" (diagnostic: sets the clock whatever the state)

#include "commands_shared.h"

namespace tervo::sim {

namespace {

CommandResult getDateTime(Printer& printer, const CommandArgs& args) {
    settleReport(printer);
    if (args.raw == "4")
        return ok("4\t" + ddmmyyyyhhmmss(printerNow(printer)));
    if (args.raw == "6")
        return ok("6\t" + businessDay(printer).value_or("00000000"));
    return fail(kBadArgument);
}

CommandResult setDate(Printer& printer, const CommandArgs& args) {
    const auto time = parseDateTime(args.raw, false);
    if (!time)
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {printer_state::kMonitor}))
        return *refused;
    // Receipts of one business day must not carry dates from before and after
    // a change of the clock.
    if (businessDay(printer))
        return fail(kDayOpen);
    setPrinterClock(printer, *time);
    return ok();
}

CommandResult setClockForTests(Printer& printer, const CommandArgs& args) {
    auto time = parseDateTime(args.raw, args.raw.size() == 14);
    if (!time)
        return fail(kBadArgument);
    setPrinterClock(printer, *time);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("gDT", getDateTime);
    table.add("sD", setDate);
    table.add("SIMCLOCK", setClockForTests);
});

} // namespace

} // namespace tervo::sim
