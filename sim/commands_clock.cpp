// The printer's clock and its business day.
//   gDT  4                -> "4<TAB>DDMMYYYYhhmmss" (the printer's date and time)
//   gDT  6                -> "6<TAB>DDMMYYYY" (the open business day; "00000000" when none)
//   sD   DDMMYYYYhhmm     -> "" (sets the clock, seconds 0; refused while a day is open
//                              and before the minute of the last daily closing)
//   SIMCLOCK DDMMYYYYhhmm[ss] -> "" (diagnostic: sets the clock whatever the state)

#include "commands_shared.h"

namespace tervo::sim {

namespace {

constexpr std::uint32_t kDateBeforeLastClosing = 0x00000210;

CommandResult getDateTime(Printer& printer, const CommandArgs& args) {
    settleReport(printer);
    if (args.raw == "4")
        return ok("4\t" + ddmmyyyyhhmmss(printerNow(printer)));
    if (args.raw == "6")
        return ok("6\t" + businessDay(printer).value_or("00000000"));
    return fail(kBadArgument);
}

// The minute of the last daily closing (YYYYMMDDhhmm), if there is one.
std::optional<std::int64_t> lastClosingMinute(Printer& printer) {
    Statement table = printer.db().prepare(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'z_reports'");
    if (!table.step())
        return std::nullopt;
    Statement last =
        printer.db().prepare("SELECT closed_key FROM z_reports ORDER BY number DESC LIMIT 1");
    if (!last.step())
        return std::nullopt;
    return last.columnInt(0);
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
    // The fiscal memory's records follow the clock: a closing must never
    // seem to come after the documents that follow it.
    if (const auto last = lastClosingMinute(printer); last && minuteKey(*time) < *last)
        return fail(kBadArgument, "Dátum a čas sú skoršie ako posledná denná uzávierka",
                    kDateBeforeLastClosing);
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
