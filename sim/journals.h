#pragma once
// The printer's two electronic journals. The text journal (1) holds every
// line the printer prints, in order; the binary journal (2) one record per
// fiscal document (see docs/virtual-printer.md for its layout). Lines are
// numbered from 1 over the whole journal and looked up by number.
//
// A journal is cut into blocks, one per business day: a daily closing ends
// the block of its day (sequence number = the closing's number, date = the
// business day), and the next line opens a new block. The open block is the
// last one and still grows. Each journal keeps a running SHA-1 over every
// line plus LF, and one over the lines of its open block, which goes into
// fiscal-memory table 6 when the block is closed.
//
// A journal counts as saved up to the line where it was last downloaded with
// a successful check ("cJSC") or exported to the card ("eJ"); it may only be
// erased when it is saved whole.
//
// Everything lives in printer.db (tables journal_state, journal_lines,
// journal_blocks, journal_documents) and is written in the transaction of
// the command that makes it.

#include "commands_shared.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tervo::sim::journal {

constexpr int kText = 1;
constexpr int kBinary = 2;
constexpr bool validJournal(std::int64_t journal) {
    return journal == kText || journal == kBinary;
}

// The capacity of each journal in bytes (parameters 49 and 47); a line takes
// its bytes and one for its line feed. A new document needs kDocumentRoom.
constexpr std::int64_t kCapacity = 64 * 1024 * 1024;
constexpr std::int64_t kDocumentRoom = 4096;

// Printing (commands_shared.cpp): a line on paper, and the end of a document.
void addPrintedLine(Printer& printer, std::string_view line, const DateTime& at);
void fileDocument(Printer& printer, const JournalDocument& document, const DateTime& at);
bool hasRoom(Printer& printer, int journal);

// While it lives, the states of both journals are kept in memory and written
// by finish(): booking years of history in a moment. Nothing else may read the
// journals meanwhile. Without finish() (a failure on the way) the command's
// transaction is rolled back anyway.
class Batch {
public:
    explicit Batch(Printer& printer);
    ~Batch();
    void finish();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

struct Summary {
    std::int64_t blocks = 0;
    std::int64_t lines = 0;
};
Summary summary(Printer& printer, int journal);

std::optional<std::string> line(Printer& printer, int journal, std::int64_t number);

struct Block {
    std::int64_t documents = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    std::string date; // DDMMYYYY
    std::int64_t sequence = 0;
};
std::optional<Block> block(Printer& printer, int journal, std::int64_t number);

struct Document {
    int kind = 0;
    std::int64_t number = 0; // the receipt's or the closing's own number, 0 for others
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    std::string date; // DDMMYYYY
    std::string time; // hhmm
};
std::optional<Document> document(Printer& printer, int journal, std::int64_t block,
                                 std::int64_t number);

// The SHA-1 over every line plus LF, as 40 upper-case hexadecimal digits.
std::string digestHex(Printer& printer, int journal);

// The whole journal as it is now was saved (checked download or export).
void markSaved(Printer& printer, int journal);
bool wholeSaved(Printer& printer, int journal);
// Removes every line, block and document; the next line is line 1 again.
void erase(Printer& printer, int journal);

// Calls `sink` with lines first..last (1-based, within the journal) in order
// until it returns false.
void forEachLine(Printer& printer, int journal, std::int64_t first, std::int64_t last,
                 const std::function<bool(std::string_view)>& sink);

// A diagnostic: line `number` now reads `text`. The digests follow; the
// journal is no longer saved from that line on.
bool alterLine(Printer& printer, int journal, std::int64_t number, std::string_view text);

// The journal's bytes (its lines and their line feeds).
std::int64_t usedBytes(Printer& printer, int journal);

} // namespace tervo::sim::journal
