// Diagnostic commands of the virtual printer, for testing links; a real
// printer does not have them.
//   ECHO  ANY TEXT  -> the argument text, byte for byte
//   FILL  N         -> N bytes (0..16383): byte i is 0x01 + i % 255
//   SLEEP MS        -> "" after MS milliseconds (0..600000), BUSY meanwhile
//   SIMDISKFULL 1|0 -> "" (1: from the next command on, every change of the printer's
//                      memory fails with code 10, as on a full disk; 0: room again)

#include "command_args.h"
#include "dispatcher.h"

namespace tervo::sim {

namespace {

constexpr std::int64_t kMaxResponse = 16383;

CommandResult echo(Printer&, const CommandArgs& args) {
    return ok(std::string(args.raw));
}

CommandResult fillResponse(Printer&, const CommandArgs& args) {
    auto size = parseInt(args.raw, 0, kMaxResponse);
    if (!size)
        return fail(kBadArgument);
    std::string text(static_cast<std::size_t>(*size), '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(1 + i % 255);
    return ok(std::move(text));
}

CommandResult sleepFor(Printer& printer, const CommandArgs& args) {
    auto ms = parseInt(args.raw, 0, 600000);
    if (!ms)
        return fail(kBadArgument);
    if (!printer.wait(std::chrono::milliseconds(*ms)))
        return fail(kCancelled);
    return ok();
}

CommandResult setDiskFull(Printer& printer, const CommandArgs& args) {
    const auto full = parseInt(args.raw, 0, 1);
    if (!full)
        return fail(kBadArgument);
    printer.db().setDiskFull(*full == 1);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("ECHO", echo);
    table.add("FILL", fillResponse);
    table.addSlow("SLEEP", sleepFor);
    table.add("SIMDISKFULL", setDiskFull);
});

} // namespace

} // namespace tervo::sim
