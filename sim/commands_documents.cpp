// Non-fiscal documents.
//   bNF                 -> "" (begins one; PrinterState 5)
//   pN   TEXT           -> "" (prints a line; a longer one goes on over more lines)
//   eNF  [1|0]          -> "" (ends it; "1" or nothing: cut after it, "0": no cut)

#include "commands_shared.h"

namespace tervo::sim {

namespace {

using namespace printer_state;

CommandResult beginNonFiscal(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    if (auto refused = refuseNewDocument(printer, false))
        return *refused;
    printUtf8(printer, "NEFISKÁLNY DOKLAD");
    setPrinterState(printer, kNonFiscal);
    return ok();
}

CommandResult printNonFiscal(Printer& printer, const CommandArgs& args) {
    if (auto refused = refuseUnlessIn(printer, {kNonFiscal}))
        return *refused;
    printLine(printer, args.raw);
    return ok();
}

CommandResult endNonFiscal(Printer& printer, const CommandArgs& args) {
    if (args.raw != "" && args.raw != "0" && args.raw != "1")
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kNonFiscal}))
        return *refused;
    endDocument(printer, false, args.raw != "0");
    setPrinterState(printer, kMonitor);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("bNF", beginNonFiscal);
    table.add("pN", printNonFiscal);
    table.add("eNF", endNonFiscal);
});

} // namespace

} // namespace tervo::sim
