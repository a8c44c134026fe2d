#pragma once
// The printer's SD card: the folder DIR/card of its state folder. "eJ" writes
// a journal there as a file of its own, TJ_0001.txt, BJ_0001.txt, ... (every
// line plus LF, the bytes the journal's digest covers).
//
// A new printer comes with a card of kDefaultCapacity bytes: the folder is
// made the first time the card is used. After that a missing folder is a card
// that was taken out; SIMCARD puts one in with a given capacity. The card's
// cover (parameter 50, SIMCOVER) must be shut for the printer to write.

#include "dispatcher.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tervo::sim::journal_card {

constexpr std::int64_t kDefaultCapacity = 256LL * 1024 * 1024;

std::string folder(const Printer& printer);

// Puts a card of `capacity` bytes in (the folder is made if missing; files
// on it stay).
void insert(Printer& printer, std::int64_t capacity);

// Writes journal 1 or 2 whole to the card; nothing, or the refusal.
std::optional<CommandResult> exportJournal(Printer& printer, int journal);

} // namespace tervo::sim::journal_card
