// The electronic journals (journals.h). JOURNAL is 1 (text) or 2 (binary).
//   gJSI  JOURNAL                  -> "BLOCKS<TAB>LINES"
//   gBDJI JOURNAL<TAB>BLOCK        -> "DOCUMENTS<TAB>FIRST<TAB>LAST<TAB>DDMMYYYY<TAB>SEQUENCE"
//   gJL   JOURNAL<TAB>LINE         -> the line, byte for byte
//   cJSC  JOURNAL<TAB>SHA1         -> "1" when the 40 hexadecimal digits are the SHA-1 over
//                                     every line plus LF (the journal then counts as saved),
//                                     else "0"
//   gDJI  JOURNAL<TAB>BLOCK<TAB>DOCUMENT
//                                  -> "KIND<TAB>NUMBER<TAB>FIRST<TAB>LAST<TAB>DDMMYYYY<TAB>hhmm"
//   pJC   1<TAB>FIRST<TAB>LAST     -> "" (prints a copy of text journal lines FIRST..LAST)
//   eJ    JOURNAL                  -> "" (writes the journal to the SD card; it counts as saved)
//   cJ    JOURNAL                  -> "" (erases the journal; only one that is saved whole)
// Diagnostics of the virtual printer:
//   SIMJLINE JOURNAL<TAB>LINE<TAB>TEXT -> "" (line LINE now reads TEXT: a journal changed behind
//                                        the technician's back)
//   SIMCARD  BYTES                 -> "" (an SD card of BYTES bytes is in the printer)
//   SIMCOVER 0|1                   -> "" (the card's cover is shut / open: parameter 50)

#include "command_args.h"
#include "commands_shared.h"
#include "cp1250.h"
#include "journal_card.h"
#include "journals.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>
#include <vector>

namespace tervo::sim {

namespace {

using namespace printer_state;

constexpr std::int64_t kMaxCopyLines = 1000;
constexpr std::int64_t kMaxCardBytes = 1LL << 40;

constexpr Refusal kNotSaved{kWrongState, 0x0D01,
                            "Žurnál nie je celý uložený, vymazať ho nie je možné"};
constexpr Refusal kNoLine{kNotFound, 0x0D05, "Riadok žurnálu neexistuje"};
constexpr Refusal kNoBlock{kNotFound, 0x0D06, "Blok žurnálu neexistuje"};
constexpr Refusal kNoDocument{kNotFound, 0x0D07, "Doklad žurnálu neexistuje"};

// The journal of field 0, with exactly `fields` fields; nothing when malformed.
std::optional<int> journalOf(const CommandArgs& args, std::size_t fields) {
    if (args.fields.size() != fields)
        return std::nullopt;
    const auto journal = parseInt(args.field(0), journal::kText, journal::kBinary);
    if (!journal)
        return std::nullopt;
    return static_cast<int>(*journal);
}

std::optional<std::int64_t> positive(std::string_view text) {
    return parseInt(text, 1, std::numeric_limits<std::int32_t>::max());
}

CommandResult summary(Printer& printer, const CommandArgs& args) {
    const auto journal = journalOf(args, 1);
    if (!journal)
        return fail(kBadArgument);
    const journal::Summary s = journal::summary(printer, *journal);
    return ok(std::to_string(s.blocks) + '\t' + std::to_string(s.lines));
}

CommandResult blockInfo(Printer& printer, const CommandArgs& args) {
    const auto journal = journalOf(args, 2);
    const auto number = positive(args.field(1));
    if (!journal || !number)
        return fail(kBadArgument);
    const auto b = journal::block(printer, *journal, *number);
    if (!b)
        return refuse(kNoBlock);
    return ok(std::to_string(b->documents) + '\t' + std::to_string(b->firstLine) + '\t' +
              std::to_string(b->lastLine) + '\t' + b->date + '\t' + std::to_string(b->sequence));
}

CommandResult journalLine(Printer& printer, const CommandArgs& args) {
    const auto journal = journalOf(args, 2);
    const auto number = positive(args.field(1));
    if (!journal || !number)
        return fail(kBadArgument);
    auto text = journal::line(printer, *journal, *number);
    if (!text)
        return refuse(kNoLine);
    return ok(std::move(*text));
}

CommandResult checkDigest(Printer& printer, const CommandArgs& args) {
    const auto journal = journalOf(args, 2);
    std::string digest(args.field(1));
    if (!journal || digest.size() != 40 ||
        !std::all_of(digest.begin(), digest.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return fail(kBadArgument);
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    if (digest != journal::digestHex(printer, *journal))
        return ok("0");
    journal::markSaved(printer, *journal);
    return ok("1");
}

CommandResult documentInfo(Printer& printer, const CommandArgs& args) {
    const auto journal = journalOf(args, 3);
    const auto block = positive(args.field(1));
    const auto number = positive(args.field(2));
    if (!journal || !block || !number)
        return fail(kBadArgument);
    const auto d = journal::document(printer, *journal, *block, *number);
    if (!d)
        return refuse(kNoDocument);
    return ok(std::to_string(d->kind) + '\t' + std::to_string(d->number) + '\t' +
              std::to_string(d->firstLine) + '\t' + std::to_string(d->lastLine) + '\t' +
              d->date + '\t' + d->time);
}

CommandResult printCopy(Printer& printer, const CommandArgs& args) {
    const auto journal = journalOf(args, 3);
    const auto first = positive(args.field(1));
    const auto last = positive(args.field(2));
    if (journal != journal::kText || !first || !last || *last < *first ||
        *last - *first >= kMaxCopyLines)
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    if (*last > journal::summary(printer, journal::kText).lines)
        return refuse(kNoLine);
    if (auto refused = refuseNewDocument(printer, false))
        return *refused;
    // Read first: the copy's own lines go into the same journal.
    std::vector<std::string> lines;
    journal::forEachLine(printer, journal::kText, *first, *last, [&lines](std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    printUtf8(printer, "KÓPIA DOKLADU Z ŽURNÁLU");
    for (const std::string& line : lines)
        printLine(printer, line);
    endDocument(printer, false);
    return ok();
}

CommandResult exportToCard(Printer& printer, const CommandArgs& args) {
    const auto journal = journalOf(args, 1);
    if (!journal)
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    if (auto refused = journal_card::exportJournal(printer, *journal))
        return *refused;
    journal::markSaved(printer, *journal);
    return ok();
}

CommandResult eraseJournal(Printer& printer, const CommandArgs& args) {
    const auto journal = journalOf(args, 1);
    if (!journal)
        return fail(kBadArgument);
    if (auto refused = refuseUnlessIn(printer, {kMonitor}))
        return *refused;
    if (!journal::wholeSaved(printer, *journal))
        return refuse(kNotSaved);
    journal::erase(printer, *journal);
    return ok();
}

CommandResult alterLineForTests(Printer& printer, const CommandArgs& args) {
    if (args.fields.size() < 3)
        return fail(kBadArgument);
    const auto journal = parseInt(args.field(0), journal::kText, journal::kBinary);
    const auto number = positive(args.field(1));
    if (!journal || !number)
        return fail(kBadArgument);
    // The text is everything after the second TAB.
    const std::size_t at = args.field(0).size() + args.field(1).size() + 2;
    if (!journal::alterLine(printer, static_cast<int>(*journal), *number, args.raw.substr(at)))
        return refuse(kNoLine);
    return ok();
}

CommandResult insertCardForTests(Printer& printer, const CommandArgs& args) {
    const auto bytes = parseInt(args.raw, 0, kMaxCardBytes);
    if (!bytes)
        return fail(kBadArgument);
    journal_card::insert(printer, *bytes);
    return ok();
}

CommandResult setCoverForTests(Printer& printer, const CommandArgs& args) {
    const auto open = parseInt(args.raw, 0, 1);
    if (!open)
        return fail(kBadArgument);
    printer.setParamInt(state_param::kMediumCoverOpened, *open);
    return ok();
}

const CommandGroup kGroup([](CommandTable& table) {
    table.add("gJSI", summary);
    table.add("gBDJI", blockInfo);
    table.add("gJL", journalLine);
    table.add("cJSC", checkDigest);
    table.add("gDJI", documentInfo);
    table.add("pJC", printCopy);
    table.addSlow("eJ", exportToCard);
    table.addSlow("cJ", eraseJournal);
    table.addSlow("SIMJLINE", alterLineForTests);
    table.add("SIMCARD", insertCardForTests);
    table.add("SIMCOVER", setCoverForTests);
});

} // namespace

} // namespace tervo::sim
