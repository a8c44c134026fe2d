// The printer as a device: reset, serial number, beeper, cutter, drawers.
//   rP                   -> "" (ends an open document without booking it)
//   SETSERIALNUM TEXT    -> "" (parameter 11; only before fiscalization)
//   sI                   -> "" (beeps)
//   cP                   -> "" (cuts the paper)
//   oD   1|2             -> "" (opens a drawer; parameter 72 becomes 1)
// Diagnostics, for what a person does to a real printer:
//   SIMDRAWER 0|1        -> "" (the drawers are pushed shut / found open: parameter 72)
//   SIMPAPER  LINES      -> "" (a roll with LINES lines left, 0 to 20000; 0 is out of paper)

#include "command_args.h"
#include "commands_shared.h"
#include "param_catalogue.h"
#include "printer_log.h"
#include "receipt_printout.h"

#include <algorithm>
#include <iostream>

namespace tervo::sim {

namespace {

using namespace printer_state;

constexpr std::size_t kMaxSerialNumber = 29;
// The counter of the receipts' numbers, kept by the receipt commands.
constexpr std::string_view kReceiptNumber = "receipt.number";

CommandResult resetPrinter(Printer& printer, const CommandArgs&) {
    if (auto refused = refuseWhileBusy(printer))
        return *refused;
    const int state = printerState(printer);
    if (state >= kFiscalReceipt && state <= kFiscalReceiptEnding) {
        receipt_printout::printVoided(printer);
        printer.nextCounter(day_counter::kVoided);
        endDocument(printer, receipt_printout::document(
                                 static_cast<int>(printer.paramInt(state_param::kFiscalReceiptType)),
                                 printer.counter(kReceiptNumber), true, 0, {}));
    } else if (state == kNonFiscal) {
        endDocument(printer, false);
    }
    printer.setParamInt(state_param::kChangeDue, 0);
    setPrinterState(printer, kMonitor);
    printer_log::record(printer, printer_log::kind::kReset, "Reset tlačiarne");
    return ok();
}

CommandResult setSerialNumber(Printer& printer, const CommandArgs& args) {
    const std::string_view number = args.raw;
    if (number.empty() || number.size() > kMaxSerialNumber ||
        std::any_of(number.begin(), number.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    if (printer.paramInt(param::kFiscalState) != 1)
        return fail(kFiscalized);
    printer.setParam(param::kSerialNumber, number);
    return ok();
}

CommandResult beep(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    if (auto refused = refuseWhileBusy(printer))
        return *refused;
    std::cerr << "tervo-sim: beep\n";
    return ok();
}

CommandResult cutPaper(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    if (printer.paramInt(state_param::kRecEmpty) != 0)
        return fail(kNoPaper);
    printer.paper().cut();
    return ok();
}

CommandResult openDrawer(Printer& printer, const CommandArgs& args) {
    if (!parseInt(args.raw, 1, 2))
        return fail(kBadArgument);
    if (auto refused = refuseWhileBusy(printer))
        return *refused;
    printer.setParamInt(param::kDrawerOpened, 1);
    return ok();
}

CommandResult setDrawerForTests(Printer& printer, const CommandArgs& args) {
    auto open = parseInt(args.raw, 0, 1);
    if (!open)
        return fail(kBadArgument);
    printer.setParamInt(param::kDrawerOpened, *open);
    return ok();
}

CommandResult setPaperForTests(Printer& printer, const CommandArgs& args) {
    auto lines = parseInt(args.raw, 0, kRollLines);
    if (!lines)
        return fail(kBadArgument);
    setPaperLeft(printer, *lines);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("rP", resetPrinter);
    table.add("SETSERIALNUM", setSerialNumber);
    table.add("sI", beep);
    table.add("cP", cutPaper);
    table.add("oD", openDrawer);
    table.add("SIMDRAWER", setDrawerForTests);
    table.add("SIMPAPER", setPaperForTests);
});

} // namespace

} // namespace tervo::sim
