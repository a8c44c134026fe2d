// The customer display: DisplayRows x DisplayColumns cells (parameters 62, 61).
//   dTA  ROW<TAB>COLUMN<TAB>TEXT -> "" (ROW and COLUMN from 1; TEXT is cut at the
//                                  end of the row); "0<TAB>0<TAB>" clears the display

#include "command_args.h"
#include "commands_shared.h"

namespace tervo::sim {

namespace {

CommandResult displayText(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() < 3)
        return fail(kBadArgument);
    Display& display = printer.display();
    const auto row = parseInt(args.field(0), 0, display.rows());
    const auto column = parseInt(args.field(1), 0, display.columns());
    // The text is everything after the second TAB, TABs included.
    const std::string_view text =
        args.raw.substr(args.fields[0].size() + args.fields[1].size() + 2);
    if (!row || !column)
        return fail(kBadArgument);
    const bool reset = *row == 0 && *column == 0 && text.empty();
    if (!reset && (*row == 0 || *column == 0))
        return fail(kBadArgument);
    if (auto refused = refuseWhileBusy(printer))
        return *refused;
    if (reset)
        display.clear();
    else
        display.write(static_cast<int>(*row) - 1, static_cast<int>(*column) - 1, text);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) { table.add("dTA", displayText); });

} // namespace

} // namespace tervo::sim
