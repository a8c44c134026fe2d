/*
 * Copies a whole journal as a new numbered file onto the printer's SD card, which is a folder in
 * its state directory. The card's capacity is kept in the printer's key-value store. An export
 * checks card presence, the cover and free space, in that order. It then picks the first unused
 * name and writes to a temporary file that is renamed into place.
 */
#include "journal_card.h"

#include "commands_shared.h"
#include "command_args.h"
#include "journals.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tervo::sim::journal_card {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCapacityKey = "card.capacity";
constexpr int kMaxFiles = 9999;

constexpr Refusal kNoCard{kWrongState, 0x0D02, "Karta SD nie je vložená"};
constexpr Refusal kCoverOpen{kWrongState, 0x0D03, "Kryt karty SD je otvorený"};
constexpr Refusal kCardFull{kMemoryFull, 0x0D04, "Karta SD je plná"};

std::int64_t capacity(Printer& printer) {
    const auto stored = printer.stored(kCapacityKey);
    if (!stored) {
        // The card the printer came with, used for the first time.
        insert(printer, kDefaultCapacity);
        return kDefaultCapacity;
    }
    // A stored value that does not parse counts as a card of 0 bytes.
    return parseInt(*stored).value_or(0);
}

std::int64_t bytesOnCard(const fs::path& card) {
    std::int64_t used = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(card, error)) {
        std::error_code sizeError;
        if (entry.is_regular_file(sizeError))
            used += static_cast<std::int64_t>(entry.file_size(sizeError));
    }
    return used;
}

} // namespace

std::string folder(const Printer& printer) {
    return printer.stateDir() + "/card";
}

void insert(Printer& printer, std::int64_t bytes) {
    std::error_code ignored;
    fs::create_directory(folder(printer), ignored);
    printer.store(kCapacityKey, std::to_string(bytes));
}

std::optional<CommandResult> exportJournal(Printer& printer, int journal) {
    // This is read before the presence check because, for a printer that never used its card, this
    // call makes the folder, so the check below finds it.
    const std::int64_t room = capacity(printer);
    const fs::path card = folder(printer);
    std::error_code error;
    if (!fs::is_directory(card, error))
        return refuse(kNoCard);
    if (printer.paramInt(state_param::kMediumCoverOpened) != 0)
        return refuse(kCoverOpen);
    const std::int64_t size = journal::usedBytes(printer, journal);
    // For example, a 256 MiB card holding 200 MiB leaves 56 MiB, so a 60 MiB journal is refused.
    if (size > room - bytesOnCard(card))
        return refuse(kCardFull);

    const char prefix = journal == journal::kText ? 'T' : 'B';
    fs::path target;
    // The lowest free number from 1 to 9999 wins, so a gap left by a removed file is reused before
    // higher numbers.
    for (int n = 1; n <= kMaxFiles && target.empty(); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%cJ_%04d.txt", prefix, n);
        if (!fs::exists(card / name, error) && !error)
            target = card / name;
    }
    if (target.empty())
        return refuse(kCardFull);

    // Writing to another name first means a write that fails halfway never leaves a partial file
    // under a journal's name.
    const fs::path temporary = card / ".export.tmp";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        journal::forEachLine(printer, journal, 1, journal::summary(printer, journal).lines,
                             [&out](std::string_view line) {
                                 out.write(line.data(), static_cast<std::streamsize>(line.size()));
                                 out.put('\n');
                                 // The sink returns false once the stream has failed, which stops
                                 // forEachLine early.
                                 return static_cast<bool>(out);
                             });
        out.flush();
        written = static_cast<bool>(out);
    }
    if (!written || (fs::rename(temporary, target, error), error)) {
        fs::remove(temporary, error);
        return fail(kStorageFailure);
    }
    return std::nullopt;
}

} // namespace tervo::sim::journal_card
