// Graphic logos: written row by row into a slot, then programmed.
//   sB   N<TAB>0<TAB>W;H    -> "" (starts logo N, 1..8: W 1..BitmapWidth (32) pixels, H 1..512 rows)
//   sB   N<TAB>R<TAB>HEX    -> "" (row R of logo N, from 1 and in order: (W + 7) / 8 bytes as
//                              two hexadecimal digits each, leftmost pixel in the top bit, a set
//                              bit black, the bits after the last pixel 0)
//   sAB                     -> "" (programs every complete written logo; parameter 30 follows)
// Both only in state 1. A size out of range, a malformed row or a row out of
// order: code 2; a row with no logo started: code 3; a logo larger than the
// free logo memory: code 9.

#include "command_args.h"
#include "commands_shared.h"
#include "logo_memory.h"
#include "logo_wire.h"

namespace tervo::sim {

namespace {

using namespace printer_state;

constexpr int kBitmapWidthParam = 32;
constexpr int kFreeSpaceParam = 30;

constexpr Refusal kNoLogoStarted{kWrongState, 0x0B01, "Nie je rozpísané žiadne logo"};
constexpr Refusal kRowOutOfOrder{kBadArgument, 0x0B02, "Riadok loga mimo poradia"};
constexpr Refusal kLogoMemoryFull{kMemoryFull, 0x0903, "Logo sa nezmestí do pamäte pre logá"};

CommandResult startLogo(Printer& printer, int slot, std::string_view size) {
    const auto parsed = logo_wire::parseSize(size);
    if (!parsed || parsed->first < 1 || parsed->first > printer.paramInt(kBitmapWidthParam) ||
        parsed->second < 1 || parsed->second > logo_memory::kMaxRows)
        return fail(kBadArgument);
    const int width = static_cast<int>(parsed->first);
    const int height = static_cast<int>(parsed->second);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    // The slot's programmed logo gives its room to the new one; logos written
    // for other slots and not yet programmed keep theirs.
    std::int64_t room = printer.paramInt(kFreeSpaceParam);
    if (const auto current = logo_memory::programmedHead(printer, slot))
        room += logo_memory::bytesOf(current->width, current->height);
    for (const logo_memory::Head& other : logo_memory::written(printer)) {
        if (other.slot != slot)
            room -= logo_memory::bytesOf(other.width, other.height);
    }
    if (logo_memory::bytesOf(width, height) > room)
        return refuse(kLogoMemoryFull);
    logo_memory::startWriting(printer, slot, width, height);
    return ok();
}

CommandResult logoRow(Printer& printer, int slot, std::int64_t row, std::string_view hex) {
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    const auto head = logo_memory::writing(printer);
    if (!head)
        return refuse(kNoLogoStarted);
    if (head->slot != slot || row != head->received + 1)
        return refuse(kRowOutOfOrder);
    const auto bits = logo_wire::parseRowBits(hex, head->width);
    if (!bits)
        return fail(kBadArgument);
    logo_memory::appendRow(printer, *bits);
    return ok();
}

CommandResult writeLogo(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() != 3)
        return fail(kBadArgument);
    const auto slot = parseInt(args.field(0), 1, logo_memory::kSlots);
    const auto row = parseInt(args.field(1), 0, logo_memory::kMaxRows);
    if (!slot || !row)
        return fail(kBadArgument);
    if (*row == 0)
        return startLogo(printer, static_cast<int>(*slot), args.field(2));
    return logoRow(printer, static_cast<int>(*slot), *row, args.field(2));
}

CommandResult programLogos(Printer& printer, const CommandArgs& args) {
    if (!args.raw.empty())
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    logo_memory::programWritten(printer);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("sB", writeLogo);
    table.add("sAB", programLogos);
});

} // namespace

} // namespace tervo::sim
